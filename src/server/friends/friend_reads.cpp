// The readers of the fields of a request.
#include "core/text/utf8.h"
#include "server/friends/friend_hub.h"
#include "sim/values/game_mode_names.h"

namespace server::hub {

// Checks the fields of requests and returns them in the form the hub works with. The readers keep
// no state and report a bad field through fail, which they count on not to return, so a value that
// comes back has passed its checks. The game modes are the one value read in two steps:
// readGameModes builds the object and modesOf later takes its names out.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    // Each call takes one code point off the front of the view, so "é" in two bytes counts as one
    // character.
    for (; !text.empty(); ++count) utf8::takeCodePoint(text);
    return count;
}

// The length is checked besides the parse, so only the 36 character spelling gets through. The
// result is a reference, not a copy.
const std::string& requireUser(const JsonFields& data, std::string_view key) {
    const std::string& text = data.text(key);
    if (!Guid::parse(text) || text.size() != 36) data.fail(key, "expected a user id");
    return text;
}

std::string requireMsgId(const JsonFields& data) {
    const std::string& text = data.text("msgId");
    // Exactly 22 letters, digits, plus signs or slashes; padding with "=" is refused. The cast
    // matters because isalnum is undefined for negative values, which a plain char may hold.
    const bool valid = text.size() == 22 && std::ranges::all_of(text, [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
                       });
    if (!valid) data.fail("msgId", "expected a message id");
    return text;
}

std::map<std::string, std::int64_t> readRegions(const JsonFields& data, std::string_view key) {
    std::map<std::string, std::int64_t> regions;
    const JsonNode& node = data.node(key);
    // Null stands for no regions and gives an empty map, which callers can tell from a list of
    // pings.
    if (node.isNull()) return regions;
    const JsonFields object = data.object(key);
    for (const JsonMember& member : object.members()) {
        std::string code = member.Key;
        std::ranges::transform(code, code.begin(),
                               [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
        // "EU" and "eu" are one region: a second ping for it would silently replace the first.
        if (!regions.emplace(code, object.i32(member.Key)).second) object.fail(member.Key, "a region named twice");
    }
    return regions;
}

// Accepts either one of four words or a pair of integers, and returns the node as it was received.
JsonNode readStatus(const JsonFields& data) {
    const JsonNode& status = data.node("status");
    if (const std::string* word = status.asText()) {
        for (const std::string_view allowed : {"online", "preMatch", "postMatch", "notTimedMatch"}) {
            if (*word == allowed) return status;
        }
        data.fail("status", "expected an online status");
    }
    const JsonList* list = status.asList();
    if (!list || list->size() != 2) data.fail("status", "expected an online status");
    // Called for its check alone; the number itself is not needed here.
    readU32((*list)[0], data.pathOf("status") + "[0]");
    const std::int64_t overtime = readInteger((*list)[1], data.pathOf("status") + "[1]");
    // Must fit 32 signed bits: 2147483647 passes and 2147483648 is refused.
    if (overtime < std::numeric_limits<std::int32_t>::min() || overtime > std::numeric_limits<std::int32_t>::max())
        data.fail("status", "expected milliseconds");
    return status;
}

// Builds a new object instead of returning the one received, so fields that were not checked never
// reach the party or its members.
JsonNode readGameModes(const JsonFields& data, std::string_view key) {
    const JsonFields modes = data.object(key);
    const std::string& type = modes.text("type");
    if (type == "deathmatch") return JsonObject{{"type", "deathmatch"}};
    if (type != "team") modes.fail("type", "expected team or deathmatch");
    JsonList list;
    for (const JsonNode& mode : modes.list("modes")) {
        const std::string& text = readText(mode, modes.pathOf("modes"));
        const auto named = detrix::gameModeNamed(text);
        if (!named || !detrix::GameModeExts::isTeamBased(named.get())) modes.fail("modes", "expected team modes");
        // Repeated modes are kept once, in the order of their first mention: a, b, a becomes a, b.
        if (std::ranges::find(list, JsonNode(text)) == list.end()) list.push_back(text);
    }
    if (list.empty()) modes.fail("modes", "expected at least one mode");
    return JsonObject{{"type", "team"}, {"modes", std::move(list)}};
}

// Expects an object as readGameModes or createParty builds it; the lookups are dereferenced
// unchecked, so any other shape would break it.
std::vector<std::string> modesOf(const JsonNode& gameModes) {
    std::vector<std::string> modes;
    const JsonObject& object = *gameModes.asObject();
    if (*object.find("type")->asText() == "deathmatch") return {"deathmatch"};
    for (const JsonNode& mode : *object.find("modes")->asList()) modes.push_back(*mode.asText());
    return modes;
}

} // namespace server::hub
