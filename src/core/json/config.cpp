/*
 * Turns JSON text into a document and resolves dot paths inside it. `parseJson` yields a `Config`
 * or a `ParsingError`, and both constructors leave an object in `root_`, so lookups dereference it
 * without a check. A typed getter first tries the member of a plain key; failing that, `get`
 * builds the path, walks the tree with `fetch`, hands the node to a parser and throws on an error.
 * Nodes are shared with the parsed tree, not copied.
 */
#include "core/json/config.h"

#include "core/json/json.h"
#include "core/json/token_masking.h"
#include "core/text/utf8.h"

namespace qel::lib {
namespace {

const JsonNode& emptyObject() {
    static const auto& object = immortal(JsonNode(JsonObject()));
    return object;
}

Config documentOf(const JsonNode& root) {
    // A root such as `[1]` or `5` has no object to share and fails below; `parseJson` catches that
    // and returns it as an error.
    if (root.asObject()) return Config(root.sharedObject());
    // A null node prints as an empty string, so the message spells it out.
    fail("Config root must be a JSON object, but: Can't cast {0} (value='{1}') to {2}", typeName<JsonNode>(),
         root.isNull() ? "<null>" : root.ToString(), typeName<JsonObject>());
}

} // namespace

std::string Config::ParsingError::ToString() const {
    // The exception's message can quote the document, as the one from `documentOf` does, so it is
    // masked as well as the text.
    return format("{0}[{1}: {2}, {3}: {4}]", "ParsingError", "exception", maskTokens(exception.ToString()),
                  "jsonString", maskTokens(jsonString));
}

ParserInput Config::ParseFromList::operator()(int index) const {
    // For a list of two, -1 and 2 both throw. Inside `tpl` that exception turns into an error of
    // the whole list.
    if (index < 0 || static_cast<std::size_t>(index) >= list_->size()) {
        fail<ArgumentOutOfRangeException>("Index invalid for IList<{0}> (count={1}): {2}", typeName<JsonNode>(),
                                          list_->size(), index);
    }
    return {path_.indexed(index), (*list_)[index]};
}

Config::Config() : root_(emptyObject()) {}

Config::Config(JsonObjectPtr root, ConfigPath scope) : scope_(std::move(scope)), root_(std::move(root)) {
    // Tests the member, because the parameter has already been moved from. Lookups rely on this
    // check.
    if (root_.isNull()) throw ArgumentNullException("root");
}

Either<Config::ParsingError, Config> Config::parseJson(std::string_view text) {
    // Blank text never reaches the parser, and its error carries no exception.
    if (utf8::trim(text).empty()) return ParsingError{None, format("<empty>('{0}')", text)};
    try {
        return documentOf(Json::Deserialize(text));
    } catch (...) {
        return ParsingError{some(std::current_exception()), std::string(text)};
    }
}

std::string Config::ToString() const {
    return format("{0}({1}: \"{2}\", {3}: {4})", "Config", "scope", scope_, "root", root_);
}

ConfigResult<const JsonNode*> Config::fetch(std::string_view key, const ConfigPath& path) const {
    // `current` is an object on each pass: the root by construction, a deeper node by the check
    // below. For "net.port" the first pass finds "net" and drops four characters, and the second
    // finds "port", whose length equals the rest of the key, and returns it. The pointer leads
    // into the tree that `root_` keeps alive.
    for (const JsonNode* current = &root_;;) {
        const auto part = key.substr(0, key.find('.'));
        const auto* member = current->asObject()->find(part);
        if (!member) return detail::keyNotFound(part, path, *current, scope_);
        if (part.size() == key.size()) return member;
        // More of the key remains, so a number, list or null here is a wrong type, not a missing
        // key.
        if (!member->asObject()) return parseErrorFor<JsonObject>(path, *member);
        key.remove_prefix(part.size() + 1);
        current = member;
    }
}

ConfigLookupError Config::caughtInList(const ConfigPath& path, const std::type_info& expected,
                                       const JsonListPtr& list) {
    // Must run inside a catch block, since it reads the exception being handled.
    return detail::wrongType(path, expected, list,
                             format("{0} failed with {1}", JsonNode(list), std::current_exception()));
}

// The typed getters take a member that plainly fits without building its path, which only an error needs; anything
// else goes through the parser, which gives the same value or the error.

const JsonNode* Config::plainMember(std::string_view key) const {
    // Null also stands for a dotted key, which sends the getter to the full lookup.
    return key.find('.') == std::string_view::npos ? root_.asObject()->find(key) : nullptr;
}

std::string Config::getString(std::string_view key) const {
    const auto* member = plainMember(key);
    if (const auto* text = member ? member->asText() : nullptr) return *text;
    return get(key, stringParser());
}

std::int32_t Config::getInt(std::string_view key) const {
    if (const auto* member = plainMember(key)) {
        // 3000000000 is over the limit, so it drops through to `intParser()` instead of being cut
        // to 32 bits.
        if (const auto n = member->asUnsigned(); n && n.unsafeGet() <= INT32_MAX)
            return static_cast<std::int32_t>(n.unsafeGet());
        if (const auto n = member->asSigned(); n && n.unsafeGet() >= INT32_MIN && n.unsafeGet() <= INT32_MAX)
            return static_cast<std::int32_t>(n.unsafeGet());
    }
    return get(key, intParser());
}

std::uint32_t Config::getUInt(std::string_view key) const {
    const auto* member = plainMember(key);
    if (const auto n = member ? member->asUnsigned() : None; n && n.unsafeGet() <= UINT32_MAX)
        return static_cast<std::uint32_t>(n.unsafeGet());
    return get(key, uintParser());
}

float Config::getFloat(std::string_view key) const {
    if (const auto* member = plainMember(key)) {
        if (const auto real = member->asReal()) return static_cast<float>(real.unsafeGet());
        // Integers are accepted too, rounded to the nearest float: 16777217 becomes 16777216.
        if (const auto n = member->asUnsigned()) return static_cast<float>(n.unsafeGet());
        if (const auto n = member->asSigned()) return static_cast<float>(n.unsafeGet());
    }
    return get(key, floatParser());
}

bool Config::getBool(std::string_view key) const {
    const auto* member = plainMember(key);
    if (const auto flag = member ? member->asBool() : None) return flag.unsafeGet();
    return get(key, boolParser());
}

Option<std::string> Config::optString(std::string_view key) const { return optGet(key, stringParser()); }

ConfigResult<JsonNode> Config::eitherObject(std::string_view key) const { return eitherGet(key, objectParser()); }

ConfigResult<std::string> Config::eitherString(std::string_view key) const { return eitherGet(key, stringParser()); }

Option<ConfigLookupError> detail::tupleShapeError(const ConfigPath& path, const std::type_info& expected,
                                                  const JsonNode& node, std::size_t size) {
    const auto* list = node.asList();
    if (!list) return some(wrongType(path, expected, node, {}));
    // None means that the shape fits. With `size` 2, a list of three gives "expected list of 2,
    // got 3".
    if (list->size() == size) return None;
    return some(wrongType(path, expected, node, format("expected list of {0}, got {1}", size, list->size())));
}

} // namespace qel::lib
