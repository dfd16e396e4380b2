#include "game/binding/conversions.h"

#include <bit>

#include "core/binary/binary_utils.h"
#include "core/exts/encodings.h"
#include "core/pools/pool.h"

namespace game {
namespace {

/// Buffers for `toShortUUIDString`; they are not cleared when they come back.
Pools::Pool<std::vector<std::uint8_t>>& byte16Pool() {
    static auto& pool = *new Pools::Pool<std::vector<std::uint8_t>>([] { return std::vector<std::uint8_t>(16); },
                                                                    [](std::vector<std::uint8_t>&) {});
    return pool;
}

} // namespace

QGuid Conversions::toQGuid(const SerializableGUID& guid) {
    const std::uint64_t long1 = guid.long1();
    const std::uint64_t high = long1 >> 32;
    const std::uint64_t most = (long1 << 32) | ((high & 0xFFFF) << 16) | (high >> 16);
    return QGuid(static_cast<std::int64_t>(most), static_cast<std::int64_t>(__builtin_bswap64(guid.long2())));
}

void Conversions::toByteArray(QGuid id, std::span<std::uint8_t> buffer, std::int32_t offset) {
    BinaryUtils::WriteLongBigEndian(buffer, id.mostSigBits, offset);
    BinaryUtils::WriteLongBigEndian(buffer, id.leastSigBits, offset + 8);
}

std::string Conversions::toShortUUIDString(QGuid id) {
    auto buffer = byte16Pool().BorrowDisposable();
    toByteArray(id, buffer.value(), 0);
    std::string text = Base64::encode(buffer.value());
    // The last two characters are the padding of 16 bytes.
    text.resize(text.size() - 2);
    return text;
}

qel::lib::Duration detrix_bind::DurationExts::toVRK(detrix::Duration duration) {
    return qel::lib::Duration::fromSeconds(toSeconds(duration));
}

std::string_view detrix_bind::GameModeExts::asString(GameMode gm) {
    switch (gm) {
        case GameMode::Deathmatch: return "Deathmatch";
        case GameMode::BombingRun: return "Bombing Run";
        case GameMode::CaptureTheFlag: return "Capture The Flag";
        case GameMode::Payload: return "Payload";
        case GameMode::Defender: return "Defender";
        case GameMode::Tutorial: return "Tutorial";
        case GameMode::Harvest: return "Harvest";
        case GameMode::TeamDeathmatch: return "Team Deathmatch";
        case GameMode::Conquest: return "Conquest";
    }
    fail<ArgumentOutOfRangeException>("gm: {0} is no game mode.", static_cast<int>(gm));
}

} // namespace game
