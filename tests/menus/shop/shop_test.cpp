/*
 * Drives the shop screen, built from its template over a sample session, through clicks, tab
 * subjects and simulated frames, and checks what the scene nodes then show. The fixture holds the
 * scene, its backing component, the session and the tracker; make() builds the Init over them and
 * steps once before a test reads anything. Events the screen pushes land in the harness's handled
 * list, where tests cast them to their concrete type. Scrolling tests push a subject such as
 * toGold, let frames pass, and compare the content's position or a tab's Selected node. The shine
 * test needs no screen and checks plain arithmetic.
 */
#include "../support/menu_test.h"
#include "menus/shop/preview_samples.h"
#include "menus/shop/shop_screen.h"
#include "online/session/session_action.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "platform/engine/window/screen.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/database/kestrum_db.h"

namespace menus {
namespace {

// The result is null when the event is of another type, so callers assert on it before reading
// fields. It is a borrowed pointer, valid as long as some owner, here the handled list, keeps the
// event.
template <class Event>
const Event* as(const ScreenEventPtr& event) {
    return dynamic_cast<const Event*>(event.get());
}

class ShopTest : public testing::MenuTest {
protected:
    // The members below are initialised before this body runs, so code that needs the database set
    // up by this call belongs in make() or in a test, not in a member initialiser.
    ShopTest() { game::KestrumDB::Init(); }

    // Tests hold the result in a local, so the screen is destroyed before the fixture members it
    // was built over.
    std::unique_ptr<ShopScreen::Init> make() {
        auto screen =
            std::make_unique<ShopScreen::Init>(backing, tracker, events, session, *GameConfigAsset::instance());
        step();
        return screen;
    }

    // Declared before backing, which is looked up on it. A test that wants a fresh scene has to
    // replace both, in the same order.
    Handle<SceneNode> root = instantiate(Resources::require<SceneNode>("templates/menus/shop/shop_screen"));
    Handle<ShopScreen> backing = root->getComponent<ShopScreen>();
    ShopSession session = ShopSamples::session("");
    DisposableTracker tracker;
};

TEST_F(ShopTest, BuildsEveryGroupWithItsEntriesAndAnEmptyGemsGroup) {
    // Two icons serve three gold entries: index 1 takes the second icon directly, and index 2,
    // past the end, takes that one again. They are set before make() builds the entries.
    backing->goldIcons = {GameConfigAsset::instance()->softCurrencyIcon, GameConfigAsset::instance()->hardCurrencyIcon};
    const auto screen = make();
    // An assertion rather than an expectation, because the loops below index groups up to 4 and
    // would read past the end of a shorter list.
    ASSERT_EQ(screen->groups().size(), 5u);
    const std::vector<std::string> titles{"Gems", "Gold", "Vials", "T-Shirts", "Boosters"};
    for (std::size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(screen->groups()[i]->title()->text(), titles[i]);
    EXPECT_TRUE(screen->entries(0).empty());
    // With no gem pack to sell, the gems' group says where gems come from, and only that group.
    ASSERT_TRUE(screen->groups()[0]->empty());
    EXPECT_TRUE(screen->groups()[0]->empty()->node().activeInHierarchy());
    EXPECT_THAT(screen->groups()[0]->empty()->text(), ::testing::HasSubstr("level rewards"));
    for (std::size_t i = 1; i < titles.size(); ++i) EXPECT_FALSE(screen->groups()[i]->empty()->node().activeSelf());

    const auto gold = screen->entries(1);
    ASSERT_EQ(gold.size(), 3u);
    EXPECT_EQ(gold[0]->label()->text(), "500 gold");
    EXPECT_EQ(gold[0]->price()->text(), "10");
    EXPECT_TRUE(gold[0]->gemIcon()->activeSelf());
    // The amount is already part of the gold label, as in "500 gold", so the separate count text
    // stays hidden.
    for (const auto& entry : gold) EXPECT_FALSE(entry->countText()->node().activeSelf());
    EXPECT_FALSE(gold[0]->badge()->node().activeSelf());
    EXPECT_TRUE(gold[2]->badge()->node().activeSelf());
    EXPECT_EQ(gold[2]->badge()->text->text(), "BEST");
    // Past the end of the icons, the last one.
    EXPECT_EQ(gold[1]->icon()->sprite(), GameConfigAsset::instance()->hardCurrencyIcon);
    EXPECT_EQ(gold[2]->icon()->sprite(), GameConfigAsset::instance()->hardCurrencyIcon);
    // The label's noun follows the amount: 10 gives "vials", while 1 gives "booster", although
    // that group's title is "Boosters".
    EXPECT_EQ(screen->entries(2)[0]->label()->text(), "10 vials");
    EXPECT_EQ(screen->entries(4)[0]->label()->text(), "1 booster");
}

// Opened at the top, the list shows the special offer and the whole first row of daily offers, prices included, with
// the thumb that tells that more lies below.
TEST_F(ShopTest, TheFirstRowOfDailyOffersShowsWholeWithTheCueToScroll) {
    // Corner 0 is the bottom left and corner 2 the top right, with y growing upwards, so "not
    // below the list's edge" reads as greater or equal.
    const auto bottomOf = [](const SceneNode& node) { return node.getComponent<RectTransform>()->worldCorners()[0].y; };
    const auto topOf = [](const SceneNode& node) { return node.getComponent<RectTransform>()->worldCorners()[2].y; };
    // Held to keep the screen alive; the checks read the scene nodes.
    const auto shown = make();
    const auto list = root->find("Body/List");
    for (const auto& size : {Vector2(1920, 1080), Vector2(1280, 720), Vector2(2340, 1080), Vector2(1024, 768)}) {
        SCOPED_TRACE(size.x);
        // The same screen is resized in place, so its layout has to adapt in the frames that
        // follow and not just at construction.
        Screen::setWindowSize(static_cast<int>(size.x), static_cast<int>(size.y));
        step(2);
        ASSERT_TRUE(root->find("Body/List/Content/SpecialOffer")->activeInHierarchy());
        const auto row = root->find("Body/List/Content/Offers/Row");
        const float firstTop = topOf(*row->find("Slot1"));
        int whole = 0;
        for (const auto* slot : row->childPointers()) {
            // Picks the slots on Slot1's line, with a tolerance of 1 for rounding: with its top at
            // 400, a slot at 400.5 is checked and one at 250 is skipped, as lower lines may be
            // cut.
            if (!slot->activeSelf() || std::abs(topOf(*slot) - firstTop) > 1) continue;
            EXPECT_GE(bottomOf(*slot->find("Prices")), bottomOf(*list)) << slot->name();
            EXPECT_GE(bottomOf(*slot), bottomOf(*list)) << slot->name();
            ++whole;
        }
        // Counts the slots that were compared, so a row whose slots were all skipped cannot pass
        // unnoticed.
        EXPECT_GE(whole, 3);
        EXPECT_TRUE(root->find("Body/List/Thumb")->activeSelf());
    }
}

TEST_F(ShopTest, AnEntryClickPushesItsPurchaseAndBackReportsBattle) {
    const auto screen = make();
    // Index 3 is the T-Shirts group, whose purchases carry the kind SkinTokens.
    click(Handle<SceneNode>(&screen->entries(3)[1]->node()));
    ASSERT_EQ(handled.size(), 1u);
    const auto* purchase = as<ScreenEvents::PurchaseForHardCurrencyClick>(handled[0]);
    ASSERT_NE(purchase, nullptr);
    EXPECT_EQ(purchase->action->kind, PurchaseForHardCurrencyKind::SkinTokens);
    EXPECT_EQ(purchase->action->item.amount, 20u);
    EXPECT_EQ(purchase->action->item.hardCurrency, 22u);

    // The back press gets a frame of its own, since the gate for events works by frame.
    nextFrame();
    EXPECT_TRUE(screen->handleBack());
    ASSERT_EQ(handled.size(), 2u);
    const auto* back = as<ScreenEvents::SimpleButton>(handled[1]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->type, ScreenEvents::SimpleButton::Type::Battle);
}

TEST_F(ShopTest, ScrollToPushesItsSubjectOnTheNextFrame) {
    const auto screen = make();
    int pushed = 0;
    screen->toGold.subscribe(tracker, [&](Unit) { ++pushed; });
    // scrollTo returns the screen itself for chaining, and the count of 0 below shows that it has
    // only scheduled the push.
    EXPECT_EQ(&screen->scrollTo(screen->toGold), screen.get());
    EXPECT_EQ(pushed, 0);
    step();
    EXPECT_EQ(pushed, 1);
    // The push merely starts the glide; these frames let it finish before the tabs are read.
    step(30);
    // The gold tab lights up once its section reached the top.
    EXPECT_TRUE(root->find("Body/Tabs/Gold/Selected")->activeSelf());
    EXPECT_FALSE(root->find("Body/Tabs/Offers/Selected")->activeSelf());

    // Each subject takes the list to its own tab.
    for (const auto& [subject, tab] : {std::pair{screen->toResearchTokens, "Vials"},
                                       {screen->toSkinTokens, "Shirts"},
                                       {screen->toDoublers, "Boosters"},
                                       {screen->toOffers, "Offers"}}) {
        // Forty frames cover the one in which the subject is pushed and then the glide, the last
        // of which runs from Boosters back up to Offers.
        screen->scrollTo(subject);
        step(40);
        EXPECT_TRUE(root->find(format("Body/Tabs/{0}/Selected", tab))->activeSelf()) << tab;
    }
}

TEST_F(ShopTest, TheOffersTabGoesToTheSpecialOfferOnlyWhileOneIsShown) {
    const auto content = backing->scrollWithTabs->scrollRect->content;
    // Goes to the gold first, so that the list is away from the offers and the position returned
    // comes from the glide to them.
    const auto glideToOffers = [&](const ShopScreen::Init& screen) {
        screen.toGold.push();
        step(30);
        screen.toOffers.push();
        step(30);
        return content->localPosition().y;
    };
    {
        // This screen is destroyed at the end of the block, before the root, backing and session
        // it was built over are replaced.
        const auto screen = make();
        // Sections lie at negative y below the content's top: one at -300 reaches the top of the
        // view when the content stands at 300.
        EXPECT_FLOAT_EQ(glideToOffers(*screen), -backing->specialOffer->transform().localPosition().y);
    }
    root = instantiate(Resources::require<SceneNode>("templates/menus/shop/shop_screen"));
    backing = root->getComponent<ShopScreen>();
    session = ShopSamples::session("none");
    const auto screen = make();
    EXPECT_FALSE(backing->specialOffer->node().activeSelf());
    EXPECT_FLOAT_EQ(glideToOffers(*screen), -backing->offers->transform().localPosition().y);
}

TEST_F(ShopTest, LeavingStopsAGlideWhereItIs) {
    const auto screen = make();
    screen->onEnter();
    const auto content = backing->scrollWithTabs->scrollRect->content;
    screen->toDoublers.push();
    // Three frames leave the glide under way when the screen is left.
    step(3);
    screen->onLeave();
    const float stoppedAt = content->localPosition().y;
    step(30);
    EXPECT_FLOAT_EQ(content->localPosition().y, stoppedAt);
    // These two bounds prove that the list was stopped between its start and the last group;
    // without them a glide that never began or had already ended would pass.
    EXPECT_GT(stoppedAt, 0.f);
    EXPECT_LT(stoppedAt, -screen->groups().back()->transform().localPosition().y);
}

// A press is tested against the frame being made, one later than the frame seen: a gliding list would have it land on
// another pack than the one pressed, so none takes a press until the frame seen showed it where it is.
TEST_F(ShopTest, APackTakesAPressOnlyOnceATabsGlideHasBeenShownAtRest) {
    const auto screen = make();
    const Handle<SceneNode> pack(&screen->entries(1).at(0)->node());
    const auto reached = [&] {
        return std::ranges::any_of(kestrum::shownControls(), [&](const auto& shown) { return shown.node == pack; });
    };
    const auto view = backing->scrollWithTabs;
    screen->toGold.push();
    step(30);
    ASSERT_TRUE(reached()) << "the gold's first pack, at the top";
    screen->toGems.push();
    step();
    EXPECT_TRUE(view->gliding());
    EXPECT_FALSE(reached()) << "while the list glides";
    int frames = 0;
    // The cap of 100 frames turns a glide that never ends into a failed assertion below instead of
    // an endless loop.
    while (view->gliding() && frames++ < 100) {
        EXPECT_FALSE(reached());
        step();
    }
    ASSERT_FALSE(view->gliding());
    // If the glide ends in frame n, the pack is out of reach in n and n + 1 and takes presses from
    // n + 2.
    EXPECT_FALSE(reached()) << "in the frame whose glide ended";
    step();
    EXPECT_FALSE(reached()) << "in the frame after, against the frame that ended it, not yet seen";
    step();
    EXPECT_TRUE(reached()) << "once the list has been shown at rest";
    // Its own tab again: nothing moves, and the packs take presses on.
    screen->toGems.push();
    step();
    EXPECT_FALSE(view->gliding());
    EXPECT_TRUE(reached());
}

TEST_F(ShopTest, ShineSweepsForItsPeriodThenRests) {
    struct Case {
        float t, expected;
    };
    // With both durations 1 a cycle lasts 2: at 1.5 the shine rests at its end value 1, and 2.25
    // wraps round to 0.25.
    for (const auto& [t, expected] : std::vector<Case>{{0, 0}, {0.5f, 0.5f}, {1, 1}, {1.5f, 1}, {2.25f, 0.25f}}) {
        EXPECT_FLOAT_EQ(ShinyButton::calcValue(t, 1, 1), expected) << t;
    }
    // A cycle of length 0 has no position to compute, and the result is the end value 1.
    EXPECT_FLOAT_EQ(ShinyButton::calcValue(5, 0, 0), 1);
}

} // namespace
} // namespace menus
