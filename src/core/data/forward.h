#pragma once

// What the small value types mention without needing it.
namespace qel::lib {

class DateTime;
class JsonNode;
class Rng;
class TimeSpan;
template <class A>
class Comparable;
template <class A>
class Numeric;
template <class A, class From = JsonNode>
class ConfigParser;

inline namespace serialization {
template <class A>
class ISerializedRW;
}

} // namespace qel::lib
