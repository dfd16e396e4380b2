#pragma once

#include <deque>

#include "menus/base.h"
#include "online/friends/chat.h"
#include "online/friends/friend_service_manager.h"
#include "reactive/streams/observable.h"

namespace menus {

/// What the main screen needs of one chat view of the chat panel.
struct ChatView {
    std::function<void()> clear;
    /// A history line is one that was said before the view opened.
    std::function<void(const IChatEvent& event, bool history)> addChatMessage;
    /// Each text the player submits.
    Observable<std::string> onInput;
    /// Lays the lines out again after the view was hidden.
    std::function<void()> updateLayouts;
};

/// The main screen's two chats: the global one, whose last lines outlive the screen, and the party's.
class MainScreenChats {
public:
    /// Global lines kept for the next main screen.
    static constexpr std::size_t keptGlobalMessages = 20;
    static constexpr std::string_view disconnectedText = "<b>Disconnected. Message not sent.</b>";

    /// The process's kept global lines, oldest first. Main thread only.
    static std::deque<ChatEvent::UserMessage>& globalChatMessages();

    /// Shows the kept lines as history, then follows the friend service until `tracker` ends.
    MainScreenChats(IDisposableTracker& tracker, std::shared_ptr<FriendServiceManager> friendService, ChatView global,
                    ChatView party);
    /// Its chats point at its own views.
    MainScreenChats(const MainScreenChats&) = delete;
    MainScreenChats& operator=(const MainScreenChats&) = delete;

    /// Keeps the line (the last 20 of them) and shows it.
    void addMsgToGlobalChat(const ChatEvent::UserMessage& message, bool history) const;

    const ChatView globalChat, partyChat;

private:
    /// The texts sent on one chat that the service has not yet sent back.
    struct Unanswered {
        const ChatView* view;
        std::deque<std::string> texts;
    };

    void send(Unanswered& chat, const std::string& text, ChatType type) const;
    static void answered(Unanswered& chat, const std::string& text);
    /// Each chat with a line that was never sent back says that it was not sent.
    void connectionLost();

    std::shared_ptr<FriendServiceManager> friendService_;
    Unanswered globalUnanswered_{&globalChat, {}}, partyUnanswered_{&partyChat, {}};
};

} // namespace menus
