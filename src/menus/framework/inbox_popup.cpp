/*
 * Shows the inbox messages of the game state as a live list with claim buttons. The constructor
 * maps the game state to a list of messages, and that list drives the pooled message views, the
 * claim-all button, the empty line and the panel's height. Clicks only push events; messages leave
 * the list when the game state changes. The view pool stays with the component, while the
 * subscriptions belong to one showing and end in `close`.
 */
#include "menus/framework/inbox_popup.h"

#include "menus/framework/screen_events.h"
#include "online/records/state/game_state.h"
#include "platform/engine/ui/layout/layout_group.h"
#include "reactive/streams/observable_ops.h"
#include "toolkit/nodes/kestrum_bind.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

void InboxMessageView::setup(const InboxMessage& message, std::uint32_t keysToSpin, DateTime now) {
    if (const auto* unclaimed =
            dynamic_cast<const InboxMessagePayload::UnclaimedDailyQuestReward*>(message.payload.get())) {
        // Whole spins only: a reward of 25 keys at 10 a spin gives 2. A price of zero gives 0
        // spins instead of a division by zero.
        const std::uint32_t spins = keysToSpin == 0 ? 0 : unclaimed->reward / keysToSpin;
        rewardNumber->setText(toText(spins) + (spins < 2 ? " spin" : " spins"));
        description->setText("Unclaimed mission reward");
    }
    time->setText(message.createdOn.asTimeAgoString(now));
}

void InboxPopup::awake() {
    messageTemplate->node().setActive(false);
    // Read before `fitList` changes the panel, as this height is the upper limit for every later
    // fit.
    fullHeight_ = RectTransform::of(*messagesPanel)->sizeDelta().y;
}

void InboxPopup::fitList(std::size_t rows) {
    // Without rows the height stays as it is; `rows - 1` below would wrap around, being unsigned.
    if (rows == 0) return;
    const auto& content = messageTemplate->node().parent();
    const auto column = content->getComponent<VerticalLayout>();
    const float rowHeight = RectTransform::of(messageTemplate->node())->sizeDelta().y;
    const float spacing = column ? column->spacing : 0;
    const float padding = column ? column->padding.top + column->padding.bottom : 0;
    // Worked out from the template's row height, so no layout pass is needed first. Three rows of
    // 100 with spacing 10 and padding 20 give 20 + 300 + 20 = 340, cut to the full height if that
    // is less.
    const float height = padding + static_cast<float>(rows) * rowHeight + static_cast<float>(rows - 1) * spacing;
    auto* list = RectTransform::of(*messagesPanel);
    list->setSizeDelta({list->sizeDelta().x, std::min(height, fullHeight_)});
    Layout::markForRebuild(*list);
}

// Makes the pool on first use and keeps it, so a popup opened again uses the same pool. New views
// are cloned beside the template, in the same column.
const SceneNodePoolPtr<Handle<InboxMessageView>>& InboxPopup::pool() {
    if (!pool_) {
        using Pool = SceneNodePool<Handle<InboxMessageView>>;
        const auto original = messageTemplate;
        pool_ = Pool::a(Pool::Init::noReparenting("InboxPopup", [original] {
            return ComponentExts::clone(original, {.parent = original->node().parent()});
        }));
    }
    return pool_;
}

InboxPopup::Init::Init(Handle<InboxPopup> backing, EventStream events, const LoggedInSession& session)
    : Init(backing, std::move(events), session.gameStateRx(), session.serverGameConfig().chests.keysToSpin.keys) {}

InboxPopup::Init::Init(Handle<InboxPopup> backing, EventStream events, GameStateRx gameStateRx,
                       std::uint32_t keysToSpin)
    : backing(backing), events_(std::move(events)) {
    backing->node().setActive(true);
    ObservableOps::join(UIExts::uiClick(backing->closeButton), UIExts::uiClick(backing->overlay))
        .subscribe(tracker_, [events = events_](Unit) { events.push(ScreenEvents::Back::instance); });

    // Copies the messages out of the state, so a list once read does not change with it.
    const auto list = gameStateRx.map([](const std::shared_ptr<GameState>& state) {
        const auto& messages = state->inboxMessages().list();
        return std::vector<InboxMessage>(messages.begin(), messages.end());
    });
    KestrumBind::bindEnumerable(
        backing->pool(), static_cast<const Observable<std::vector<InboxMessage>>&>(list), tracker_,
        [events = events_, keysToSpin](Handle<InboxMessageView> view, const InboxMessage& message) -> DisposablePtr {
            view->setup(message, keysToSpin);
            // The subscription is returned to the binding, which ties it to the view's message;
            // the no-op tracker keeps it from also being held for the whole showing.
            return UIExts::uiClick(view->claimButton())
                .subscribe(NoOpDisposableTracker::instance(), [events, message](Unit) {
                    events.push(makeEvent<ScreenEvents::ClaimInboxMessages>(std::vector<InboxMessage>{message}));
                });
        });
    UIExts::uiClick(backing->buttonClaimAll).subscribe(tracker_, [events = events_, list](Unit) {
        // Read at the click, so it claims the messages present then and not those from when the
        // popup opened.
        const auto messages = list.value();
        if (!messages.empty()) events.push(makeEvent<ScreenEvents::ClaimInboxMessages>(messages));
    });
    list.subscribe(tracker_, [backing](const std::vector<InboxMessage>& messages) {
        backing->textEmpty->setActive(messages.empty());
        backing->buttonClaimAll->setActive(!messages.empty());
        backing->messagesPanel->setActive(!messages.empty());
        backing->fitList(messages.size());
    });
}

// Ends the subscriptions before hiding, so later changes of the game state no longer reach the
// hidden popup.
void InboxPopup::Init::close() {
    tracker_.Dispose();
    backing->node().setActive(false);
}

} // namespace menus
