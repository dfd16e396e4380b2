/*
 * Turns enumeration values into fixed wire texts through converters built on first use and then
 * shared. Two index a small array by the enumeration's number; the others test the value with
 * `EnumUtils::check` and take a name. A value without a text ends in `failUnknownValue`, which
 * throws with its number.
 */
#include "online/wire/strs.h"

#include "core/exts/enum_utils.h"
#include "sim/values/game_mode_names.h"

namespace online::Strs {
namespace {

template <class E>
[[noreturn]] void failUnknownValue(E value) {
    throw ArgumentOutOfRangeException("unknown value", "s", toText(static_cast<std::int64_t>(value)));
}

/// A table indexed by the enumeration's number.
template <class E, std::size_t N>
const Str<E>& tableStr(const std::array<std::string_view, N>& texts) {
    // One converter exists for each pair of `E` and `N`, and it keeps the `texts` of the first
    // call, so a second table for the same pair would be ignored.
    static const auto& str = immortal(Str<>::LambdaStr<E>([texts](const E& value) {
        // A negative number becomes a huge index, so the one test below rejects both ends.
        const auto index = static_cast<std::size_t>(value);
        if (index >= N) failUnknownValue(value);
        return std::string(texts[index]);
    }));
    return str;
}

} // namespace

const Str<corvex::CloudRegionCode>& cloudRegionCode() {
    // The enumeration's own names, by which the reader takes them.
    static const auto& str =
        immortal(Str<>::LambdaStr<corvex::CloudRegionCode>([](const corvex::CloudRegionCode& code) {
            if (!EnumUtils::check(code)) failUnknownValue(code);
            return toText(code);
        }));
    return str;
}

const Str<TeamGameMode>& teamGameMode() {
    static const auto& str = immortal(Str<>::LambdaStr<TeamGameMode>([](const TeamGameMode& mode) {
        if (EnumUtils::check(mode)) {
            if (const auto name = gameModeName(TeamGameModeExts::toGameMode(mode))) return std::string(name.get());
        }
        failUnknownValue(mode);
    }));
    return str;
}

const Str<VipLevel>& vipLevel() {
    static constexpr std::array<std::string_view, 3> texts{"0", "1", "2"};
    return tableStr<VipLevel>(texts);
}

const Str<FeedbackRating>& feedbackRating() {
    static constexpr std::array<std::string_view, 3> texts{"bad", "meh", "good"};
    return tableStr<FeedbackRating>(texts);
}

} // namespace online::Strs
