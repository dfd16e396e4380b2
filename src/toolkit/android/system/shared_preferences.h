#pragma once

#include "toolkit/android/binding.h"

namespace vrk::android {

struct SharedPreferences : Binding {
    using Binding::Binding;

    /// Nothing changes until `commit`.
    class Editor : public Binding {
    public:
        using Binding::Binding;

        Editor putString(std::string_view key, std::string_view value) const { return chain("putString", key, value); }
        Editor putBool(std::string_view key, bool value) const { return chain("putBoolean", key, value); }
        Editor putInt(std::string_view key, std::int32_t value) const { return chain("putInt", key, value); }
        Editor remove(std::string_view key) const { return chain("remove", key); }
        bool commit() const { return java().call<bool>("commit"); }

    private:
        Editor chain(std::string_view method, const auto&... args) const {
            java().call(method, args...);
            return *this;
        }
    };

    Option<std::string> getString(std::string_view key) const {
        return java().call<Option<std::string>>("getString", key, nullptr);
    }
    std::int32_t getInt(std::string_view key, std::int32_t fallback) const {
        return java().call<std::int32_t>("getInt", key, fallback);
    }
    bool getBool(std::string_view key, bool fallback) const { return java().call<bool>("getBoolean", key, fallback); }
    Editor edit() const { return Editor(Droid::cjo(java(), "edit")); }
};

} // namespace vrk::android
