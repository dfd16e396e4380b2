/*
 * Builds the texts of chat and party events and answers questions about an event whose concrete
 * kind the caller does not know. System events compose their finished line, bold tags included,
 * once in the constructor. The IChatEvent methods then pass the event to a matcher, which picks
 * the user message or the system event branch.
 */
#include "online/friends/chat.h"

#include <algorithm>

#include "core/json/config.h"
#include "game/binding/conversions.h"
#include "online/friends/in_msg.h"
#include "platform/engine/text/rich_text.h"

namespace online {

std::uint8_t ChatType_::toJson(ChatType t) { return static_cast<std::uint8_t>(t); }

const ConfigParser<ChatType>& ChatType_::parser() {
    static const auto& parser = immortal(Config::byteParser().flatMapTry([](std::uint8_t n) {
        // Party is the highest value accepted. A chat type added after it would be written by
        // toJson but rejected here until this bound moves.
        if (n > static_cast<std::uint8_t>(ChatType::Party)) throw Exception(format("Unknown chat type '{0}'", n));
        return static_cast<ChatType>(n);
    }));
    return parser;
}

ChatEvent::UserMessage::UserMessage(const InMsg::ChatMsg& msg) : UserMessage(msg.name, msg.text) {}

namespace PartyChatEvent {

// The event takes no arguments, so one object, made on the first call, serves all callers.
const std::shared_ptr<const PartyCreated>& PartyCreated::instance() {
    static const auto& event = immortal(std::shared_ptr<const PartyCreated>(new PartyCreated()));
    return event;
}

const std::shared_ptr<const YouJoinedParty>& YouJoinedParty::instance() {
    static const auto& event = immortal(std::shared_ptr<const YouJoinedParty>(new YouJoinedParty()));
    return event;
}

// Another player chose the name: it must not open or close tags of the line.
UserJoined::UserJoined(std::string_view name)
    : SystemEvent(format("<b>{0} joined</b>", kestrum::RichText::literal(name))) {}

// Only the name is made literal; the bold tags around it must remain markup.
UserLeft::UserLeft(std::string_view name) : SystemEvent(format("<b>{0} left</b>", kestrum::RichText::literal(name))) {}

namespace {

std::string modesText(const IGameModes& modes) {
    return GameModesMatcher::match(
        modes,
        [](const GameModes::TeamGameModes& team) {
            std::vector<std::string> names;
            for (const TeamGameMode mode : team.modes.a()) {
                names.emplace_back(detrix_bind::GameModeExts::asString(detrix::TeamGameModeExts::toGameMode(mode)));
            }
            // Sorts by displayed name, not by enum value, so the same set of modes reads the same
            // whatever order the container yields.
            std::sort(names.begin(), names.end());
            std::string text;
            // The separator goes before each name except the first: "A" and "B" give "A", then "A,
            // B". An empty set gives an empty text.
            for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
            return text;
        },
        [](const GameModes::Deathmatch&) { return std::string("Deathmatch"); });
}

} // namespace

GameModesSet::GameModesSet(const IGameModes& gameModes)
    : SystemEvent("<b>Game modes set to " + modesText(gameModes) + "</b>") {}

MatchmakingSettingsSet::MatchmakingSettingsSet(const MatchmakingSettings& settings)
    : SystemEvent(
          format("<b>Matchmaking settings set to: {0}</b>", settings.rankedMode ? "Ranked mode" : "Training mode")) {}

OpenPartySet::OpenPartySet(OpenParty openParty)
    : SystemEvent(openParty ? "<b>Party was made public</b>" : "<b>Party was made private</b>") {}

} // namespace PartyChatEvent

// All party events share the SystemEvent branch. The call there must reach a member that
// SystemEvent itself supplies; falling back to this method would recurse without end. The same
// holds for text() and allowRichText().
std::string IChatEvent::name() const {
    return IChatEventMatcher::match(
        *this, [](const ChatEvent::UserMessage& m) { return m.name; },
        [](const PartyChatEvent::SystemEvent& e) { return e.name(); });
}

std::string IChatEvent::text() const {
    return IChatEventMatcher::match(
        *this, [](const ChatEvent::UserMessage& m) { return m.text; },
        [](const PartyChatEvent::SystemEvent& e) { return e.text(); });
}

// Whoever displays text() needs this answer too, since system lines carry tags that would
// otherwise show as plain characters.
bool IChatEvent::allowRichText() const {
    return IChatEventMatcher::match(
        *this, [](const ChatEvent::UserMessage& m) { return m.allowRichText(); },
        [](const PartyChatEvent::SystemEvent& e) { return e.allowRichText(); });
}

// A system event prints its text with the tags left in, as in "SystemEvent(<b>Party was made
// public</b>)".
std::string IChatEvent::ToString() const {
    return IChatEventMatcher::match(
        *this, [](const ChatEvent::UserMessage& m) { return m.ToString(); },
        [](const PartyChatEvent::SystemEvent& e) { return "SystemEvent(" + e.text() + ")"; });
}

} // namespace online
