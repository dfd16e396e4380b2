// The shop against the local server: gold too dear for a new account is stopped before anything is sent, and a
// booster bought through its click is still paid for and owned after a new login.
#include "menus/registration.h"
#include "menus/shop/shop_screen.h"
#include "online/progress/not_enough_resources.h"
#include "online/session/session_action.h"
#include "online/session/session_fixture.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "toolkit/components/pointer_forwarders.h"

namespace menus {
namespace {

// Wires a shop screen to a real logged-in session: a press goes through the gate to `handle`,
// which either records what is lacking or queues the purchase.
class ShopServerTest : public online::SessionFixture {
protected:
    ShopServerTest() { registerMenuTypes(); }

    void TearDown() override {
        // The screen was built on the session and the tracker, so it goes first; the login goes
        // before the session it came from, and the base fixture closes last.
        screen.reset();
        tracker.Dispose();
        s.reset();
        session.reset();
        SessionFixture::TearDown();
    }

    /// The menu's part: a purchase is checked against the balance, then queued and its goods credited.
    bool handle(const ScreenEventPtr& event) {
        // Events other than a purchase count as handled and change nothing.
        const auto* purchase = dynamic_cast<const ScreenEvents::PurchaseForHardCurrencyClick*>(event.get());
        if (!purchase) return true;
        // Checked before anything is queued, so a purchase the balance cannot cover never reaches
        // the session.
        const auto lacking =
            NotEnoughResources::checkHardCurrency(*s->gameState(), UnlockCostHard{purchase->action->item.hardCurrency});
        if (lacking) {
            notEnough.push_back(lacking.get());
            return true;
        }
        // The lambda below copies this shared pointer, so the action does not depend on the event
        // staying alive.
        const auto action = purchase->action;
        s->queueAction(std::const_pointer_cast<SessionAction::PurchaseForHardCurrency>(action));
        s->editState([action](GameState& state) { state.claimReward(action->rewards()); });
        return true;
    }

    void press(Handle<SceneNode> node) {
        // The gate reads this number through its lambda, so each press falls in a frame of its
        // own.
        ++frame;
        PointerEventData click;
        // Calls the click handler directly, without a pointer position or hit test.
        node->getComponent<UIClickForwarder>()->handlePointerClick(click);
    }

    std::unique_ptr<Session> session = makeSession();
    LoggedInSessionPtr s = loggedIn(*session);
    int frame = 1;
    std::vector<NotEnoughResources> notEnough;
    ScreenEventGate gate{[this](const ScreenEventPtr& event) { return handle(event); }, AtLeastOne(),
                         RxVal<bool>::constant(false), [this] { return frame; }};
    DisposableTracker tracker;
    std::unique_ptr<ShopScreen::Init> screen;
};

TEST_F(ShopServerTest, ABoosterIsPaidForInGemsAndGoldTooDearSendsNothing) {
    const auto backing =
        instantiate(Resources::require<SceneNode>("templates/menus/shop/shop_screen"))->getComponent<ShopScreen>();
    screen = std::make_unique<ShopScreen::Init>(backing, tracker, gate.stream(), *s, *GameConfigAsset::instance());
    const auto& items = s->serverGameConfig().hardCurrencyShopItems;
    ASSERT_FALSE(items.gold.empty());
    ASSERT_FALSE(items.doublers.empty());
    const auto& gold = *items.gold.begin();
    const auto& booster = *items.doublers.begin();
    const auto& user = *s->gameState()->user();
    // Copied as plain numbers, because `user` refers to live state that the purchase changes.
    const std::int32_t gems = user.hardCurrency, doublers = user.doublers, coins = user.softCurrency;
    // The two balance checks are preconditions: without them the presses below would not take the
    // refused path and the paid one.
    ASSERT_LT(gems, static_cast<std::int32_t>(gold.hardCurrency)) << "a new account cannot buy gold";
    ASSERT_GE(gems, static_cast<std::int32_t>(booster.hardCurrency)) << "but can buy a booster";
    // Section 1 holds the gold and section 4 the boosters, one entry for each item on the server's
    // list.
    ASSERT_EQ(screen->entries(1).size(), items.gold.size());
    ASSERT_EQ(screen->entries(4).size(), items.doublers.size());

    press(Handle<SceneNode>(&screen->entries(1).front()->node()));
    drain(*s);
    ASSERT_EQ(notEnough.size(), 1u);
    EXPECT_EQ(notEnough[0].kind, NotEnoughResources::Kind::HardCurrency);
    EXPECT_EQ(notEnough[0].needed, gold.hardCurrency);
    EXPECT_EQ(s->gameState()->user()->softCurrency, coins);

    press(Handle<SceneNode>(&screen->entries(4).front()->node()));
    drain(*s);
    // Still the one refusal from the gold, so the booster passed the balance check.
    EXPECT_EQ(notEnough.size(), 1u);
    const std::int32_t left = gems - static_cast<std::int32_t>(booster.hardCurrency);
    EXPECT_EQ(s->gameState()->user()->hardCurrency, left);

    // A second session logs in and reads its own state, so the values below come from what the
    // server kept and not from the local credit in `handle`.
    const auto again = makeSession();
    const auto reread = loggedIn(*again);
    EXPECT_EQ(reread->gameState()->user()->hardCurrency, left);
    EXPECT_EQ(reread->gameState()->user()->doublers, doublers + static_cast<std::int32_t>(booster.amount));
}

} // namespace
} // namespace menus
