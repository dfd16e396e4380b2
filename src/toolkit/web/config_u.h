/*
 * Offers typed reads of ranges and durations from a config, by pairing a key with the matching
 * parser. The accessors hold no state and only forward to the config, so parsing rules belong in
 * the parsers and not here.
 */
#pragma once

#include "core/data/duration.h"
#include "core/data/range.h"
#include "core/json/config.h"
#include "core/math/color.h"
#include "reactive/log/log_entry.h"
#include "toolkit/base.h"

namespace vrk {

/// A range is an object with the members "lower" and "upper"; a colour is an HTML colour.
namespace ConfigU {
// An object with lower 1 and upper 5 becomes `Range(1, 5)`. The parsers are shared and outlive
// their callers, so the returned references may be kept.
const ConfigParser<Range>& iRangeParser();
const ConfigParser<FRange>& fRangeParser();
const ConfigParser<URange>& uRangeParser();
const ConfigParser<Color>& colorParser();
} // namespace ConfigU

namespace IConfigExtsU {
// The three forms differ in how they answer: `get` returns the bare value, `opt` an Option and
// `either` a result that can carry the error. Choose by whether the caller has to handle a missing
// or malformed value itself.
inline Range getIRange(const Config& cfg, std::string_view key) { return cfg.get(key, ConfigU::iRangeParser()); }
inline Option<Range> optIRange(const Config& cfg, std::string_view key) {
    return cfg.optGet(key, ConfigU::iRangeParser());
}
inline ConfigResult<Range> eitherIRange(const Config& cfg, std::string_view key) {
    return cfg.eitherGet(key, ConfigU::iRangeParser());
}

inline FRange getFRange(const Config& cfg, std::string_view key) { return cfg.get(key, ConfigU::fRangeParser()); }
inline Option<FRange> optFRange(const Config& cfg, std::string_view key) {
    return cfg.optGet(key, ConfigU::fRangeParser());
}
inline ConfigResult<FRange> eitherFRange(const Config& cfg, std::string_view key) {
    return cfg.eitherGet(key, ConfigU::fRangeParser());
}

// Both bounds go through the unsigned parser here, unlike in `getIRange`.
inline URange getURange(const Config& cfg, std::string_view key) { return cfg.get(key, ConfigU::uRangeParser()); }
inline Option<URange> optURange(const Config& cfg, std::string_view key) {
    return cfg.optGet(key, ConfigU::uRangeParser());
}
inline ConfigResult<URange> eitherURange(const Config& cfg, std::string_view key) {
    return cfg.eitherGet(key, ConfigU::uRangeParser());
}

// The parser comes from `Duration` itself, so the accepted format is defined there.
inline Duration getDuration(const Config& cfg, std::string_view key) { return cfg.get(key, Duration::configParser()); }
} // namespace IConfigExtsU

namespace ConfigLookupErrorExts {
/// For an error that is an exception, only the exception is kept.
LogEntry toLogEntry(const ConfigLookupError& err, std::string_view message, const LogFields& extraExtras = {});
} // namespace ConfigLookupErrorExts

} // namespace vrk
