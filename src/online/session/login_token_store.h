#pragma once

#include "core/collections/immutable_dictionary.h"
#include "core/values/guid.h"
#include "online/base.h"
#include "toolkit/prefs/pref_val.h"

namespace online {

/// Names a server's slot in the login-token store (`ServerUrl::tokenKey`).
struct LoginTokenDictKey {
    std::string key;
    QEL_RECORD(LoginTokenDictKey, key)

    /// Exactly the text's byte form.
    static const ISerializedRW<LoginTokenDictKey>& rw();
};

/// Where the login tokens that servers hand out are kept between runs.
class ILoginTokenStore {
public:
    virtual ~ILoginTokenStore() = default;

    virtual Option<Guid> get(const LoginTokenDictKey& key) const = 0;
    virtual void set(const LoginTokenDictKey& key, const Guid& loginToken) = 0;
    virtual void remove(const LoginTokenDictKey& key) = 0;
};

/// The device preference "login-tokens" (or "login-tokens-{id}" for a session id): one dictionary of every server's
/// token. Each change writes the whole dictionary and saves the store, whose file only its owner may read.
class LoginTokenStore final : public ILoginTokenStore {
public:
    using Tokens = ImmutableDictionary<LoginTokenDictKey, Guid>;

    /// Over the device's store.
    explicit LoginTokenStore(const Option<std::string>& sessionId);
    LoginTokenStore(const Option<std::string>& sessionId, PrefBackendPtr backend);

    /// "login-tokens" or "login-tokens-{0}".
    static std::string prefKey(const Option<std::string>& sessionId);
    /// The stored form: the entry count, then each key and its token's 16 bytes.
    static const ISerializedRW<Tokens>& tokensRW();

    Option<Guid> get(const LoginTokenDictKey& key) const override;
    void set(const LoginTokenDictKey& key, const Guid& loginToken) override;
    void remove(const LoginTokenDictKey& key) override;

    const PrefVal<Tokens>& loginTokens() const { return loginTokens_; }

private:
    PrefBackendPtr backend_;
    PrefVal<Tokens> loginTokens_;
};

/// Gives one token for every server and keeps nothing.
class ForcedLoginTokenStore final : public ILoginTokenStore {
public:
    explicit ForcedLoginTokenStore(Guid loginToken) : loginToken_(loginToken) {}

    Option<Guid> get(const LoginTokenDictKey&) const override { return some(loginToken_); }
    void set(const LoginTokenDictKey&, const Guid&) override {}
    void remove(const LoginTokenDictKey&) override {}

private:
    Guid loginToken_;
};

} // namespace online
