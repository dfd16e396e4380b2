#pragma once

#include <memory>
#include <vector>

#include "core/data/duration.h"
#include "game/sounds/gameplay_sound.h"
#include "menus/base.h"
#include "menus/widgets/tabs.h"
#include "online/friends/chat.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/input_field.h"
#include "platform/engine/ui/controls/scroll_view.h"
#include "platform/engine/ui/layout/layout.h"
#include "reactive/streams/observable.h"
#include "reactive/streams/subject.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_val.h"
#include "toolkit/async/frame_routine.h"
#include "toolkit/nodes/scene_node_pool.h"
#include "toolkit/references/scene_node_state.h"
#include "toolkit/tweens/serialization/serialized_ease.h"

namespace menus {

/// One line of a chat: who wrote it, and what.
class ChatMessage final : public SceneComponent {
public:
    Handle<RectTransform> rt;
    Handle<Text> nickname, text;
    QEL_FIELDS(rt, nickname, text)
};

/// One chat view: its lines, oldest first, and the field to type into.
class Chat final : public SceneComponent {
public:
    class Init;

    Handle<ChatMessage> messageTemplate;
    /// Holds the lines.
    Handle<RectTransform> messagesContainer;
    SimpleSerializedEase messagesScrollEase = SimpleSerializedEase::QuadOut;
    Handle<ScrollView> scrollRect;
    Handle<SizeFitter> messagesFitter;
    qel::lib::Duration scrollDuration{250};
    /// None plays nothing.
    Handle<game::GameplaySound> chatMessageReceivedSound;
    Handle<InputField> inputField;
    QEL_FIELDS(messageTemplate, messagesContainer, messagesScrollEase, scrollRect, messagesFitter, scrollDuration,
               chatMessageReceivedSound, inputField)

    /// The lines, copies of the template in the container.
    const SceneNodePoolPtr<Handle<ChatMessage>>& pool();
    /// Each submitted text, once the field is cleared.
    Observable<std::string> onInput() const { return onInput_; }

protected:
    void awake() override;

private:
    friend class Init;
    void submitted(const std::string& text);

    SceneNodePoolPtr<Handle<ChatMessage>> pool_;
    Subject<std::string> onInput_;
    SubscriptionPtr submitListener_;
};

class Chat::Init {
public:
    /// Starts empty.
    explicit Init(Handle<Chat> backing);
    ~Init();

    void clearChatMessages();
    void addChatMessage(const IChatEvent& evt, bool isHistoryMessage);
    /// A history line plays no sound and lays nothing out: the owner calls `updateLayouts` once for the batch.
    void addChatMessage(std::string_view name, std::string_view text, bool allowRichText, bool isHistoryMessage);
    /// Fits the container and glides to the newest line, unless the chat is hidden.
    void updateLayouts();

    Observable<std::string> onInput() const { return backing->onInput(); }
    const std::vector<Handle<ChatMessage>>& messageInstances() const { return messageInstances_; }

    const Handle<Chat> backing;

private:
    FrameRoutinePtr updateLayouts_;
    std::vector<Handle<ChatMessage>> messageInstances_;
};

/// The main screen's chats and party settings: the global and the party chat, the invite button, the party search
/// with its cycling waiting text and the public-party switch.
class ChatPanel final : public SceneComponent {
public:
    class Init;

    Handle<Chat> globalChat, partyChat;
    Handle<ScreenTab> globalChatTab, partyChatTab, partySettingsTab;
    qel::lib::Duration searchingForPartyTextSwitchDuration{700};
    Handle<SceneNode> globalChatContents, partyTabContents, inviteToParty, searchForPartyButton, searchForPartyTick,
        publicPartyButton, publicPartyTick;
    SceneNodeStates inParty, searchForPartyRequestOngoing, publicPartyRequestOngoing;
    Handle<Text> searchForPartyTextField;
    std::string searchForPartyText = "Search for a party";
    /// Never empty.
    std::vector<std::string> searchingTexts{"Searching", "Searching.", "Searching..", "Searching..."};
    QEL_FIELDS(globalChat, partyChat, globalChatTab, partyChatTab, partySettingsTab,
               searchingForPartyTextSwitchDuration, globalChatContents, partyTabContents, inviteToParty,
               searchForPartyButton, searchForPartyTick, publicPartyButton, publicPartyTick, inParty,
               searchForPartyRequestOngoing, publicPartyRequestOngoing, searchForPartyTextField, searchForPartyText,
               nonEmpty(searchingTexts))

    /// The waiting text at `textIndex`, cycling, with the tick.
    void searchingForParty(std::uint32_t textIndex);
    void doNotSearchForParty();
};

class ChatPanel::Init {
public:
    enum class Tab : std::uint8_t { GlobalChat, PartyChat, PartySettings };

    Init(Handle<ChatPanel> backing, IDisposableTracker& tracker, RxVal<bool> inPartyRx, RxVal<bool> inCampaignRx,
         RxVal<bool> searchForPartyRequestOngoing, RxVal<bool> publicPartyRequestOngoing, RxVal<bool> searchingForParty,
         RxVal<bool> publicPartyRx);

    Observable<Unit> onInviteToPartyClicked, onSearchForPartyClicked, onPublicPartyClicked;

    void setActiveTab(Tab tab);
    Tab activeTab() const { return activeTab_; }

    const Handle<ChatPanel> backing;

private:
    Tab activeTab_ = Tab::GlobalChat;
    std::uint32_t searchingCounter_ = 0;
};
QEL_ENUM_NAMES(ChatPanel::Init::Tab, GlobalChat, PartyChat, PartySettings)

} // namespace menus
