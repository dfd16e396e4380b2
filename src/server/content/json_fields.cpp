/*
 * Turns JSON nodes into typed values, and turns a missing key or a wrong type into a
 * `FieldException` that names the place. The methods of `JsonFields` fetch a member through
 * `node`, which fails on an absent key, and then convert it, the integer ones through
 * `readInteger`. `object` hands its own path down, so errors deep in a body still carry the full
 * route.
 */
#include "server/content/json_fields.h"

#include <limits>

namespace server {
namespace {

// An empty path means the outermost value, which the message calls "body".
[[noreturn]] void failAt(std::string_view path, std::string_view problem) {
    qel::lib::fail<FieldException>("{0}: {1}", path.empty() ? std::string_view("body") : path, problem);
}

} // namespace

std::int64_t readInteger(const JsonNode& node, std::string_view path) {
    // The unsigned form is tried first and must fit the signed result: 9223372036854775807 passes,
    // one more is out of range.
    if (const auto value = node.asUnsigned()) {
        if (value.get() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) failAt(path, "number out of range");
        return std::int64_t(value.get());
    }
    if (const auto value = node.asSigned()) return value.get();
    failAt(path, "expected an integer, found " + node.typeName());
}

std::uint32_t readU32(const JsonNode& node, std::string_view path) {
    const std::int64_t value = readInteger(node, path);
    // The limit widens to 64 bits here, so 4294967295 passes and 4294967296 fails instead of
    // wrapping to 0.
    if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) failAt(path, "number out of range");
    return std::uint32_t(value);
}

const std::string& readText(const JsonNode& node, std::string_view path) {
    const std::string* text = node.asText();
    if (!text) failAt(path, "expected a text, found " + node.typeName());
    return *text;
}

// `object_` is taken from `holder_`, not from the argument, so `holder_` must stay declared before
// it in the class.
JsonFields::JsonFields(const JsonNode& node, std::string path)
    : holder_(node), object_(holder_.asObject()), path_(std::move(path)) {
    if (!object_) failAt(path_, "expected an object, found " + node.typeName());
}

// Key `b` under path `a` gives `a.b`; under an empty path it is just `b`.
std::string JsonFields::pathOf(std::string_view key) const {
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

void JsonFields::fail(std::string_view key, std::string_view problem) const { failAt(pathOf(key), problem); }

const JsonNode& JsonFields::node(std::string_view key) const {
    const JsonNode* found = object_->find(key);
    if (!found) fail(key, "missing");
    return *found;
}

JsonFields JsonFields::object(std::string_view key) const { return JsonFields(node(key), pathOf(key)); }

const JsonList& JsonFields::list(std::string_view key) const {
    const JsonList* found = node(key).asList();
    if (!found) fail(key, "expected a list, found " + node(key).typeName());
    return *found;
}

const std::string& JsonFields::text(std::string_view key) const { return readText(node(key), pathOf(key)); }

Option<std::string> JsonFields::optText(std::string_view key) const {
    const JsonNode& value = node(key);
    // Only an explicit null gives none; an absent key has already failed in `node`.
    if (value.isNull()) return None;
    return some(readText(value, pathOf(key)));
}

bool JsonFields::boolean(std::string_view key) const {
    const auto value = node(key).asBool();
    if (!value) fail(key, "expected true or false, found " + node(key).typeName());
    return value.get();
}

std::uint32_t JsonFields::u32(std::string_view key) const { return readU32(node(key), pathOf(key)); }

std::int32_t JsonFields::i32(std::string_view key) const {
    const std::int64_t value = readInteger(node(key), pathOf(key));
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        fail(key, "number out of range");
    return std::int32_t(value);
}

std::int16_t JsonFields::i16(std::string_view key) const {
    const std::int64_t value = readInteger(node(key), pathOf(key));
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        fail(key, "number out of range");
    return std::int16_t(value);
}

double JsonFields::real(std::string_view key) const {
    const JsonNode& value = node(key);
    if (const auto real = value.asReal()) return real.get();
    // No real, so an integer is accepted as well; beyond 2^53 the conversion to double may round
    // it.
    return double(readInteger(value, pathOf(key)));
}

} // namespace server
