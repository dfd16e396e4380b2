#pragma once

#include "core/binary/serialized_rw.h"
#include "core/data/duration.h"
#include "core/data/url.h"
#include "core/exts/encodings.h"
#include "core/time/date_time.h"
#include "reactive/log/log.h"
#include "toolkit/prefs/pref_backend.h"

namespace vrk {

QEL_EXCEPTION(SerializationException);

enum class OnDeserializeFailure { ReturnDefault, ThrowException };

/// What becomes of stored text that cannot be read.
struct PrefFailurePolicy {
    OnDeserializeFailure onDeserializeFailure = OnDeserializeFailure::ReturnDefault;
    /// Null for the default logger.
    ILog* log = nullptr;
    /// Keeps the stored text out of the message.
    bool secret = false;

    /// Warns or throws.
    void apply(const std::type_info& type, std::string_view error, std::string_view stored, std::string_view key) const;
};

/// How a value is kept under one key of a backend.
template <class A>
struct IPrefValueRW {
    std::function<A(IPrefValueBackend&, const std::string& key, const A& defaultValue)> read;
    std::function<void(IPrefValueBackend&, const std::string& key, const A& value)> write;
};

namespace PrefValRW {

/// The text that stands for the default value, and the mark before every other.
inline const std::string DEFAULT_VALUE = "d", NON_DEFAULT_VALUE_DISCRIMINATOR = "_";

inline IPrefValueRW<std::string> str() { return {&IPrefValueBackend::getString, &IPrefValueBackend::setString}; }
inline IPrefValueRW<std::int32_t> integer() { return {&IPrefValueBackend::getInt, &IPrefValueBackend::setInt}; }
inline IPrefValueRW<std::uint32_t> uinteger() { return {&IPrefValueBackend::getUInt, &IPrefValueBackend::setUInt}; }
inline IPrefValueRW<float> flt() { return {&IPrefValueBackend::getFloat, &IPrefValueBackend::setFloat}; }
inline IPrefValueRW<bool> boolean() { return {&IPrefValueBackend::getBool, &IPrefValueBackend::setBool}; }
IPrefValueRW<Duration> duration();
IPrefValueRW<DateTime> dateTime();
IPrefValueRW<Uri> uri();

std::string serializeDate(const DateTime& date);
/// Throws for a text that is not a date's binary form in decimal.
DateTime deserializeDate(std::string_view text);
Either<std::string, Bytes> fromBase64(std::string_view text);

/// `deserialize` gives an `Either` of an error text and the value.
template <class A, class Serialize, class Deserialize>
IPrefValueRW<A> custom(Serialize serialize, Deserialize deserialize, PrefFailurePolicy policy = {}) {
    using Decoded = Either<std::string, A>;
    const auto read = [deserialize, policy](IPrefValueBackend& backend, const std::string& key, const A& defaultValue) {
        const std::string stored = backend.getString(key, DEFAULT_VALUE);
        if (stored == DEFAULT_VALUE) return defaultValue;
        const Decoded decoded =
            stored.empty() ? Decoded::Left("serialized data is empty") : deserialize(stored.substr(1));
        if (decoded.isRight()) return decoded.unsafeGetRight();
        policy.apply(typeid(A), decoded.unsafeGetLeft(), stored, key);
        return defaultValue;
    };
    return {read, [serialize](IPrefValueBackend& backend, const std::string& key, const A& value) {
                backend.setString(key, NON_DEFAULT_VALUE_DISCRIMINATOR + serialize(value));
            }};
}

/// The binary form, in base64.
template <class A>
IPrefValueRW<A> custom(ISerializedRW<A> rw, PrefFailurePolicy policy = {}) {
    const auto deserialize = [rw](const std::string& text) {
        return fromBase64(text).flatMapRight([&](const Bytes& bytes) {
            return rw.deserialize(bytes, 0).mapRight([](const DeserializeInfo<A>& info) { return info.value; });
        });
    };
    return custom<A>([rw](const A& value) { return Base64::encode(rw.toBytes(value)); }, deserialize, policy);
}

template <class A>
IPrefValueRW<Option<A>> opt(ISerializedRW<A> rw, PrefFailurePolicy policy = {}) {
    return custom(SerializedRW::opt(std::move(rw)), policy);
}

} // namespace PrefValRW
} // namespace vrk
