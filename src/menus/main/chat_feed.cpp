/*
 * Connects two chat views to the friend service, in both directions. Incoming events go to the
 * matching view, and global lines also enter a process-wide list that the next instance replays.
 * Outgoing text isn't shown when sent: it waits in a list until a message with the same text comes
 * back, and a lost connection turns whatever still waits into a notice. The subscriptions capture
 * this object, so it must live until the tracker ends.
 */
#include "menus/main/chat_feed.h"

#include "core/text/utf8.h"
#include "online/friends/in_msg.h"

namespace menus {
namespace {

/// The local line of a message that could not be sent.
class DisconnectedLine final : public PartyChatEvent::SystemEvent {
public:
    DisconnectedLine() : SystemEvent(std::string(MainScreenChats::disconnectedText)) {}
};

/// Empty or white space only, Unicode's included.
bool blank(const std::string& text) { return utf8::trim(text).empty(); }

} // namespace

std::deque<ChatEvent::UserMessage>& MainScreenChats::globalChatMessages() {
    // Allocated once and never deleted, so the list outlives each screen and no destructor runs on
    // it at exit.
    static auto* const messages = new std::deque<ChatEvent::UserMessage>();
    return *messages;
}

MainScreenChats::MainScreenChats(IDisposableTracker& tracker, std::shared_ptr<FriendServiceManager> friendService,
                                 ChatView global, ChatView party)
    : globalChat(std::move(global)), partyChat(std::move(party)), friendService_(std::move(friendService)) {
    // Goes straight to the view: addMsgToGlobalChat would append to the very list this loop walks.
    for (const auto& message : globalChatMessages()) globalChat.addChatMessage(IChatEvent(message), true);

    friendService_->onGlobalChatHistory.subscribe(tracker, [this](const InMsg::GlobalChatHistory& history) {
        // The batch replaces what was kept as well as what shows, so that a reconnect never doubles a line.
        globalChat.clear();
        globalChatMessages().clear();
        // A batch of 30 lines all reach the view, while only the last 20 stay kept.
        for (const auto& msg : history.msgs.a()) addMsgToGlobalChat(ChatEvent::UserMessage(msg), true);
    });
    friendService_->onGlobalChatEvent.subscribe(tracker, [this](const ChatEvent::UserMessage& message) {
        answered(globalUnanswered_, message.text);
        addMsgToGlobalChat(message, false);
    });
    friendService_->onPartyChatEvent.subscribe(tracker, [this](const IChatEvent& event) {
        if (const auto* message = std::get_if<ChatEvent::UserMessage>(&event.v))
            answered(partyUnanswered_, message->text);
        const auto* system = std::get_if<PartyChatEvent::SystemEventPtr>(&event.v);
        // Compares pointers with the shared instances of these events. Entering a party drops the
        // lines shown before, and the clear comes first so that the event itself stays as the
        // first line.
        if (system != nullptr && (*system == PartyChatEvent::PartyCreated::instance() ||
                                  *system == PartyChatEvent::YouJoinedParty::instance())) {
            partyChat.clear();
        }
        partyChat.addChatMessage(event, false);
    });
    globalChat.onInput.subscribe(tracker,
                                 [this](const std::string& text) { send(globalUnanswered_, text, ChatType::Global); });
    partyChat.onInput.subscribe(tracker,
                                [this](const std::string& text) { send(partyUnanswered_, text, ChatType::Party); });
    // A false that arrives before anything was sent shows nothing, since both waiting lists are
    // empty.
    friendService_->connectedAndLoggedInBoolRx.subscribe(tracker, [this](bool connected) {
        if (!connected) connectionLost();
    });
}

void MainScreenChats::addMsgToGlobalChat(const ChatEvent::UserMessage& message, bool history) const {
    auto& kept = globalChatMessages();
    kept.push_back(message);
    while (kept.size() > keptGlobalMessages) kept.pop_front();
    globalChat.addChatMessage(IChatEvent(message), history);
}

void MainScreenChats::send(Unanswered& chat, const std::string& text, ChatType type) const {
    if (blank(text)) return;
    FriendServiceManager::ConnectedPtr connected;
    Option<FriendServiceManager::State> state;
    if (!friendService_->connectedAndLoggedIn_out(connected, state)) {
        // The text isn't added to the waiting list, so a later connectionLost doesn't report it a
        // second time.
        chat.view->addChatMessage(IChatEvent(std::make_shared<const DisconnectedLine>()), false);
        return;
    }
    // The service sends the line back to its sender as to everyone else: that copy is the one shown.
    connected->sendChatMsg(text, type);
    chat.texts.push_back(text);
}

void MainScreenChats::answered(Unanswered& chat, const std::string& text) {
    // Removes one entry per returned message, so the same text sent twice waits for two copies.
    // Text that isn't waiting changes nothing.
    const auto at = std::find(chat.texts.begin(), chat.texts.end(), text);
    if (at != chat.texts.end()) chat.texts.erase(at);
}

void MainScreenChats::connectionLost() {
    for (Unanswered* chat : {&globalUnanswered_, &partyUnanswered_}) {
        if (chat->texts.empty()) continue;
        // Emptied so that another disconnect doesn't repeat the notice. Three waiting texts give
        // one line, not three.
        chat->texts.clear();
        chat->view->addChatMessage(IChatEvent(std::make_shared<const DisconnectedLine>()), false);
    }
}

} // namespace menus
