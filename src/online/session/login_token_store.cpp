#include "online/session/login_token_store.h"

#include "core/binary/collection_rws.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace online {

const ISerializedRW<LoginTokenDictKey>& LoginTokenDictKey::rw() {
    static const auto rw =
        SerializedRW::str().mapNoFail([](std::string key) { return LoginTokenDictKey{std::move(key)}; },
                                      [](const LoginTokenDictKey& key) { return key.key; });
    return rw;
}

const ISerializedRW<LoginTokenStore::Tokens>& LoginTokenStore::tokensRW() {
    static const auto rw = SerializedRW::immutableDictionary(LoginTokenDictKey::rw(), SerializedRW::guid());
    return rw;
}

std::string LoginTokenStore::prefKey(const Option<std::string>& sessionId) {
    return sessionId ? format("login-tokens-{0}", sessionId.get()) : std::string("login-tokens");
}

LoginTokenStore::LoginTokenStore(const Option<std::string>& sessionId)
    : LoginTokenStore(sessionId, DevicePrefsBackend::instance()) {}

LoginTokenStore::LoginTokenStore(const Option<std::string>& sessionId, PrefBackendPtr backend)
    : backend_(std::move(backend)),
      // A token is enough to log in: no unreadable stored text goes into a log line.
      loginTokens_(PrefValStorage{backend_}.custom(prefKey(sessionId), Tokens(), tokensRW(),
                                                   PrefFailurePolicy{.secret = true})) {}

Option<Guid> LoginTokenStore::get(const LoginTokenDictKey& key) const {
    const Guid* token = loginTokens_.value().find(key);
    return token ? some(*token) : Option<Guid>();
}

void LoginTokenStore::set(const LoginTokenDictKey& key, const Guid& loginToken) {
    loginTokens_.setValue(loginTokens_.value().setItem(key, loginToken));
    // On disk at once: a token lost to a crash means a new account at the next start.
    backend_->save();
}

void LoginTokenStore::remove(const LoginTokenDictKey& key) {
    loginTokens_.setValue(loginTokens_.value().remove(key));
    backend_->save();
}

} // namespace online
