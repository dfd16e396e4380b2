/*
 * Supplies parsers for ranges and colours and turns failed config lookups into log entries. Each
 * parser is built on first use from a simpler one of the config library, then shared by all later
 * calls.
 */
#include "toolkit/web/config_u.h"

#include "core/math/color_exts.h"

namespace vrk {
namespace {

template <class Bounds, class N>
const ConfigParser<Bounds>& rangeOf(const ConfigParser<N>& bound) {
    // There is one static for each pair of template types, not for each `bound`: a second call
    // with the same types but another bound parser would get the first one back.
    static const ConfigParser<Bounds>& parser =
        immortal(Config::rangeParser(bound, [](N lower, N upper) { return Bounds(lower, upper); }));
    return parser;
}

} // namespace

const ConfigParser<Range>& ConfigU::iRangeParser() { return rangeOf<Range>(Config::intParser()); }
const ConfigParser<FRange>& ConfigU::fRangeParser() { return rangeOf<FRange>(Config::floatParser()); }
const ConfigParser<URange>& ConfigU::uRangeParser() { return rangeOf<URange>(Config::uintParser()); }

const ConfigParser<Color>& ConfigU::colorParser() {
    static const auto& parser =
        immortal(Config::stringParser().flatMap([](const ConfigPath& path, const std::string& text) {
            // Filled in by the call below and used only if that returns true; otherwise the error
            // carries the path and the text.
            Color color;
            return tryParseHtmlColor(text, color) ? ConfigResult<Color>::Right(color)
                                                  : Config::parseErrorEFor<Color>(path, text);
        }));
    return parser;
}

LogEntry ConfigLookupErrorExts::toLogEntry(const ConfigLookupError& err, std::string_view message,
                                           const LogFields& extraExtras) {
    if (err.kind == ConfigLookupError::Kind::EXCEPTION)
        return LogEntry::fromException("ConfigLookupError", err.exception.get());
    LogFields extras;
    for (const auto& [key, value] : err.extras) extras.push_back({key, value});
    // The caller's extras follow those of the error, with no check for equal keys, so a key
    // present in both appears twice.
    extras.insert(extras.end(), extraExtras.begin(), extraExtras.end());
    return LogEntry::extras_(format("{0}: {1}", message, err.kind), std::move(extras));
}

} // namespace vrk
