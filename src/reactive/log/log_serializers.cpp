/*
 * Composes the library's serializers into ones for log levels and for tag or extra lists. Each is
 * built on the first call and kept in a function-local static, so later calls return the same
 * instance.
 */
#include "reactive/log/log_serializers.h"

#include "core/binary/collection_rws.h"

namespace vrk::LogSerializers {

const ISerializedRW<LogLevel>& rw() {
    // `WARN` is written as byte 40, so renumbering `LogLevel` changes how stored data reads.
    static const auto& level =
        immortal(SerializedRW::byte_().mapNoFail([](std::uint8_t byte) { return static_cast<LogLevel>(byte); },
                                                 [](LogLevel value) { return static_cast<std::uint8_t>(value); }));
    return level;
}

const ISerializedRW<Option<LogLevel>>& optRw() {
    static const auto& optional = immortal(SerializedRW::opt(rw()));
    return optional;
}

const ISerializedRW<LogFields>& stringTupleArraySerializedRw() {
    using Pair = LogFields::value_type;
    static const auto& fields = immortal(SerializedRW::array(SerializedRW::and_(
        SerializedRW::str(), SerializedRW::str(), SerializedRW::construct<Pair>, &Pair::_1, &Pair::_2)));
    return fields;
}

} // namespace vrk::LogSerializers
