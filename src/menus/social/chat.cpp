/*
 * Drives a chat view and the tabbed panel around it. Typed text leaves through `submitted`, which
 * pushes it to `onInput`; lines come in through `addChatMessage`, which borrows a pooled line,
 * fills it and, for a live message, starts a frame routine that fits the history and scrolls to
 * its end. The panel's constructor turns the party, campaign and search values into tabs, ticks
 * and texts through subscriptions registered with the tracker. Some of those callbacks hold the
 * panel's `Init` by raw pointer, so it must outlive them and stay at its address.
 */
#include "menus/social/chat.h"

#include "game/sounds/gameplay_sound.h"
#include "menus/widgets/tabs.h"
#include "progression/metagame/client_identity.h"
#include "reactive/streams/observable_ops.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/async/frame_observables.h"
#include "toolkit/async/waits.h"
#include "toolkit/nodes/event_exts.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

namespace {

Routine updateSizeFittersAndScroll(Handle<Chat> chat) {
    // The container takes its new height here, before the wait, so the scroll position read a
    // frame later refers to the grown history.
    chat->messagesFitter->applyLayout(Axis::Vertical);
    Layout::rebuildNow(*chat->messagesContainer);
    co_yield nextFrame;
    // The view may be destroyed while the routine is suspended, so the handle is tested after a
    // wait before it is used again.
    if (!chat) co_return;
    const float start = chat->scrollRect->verticalNormalizedPosition();
    // The foot of the history, where the newest line is. (The view's height over the history's put the newest lines
    // out of view once the history outgrew the view.)
    constexpr float target = 0;
    // Leftover scroll momentum would otherwise move the view against the positions written below.
    chat->scrollRect->stopMovement();
    const Ease ease = SimpleSerializedEase_::toEase(chat->messagesScrollEase);
    for (const qel::lib::Percentage progress : FrameRoutineInterval(chat->scrollDuration, TimeScale::Kestrum, true)) {
        if (!chat) co_return;
        // Starts from wherever the player had scrolled to: from 0.4 with a quadratic ease-out,
        // half the time gives 0.4 + (0 - 0.4) * 0.75 = 0.1.
        chat->scrollRect->setVerticalNormalizedPosition(start + (target - start) * ease(progress.value()));
        co_yield nextFrame;
    }
}

} // namespace

const SceneNodePoolPtr<Handle<ChatMessage>>& Chat::pool() {
    // Built on first use. The factory captures the two handles by value, not `this`.
    if (!pool_) {
        using Pool = SceneNodePool<Handle<ChatMessage>>;
        const auto original = messageTemplate;
        const Handle<SceneNode> container(&messagesContainer->node());
        pool_ = Pool::a(Pool::Init::noReparenting(
            "chat messages", [original, container] { return ComponentExts::clone(original, {.parent = container}); }));
    }
    return pool_;
}

void Chat::awake() {
    messageTemplate->node().setActive(false);
    submitListener_ =
        KestrumEventExts::subscribe(inputField->onSubmit, [this](const std::string& text) { submitted(text); });
}

// Clears the field before pushing, so a subscriber that runs during the push finds it already
// empty. Nothing is filtered: an empty submission is pushed too.
void Chat::submitted(const std::string& text) {
    inputField->setText("");
    // On a desktop the player types the next line at once.
    if (!ClientPlatform::current().isMobile()) inputField->focus();
    onInput_.push(text);
}

Chat::Init::Init(Handle<Chat> backing) : backing(backing) { clearChatMessages(); }

Chat::Init::~Init() {
    // The routine is hosted by the view, not by this object, so it has to be stopped here.
    if (updateLayouts_) updateLayouts_->stop();
}

void Chat::Init::clearChatMessages() {
    const auto& pool = backing->pool();
    for (const auto& message : messageInstances_)
        if (message) pool->release(message);
    messageInstances_.clear();
}

void Chat::Init::addChatMessage(const IChatEvent& evt, bool isHistoryMessage) {
    addChatMessage(evt.name(), evt.text(), evt.allowRichText(), isHistoryMessage);
}

void Chat::Init::addChatMessage(std::string_view name, std::string_view text, bool allowRichText,
                                bool isHistoryMessage) {
    const Handle<ChatMessage> message = backing->pool()->borrow();
    messageInstances_.push_back(message);
    // A borrowed line may have shown another message, so both flags and both texts are
    // overwritten, the flags first so that the new text never meets the old setting.
    message->nickname->setRichText(allowRichText);
    message->text->setRichText(allowRichText);
    message->nickname->setText(name);
    message->text->setText(text);
    // Lines are not reparented by the pool, so a reused one has to be moved to the end to stand as
    // the newest.
    message->transform().setAsLastSibling();
    if (isHistoryMessage) return;
    game::GameplaySound::playIfSet(backing->chatMessageReceivedSound);
    updateLayouts();
}

void Chat::Init::updateLayouts() {
    // Two routines at once would both write the scroll position. A burst of messages therefore
    // restarts the glide from where it has got to.
    if (updateLayouts_) updateLayouts_->stop();
    updateLayouts_ = nullptr;
    if (!backing->node().activeInHierarchy()) return;
    updateLayouts_ = ASync::StartFrameRoutine(RoutineHost(*backing), updateSizeFittersAndScroll(backing));
}

void ChatPanel::searchingForParty(std::uint32_t textIndex) {
    // The index may grow without bound: with the four default texts, 5 % 4 = 1 picks "Searching.".
    // An empty list would make this a division by zero.
    searchForPartyTextField->setText(searchingTexts.at(textIndex % searchingTexts.size()));
    searchForPartyTick->setActive(true);
}

void ChatPanel::doNotSearchForParty() {
    searchForPartyTextField->setText(searchForPartyText);
    searchForPartyTick->setActive(false);
}

ChatPanel::Init::Init(Handle<ChatPanel> backing, IDisposableTracker& tracker, RxVal<bool> inPartyRx,
                      RxVal<bool> inCampaignRx, RxVal<bool> searchForPartyRequestOngoing,
                      RxVal<bool> publicPartyRequestOngoing, RxVal<bool> searchingForParty, RxVal<bool> publicPartyRx)
    : onInviteToPartyClicked(UIExts::uiClick(backing->inviteToParty)),
      onSearchForPartyClicked(UIExts::uiClick(backing->searchForPartyButton)),
      onPublicPartyClicked(UIExts::uiClick(backing->publicPartyButton)),
      backing(backing) {
    searchForPartyRequestOngoing.subscribe(tracker,
                                           [backing](bool on) { backing->searchForPartyRequestOngoing.apply(on); });
    publicPartyRequestOngoing.subscribe(tracker, [backing](bool on) { backing->publicPartyRequestOngoing.apply(on); });

    // The outer lambda captures by reference but is called only within this constructor; the click
    // callback that stays behind copies `this` and `which`.
    const auto tabClicks = [&](Handle<ScreenTab> tab, Tab which) {
        UIExts::uiClick(Handle<SceneComponent>(tab)).subscribe(tracker, [this, which](Unit) { setActiveTab(which); });
    };
    tabClicks(backing->globalChatTab, Tab::GlobalChat);
    tabClicks(backing->partyChatTab, Tab::PartyChat);
    tabClicks(backing->partySettingsTab, Tab::PartySettings);

    inCampaignRx.subscribe(tracker,
                           [backing](bool inCampaign) { backing->partyChatTab->node().setActive(!inCampaign); });
    // Every change of either flag picks the tab again, also one that leaves the party chat's flag as it was: a
    // campaign chosen outside a party leaves the party's settings for the global chat.
    RxValOps::zip(inPartyRx, inCampaignRx, [](bool inParty, bool inCampaign) {
        return std::pair{inParty, inCampaign};
    }).subscribe(tracker, [this, backing](const std::pair<bool, bool>& flags) {
        // A party inside a campaign counts as no party chat: flags (true, true) give false and
        // select the global tab.
        const bool partyChat = flags.first && !flags.second;
        backing->inParty.apply(partyChat);
        setActiveTab(partyChat ? Tab::PartyChat : Tab::GlobalChat);
    });

    ObservableOps::zip(Observable<bool>(searchingForParty),
                       FrameObservables::interval(backing->searchingForPartyTextSwitchDuration),
                       [](bool searching, const DateTime&) { return searching; })
        .subscribe(tracker, [this, backing](bool searching) {
            if (searching) {
                backing->searchingForParty(searchingCounter_);
                // The counter is not reset when a search ends, so the next search goes on from the
                // following text in the cycle.
                ++searchingCounter_;
            } else {
                backing->doNotSearchForParty();
            }
        });
    publicPartyRx.subscribe(tracker, [backing](bool on) { backing->publicPartyTick->setActive(on); });
}

// Used by the clicks and by the party flags alike. Party chat and party settings share one
// contents node, so only the tab states tell those two apart here.
void ChatPanel::Init::setActiveTab(Tab tab) {
    activeTab_ = tab;
    backing->globalChatContents->setActive(tab == Tab::GlobalChat);
    backing->partyTabContents->setActive(tab != Tab::GlobalChat);
    backing->globalChatTab->setState(tab == Tab::GlobalChat);
    backing->partyChatTab->setState(tab == Tab::PartyChat);
    backing->partySettingsTab->setState(tab == Tab::PartySettings);
}

} // namespace menus
