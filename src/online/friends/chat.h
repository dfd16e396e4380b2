#pragma once

#include <memory>
#include <variant>

#include "online/friends/party_records.h"

// Lines of the chat panel: what players typed, and what the client writes into the party chat.

namespace online {

enum class ChatType : std::uint8_t { Global = 0, Party = 1 };
QEL_ENUM_NAMES(ChatType, Global, Party)

namespace ChatType_ {
/// The channel's number.
std::uint8_t toJson(ChatType t);
/// An unsigned byte that names a channel; another gives "Unknown chat type '{n}'".
const ConfigParser<ChatType>& parser();
} // namespace ChatType_

namespace InMsg {
struct ChatMsg;
}

namespace ChatEvent {

/// Shown as typed: never with markup.
struct UserMessage {
    std::string name;
    std::string text;
    QEL_RECORD(UserMessage, name, text)

    UserMessage(std::string name, std::string text) : name(std::move(name)), text(std::move(text)) {}
    /// Its time and channel do not show.
    explicit UserMessage(const InMsg::ChatMsg& msg);

    bool allowRichText() const { return false; }
};

} // namespace ChatEvent

namespace PartyChatEvent {

/// A line that the client writes; its text is markup. Events compare by identity.
class SystemEvent {
public:
    virtual ~SystemEvent() = default;
    std::string name() const { return {}; }
    const std::string& text() const { return text_; }
    bool allowRichText() const { return true; }

protected:
    explicit SystemEvent(std::string text) : text_(std::move(text)) {}

private:
    std::string text_;
};

using SystemEventPtr = std::shared_ptr<const SystemEvent>;

class PartyCreated final : public SystemEvent {
public:
    static const std::shared_ptr<const PartyCreated>& instance();

private:
    PartyCreated() : SystemEvent("<b>Party created</b>") {}
};

class YouJoinedParty final : public SystemEvent {
public:
    static const std::shared_ptr<const YouJoinedParty>& instance();

private:
    YouJoinedParty() : SystemEvent("<b>Party joined</b>") {}
};

/// The name shows literally, whatever markup it holds.
class UserJoined final : public SystemEvent {
public:
    explicit UserJoined(std::string_view name);
};

/// The name shows literally, whatever markup it holds.
class UserLeft final : public SystemEvent {
public:
    explicit UserLeft(std::string_view name);
};

class GameModesSet final : public SystemEvent {
public:
    explicit GameModesSet(const IGameModes& gameModes);
};

class MatchmakingSettingsSet final : public SystemEvent {
public:
    explicit MatchmakingSettingsSet(const MatchmakingSettings& settings);
};

class OpenPartySet final : public SystemEvent {
public:
    explicit OpenPartySet(OpenParty openParty);
};

} // namespace PartyChatEvent

/// A line of the chat panel.
struct IChatEvent {
    std::variant<ChatEvent::UserMessage, PartyChatEvent::SystemEventPtr> v;

    IChatEvent(ChatEvent::UserMessage m) : v(std::move(m)) {}
    template <class E>
    requires std::is_base_of_v<PartyChatEvent::SystemEvent, E> IChatEvent(std::shared_ptr<const E> e)
        : v(PartyChatEvent::SystemEventPtr(std::move(e))) {}
    template <class E>
    requires std::is_base_of_v<PartyChatEvent::SystemEvent, E> IChatEvent(std::shared_ptr<E> e)
        : v(PartyChatEvent::SystemEventPtr(std::move(e))) {}

    /// Empty for system lines.
    std::string name() const;
    std::string text() const;
    bool allowRichText() const;

    /// User messages by value, system lines by identity.
    bool operator==(const IChatEvent& other) const = default;
    std::string ToString() const;
};

namespace IChatEventMatcher {
auto match(const IChatEvent& event, auto&& userMessage, auto&& systemEvent) {
    return game::match(
        event.v, [&](const ChatEvent::UserMessage& x) { return userMessage(x); },
        [&](const PartyChatEvent::SystemEventPtr& x) { return systemEvent(*x); });
}
} // namespace IChatEventMatcher

} // namespace online
