/*
 * Gives ready-made factories for the plain preference types. Each one pairs the key and default
 * with the matching reader and writer from `PrefValRW`, and `create` then adds this storage's
 * backend. No failure policy is taken here, unlike in the `custom` family. To support another
 * plain type, add its reader and writer first, then a method of this shape.
 */
#include "toolkit/prefs/pref_val_storage.h"

namespace vrk {

PrefVal<std::string> PrefValStorage::str(Key key, const std::string& defaultVal) const {
    return create(key, defaultVal, PrefValRW::str());
}

PrefVal<Uri> PrefValStorage::uri(Key key, const Uri& defaultVal) const {
    return create(key, defaultVal, PrefValRW::uri());
}

PrefVal<std::int32_t> PrefValStorage::integer(Key key, std::int32_t defaultVal) const {
    return create(key, defaultVal, PrefValRW::integer());
}

PrefVal<std::uint32_t> PrefValStorage::uinteger(Key key, std::uint32_t defaultVal) const {
    return create(key, defaultVal, PrefValRW::uinteger());
}

PrefVal<float> PrefValStorage::flt(Key key, float defaultVal) const {
    return create(key, defaultVal, PrefValRW::flt());
}

PrefVal<bool> PrefValStorage::boolean(Key key, bool defaultVal) const {
    return create(key, defaultVal, PrefValRW::boolean());
}

PrefVal<Duration> PrefValStorage::duration(Key key, Duration defaultVal) const {
    return create(key, defaultVal, PrefValRW::duration());
}

PrefVal<DateTime> PrefValStorage::dateTime(Key key, const DateTime& defaultVal) const {
    return create(key, defaultVal, PrefValRW::dateTime());
}

} // namespace vrk
