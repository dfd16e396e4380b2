#pragma once

#include "toolkit/android/android_activity.h"

namespace vrk::android {

struct Account : Binding {
    using Binding::Binding;

    std::string name() const { return java().get<std::string>("name"); }
    std::string type() const { return java().get<std::string>("type"); }
};

class AccountManager : public Binding {
public:
    using Binding::Binding;

    static AccountManager get(const Context& context) {
        return AccountManager(Droid::csjo(Droid::jc("android.accounts.AccountManager"), "get", context));
    }
    static ImmutableArray<Account> getGoogleAccounts() {
        return get(AndroidActivity::current()).getAccountsByType("com.google");
    }

    ImmutableArray<Account> getAccounts() const { return accounts("getAccounts"); }
    ImmutableArray<Account> getAccountsByType(std::string_view type) const {
        return accounts("getAccountsByType", type);
    }

private:
    ImmutableArray<Account> accounts(std::string_view method, const auto&... args) const {
        return ImmutableArray<Account>(wrapEach<Account>(java().call<std::vector<JavaObject>>(method, args...)));
    }
};

namespace Settings::Secure {

inline ContentResolver defaultContentResolver() { return AndroidActivity::appContext().contentResolver(); }
inline std::string getString(const ContentResolver& resolver, std::string_view key) {
    return Droid::jc("android.provider.Settings$Secure")
        .callStatic<Option<std::string>>("getString", resolver, key)
        .getOrElse("");
}
inline std::string getAndroidId(const ContentResolver& resolver = defaultContentResolver()) {
    return getString(resolver, "android_id");
}

} // namespace Settings::Secure
} // namespace vrk::android
