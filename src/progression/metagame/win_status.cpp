/*
 * Parses a match result from text by exact comparison, so "Won" with a capital fails like any
 * unknown word.
 */
#include "progression/metagame/win_status.h"

#include "core/json/config.h"

namespace game::MatchFinished {
namespace {

WinStatus readWinStatus(const std::string& text) {
    if (text == "won") return WinStatus::Won;
    if (text == "lost") return WinStatus::Lost;
    if (text == "draw") return WinStatus::Draw;
    throw ArgumentOutOfRangeException("unknown value", "s", text);
}

} // namespace

const ConfigParser<WinStatus>& WinStatus_::parser() {
    // Built on the first call, then shared by later ones.
    static const auto& parser = immortal(Config::stringParser().flatMapTry(readWinStatus));
    return parser;
}

} // namespace game::MatchFinished
