#include "toolkit/prefs/pref_val_rw.h"

#include "core/exts/string_exts.h"

namespace vrk {

void PrefFailurePolicy::apply(const std::type_info& type, std::string_view error, std::string_view stored,
                              std::string_view key) const {
    const bool throws = onDeserializeFailure == OnDeserializeFailure::ThrowException;
    const std::string message = format("Can't deserialize {0} because of '{1}' from '{2}' for PrefVal '{3}'{4}.", type,
                                       error, secret ? "#####" : stored, key, throws ? "" : ", returning default");
    if (throws) throw SerializationException(message);
    ILog& sink = log ? *log : Log::d();
    if (sink.isWarn()) sink.warn(message);
}

namespace PrefValRW {

IPrefValueRW<Duration> duration() {
    return {[](IPrefValueBackend& backend, const std::string& key, Duration defaultValue) {
                return Duration(backend.getInt(key, defaultValue.millis()));
            },
            [](IPrefValueBackend& backend, const std::string& key, Duration value) {
                backend.setInt(key, value.millis());
            }};
}

IPrefValueRW<DateTime> dateTime() {
    const auto read = [](IPrefValueBackend& backend, const std::string& key, const DateTime& defaultValue) {
        const std::string stored = backend.getString(key, serializeDate(defaultValue));
        try {
            return deserializeDate(stored);
        } catch (const Exception& error) {
            PrefFailurePolicy().apply(typeid(DateTime), error.what(), stored, key);
            return defaultValue;
        }
    };
    return {read, [](IPrefValueBackend& backend, const std::string& key, const DateTime& value) {
                backend.setString(key, serializeDate(value));
            }};
}

IPrefValueRW<Uri> uri() { return custom(SerializedRW::uri()); }

std::string serializeDate(const DateTime& date) { return std::to_string(date.toBinary()); }

DateTime deserializeDate(std::string_view text) {
    const Either<std::string, std::int64_t> binary = Extensions::StringExts::parseLong(text);
    if (binary.isLeft()) throw FormatException(binary.unsafeGetLeft());
    return DateTime::fromBinary(binary.unsafeGetRight());
}

Either<std::string, Bytes> fromBase64(std::string_view text) {
    try {
        return Either<std::string, Bytes>::Right(Base64::decode(text));
    } catch (const FormatException&) {
        return Either<std::string, Bytes>::Left(format("converting from base64 threw {0}", std::current_exception()));
    }
}

} // namespace PrefValRW
} // namespace vrk
