// The shop in a real window at the frame rate of a loaded machine: a pack pressed at once where a press reaches it,
// right after its tab, is the pack bought.
//     xvfb-run -s "-screen 0 1280x720x24" build/dev/bin/flow_tests --gtest_filter='ShopWindow*'
// WINDOW_TEST_SIZE=WxH (with a display of that size) plays it at another size.

#include <cstdio>
#include <thread>

#include "core/json/json.h"
#include "flow/window/menu_window_fixture.h"
#include "menus/bars/sidebar.h"
#include "menus/shop/shop_screen.h"
#include "menus/skills/unlock_popup.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "server/content/game_content.h"
#include "server/local_server.h"

namespace flow::testing {
namespace {

/// A frame as long as on the machine where a pack was bought for another: 8 to 20 were drawn a second.
constexpr auto loadedFrame = std::chrono::milliseconds(110);

class ShopWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        if (IsSkipped()) return;
        shotPrefix = "shop-";
        passMenuHighlights();
        slowing = FrameLoop::hooks(Phase::Present).add([this] {
            if (slow) std::this_thread::sleep_for(loadedFrame);
        });
    }
    void TearDown() override {
        FrameLoop::hooks(Phase::Present).remove(slowing);
        MenuWindowTest::TearDown();
    }

    static std::shared_ptr<menus::ShopScreen::Init> shop() { return controller().screens->shopScreen(); }
    static Handle<SceneNode> shopTab() {
        const auto sidebar = findObjectOfType<menus::Sidebar>();
        return sidebar ? sidebar->node().find("Tabs/Shop") : Handle<SceneNode>();
    }

    /// Where a press reaches the control now, as the test channel lists it; none where no press reaches it.
    static Option<std::pair<int, int>> pressPoint(Handle<SceneNode> control) {
        for (const auto& shown : kestrum::shownControls())
            if (shown.node == control) return some(std::pair{shown.pressX, shown.pressY});
        return None;
    }

    bool slow = false;
    ListenerId slowing = 0;
};

TEST_F(ShopWindowTest, APackPressedAtOnceAfterItsTabIsThePackBought) {
    // Gems for the ten vials and for the twenty t-shirts below them, as a new player has after the tutorials.
    editAccount([](server::PlayerState& state) { state.hardCurrency = 35; });
    const server::PlayerState before = storedAccount();
    // The groups: gems, gold, vials, t-shirts, boosters.
    const auto tenVials = [] { return nodeOf(shop()->entries(2).at(0)); };
    const auto vials = [] { return shop()->backing->scrollWithTabs; };
    bool tabPressed = false, glideSeen = false;
    std::string bought;
    run(
        {
            click("the side bar's shop tab", shopTab, [] { return showing(GameScreenType::Main); }),
            click(
                "the gems' tab", [] { return nodeOf(shop()->backing->tabGems); },
                [] { return showing(GameScreenType::Shop); }),
            // The vials' tab, then at once the ten vials, in the first frame that a press reaches them after the tab's
            // press was taken: the list glides a frame further between the frame seen and the one a press is tested in.
            waitFor("the vials' tab, then at once the ten vials",
                    [&] {
                        if (!tabPressed) {
                            if (!showing(GameScreenType::Shop)) return false;
                            slow = true;
                            menus::testing::clickAt(nodeOf(shop()->backing->tabResearchTokens));
                            tabPressed = true;
                            return false;
                        }
                        glideSeen = glideSeen || vials()->gliding();
                        if (!glideSeen) return false;
                        const auto at = pressPoint(tenVials());
                        if (!at) return false;
                        std::printf("press the ten vials at %d,%d in frame %d\n", at.get().first, at.get().second,
                                    Time::frameCount());
                        menus::testing::xdotool(
                            format("search --name '^Stravelle$' mousemove --window %1 {0} {1} click 1", at.get().first,
                                   at.get().second));
                        return true;
                    }),
            {"the buy popup of the pack pressed",
             [] {
                 const auto popup = controller().screens->backing->unlockPopup();
                 return popup && popup->node().activeInHierarchy() && controller().maybeActivePopup().isSome();
             },
             [&] {
                 slow = false;
                 bought = controller().screens->backing->unlockPopup()->spritePanelLabel->text();
                 EXPECT_EQ(bought, "10 vials") << "the popup offers another pack than the one pressed";
             }},
            click(
                "its purchase for gems", [] { return controller().screens->backing->unlockPopup()->buttonHard; },
                [] { return controller().maybeActivePopup().isSome(); }),
            waitFor("the purchase, stored", [&] { return storedAccount().hardCurrency != before.hardCurrency; }),
        },
        std::chrono::seconds(60));
    const server::PlayerState after = storedAccount();
    EXPECT_EQ(before.hardCurrency - after.hardCurrency, 25);
    EXPECT_EQ(after.researchTokens - before.researchTokens, 10);
    EXPECT_EQ(after.skinTokens, before.skinTokens);
}

// Offers of weapons that every player owns, as the offers' pool once drew them: the shop would hide them and show
// two of its four slots, so the next login draws those slots again, and the shop shows all four.
TEST_F(ShopWindowTest, OffersOfWeaponsThePlayerOwnsGiveTheirSlotsToOthersAtTheNextLogin) {
    const auto content =
        server::GameContent::load(server::defaultContentDir(), server::defaultContentDir().parent_path());
    const auto guidOf = [&](std::string_view name) {
        for (const auto& [guid, upgradable] : content->upgradables)
            if (upgradable.name == name) return guid;
        throw std::runtime_error(format("no {0}", name));
    };
    const std::vector<std::string> owned{guidOf("weapons/rocket_launcher"), guidOf("weapons/frost_gun")};
    editAccount([&](server::PlayerState& state) {
        state.shopOffers = {
            JsonObject{{"type", "weapon"}, {"weapon", owned[0]}, {"cost", 350}, {"discount", 12}},
            JsonObject{{"type", "research-tokens"}, {"tokens", 20}, {"cost", 40}, {"discount", 0}},
            JsonObject{{"type", "weapon"}, {"weapon", owned[1]}, {"cost", 500}, {"discount", 16}},
            JsonObject{{"type", "skin-tokens"}, {"tokens", 30}, {"cost", 45}, {"discount", 25}},
        };
    });
    std::size_t shown = 0;
    run({
        click("the side bar's shop tab", shopTab, [] { return showing(GameScreenType::Main); }),
        waitFor("the shop's offers",
                [&] {
                    if (!showing(GameScreenType::Shop)) return false;
                    for (const auto& item : shop()->offersPanel().items()) shown += clickable(nodeOf(item->backing));
                    return true;
                }),
    });
    EXPECT_EQ(shown, 4u);
    for (const JsonNode& offer : storedAccount().shopOffers) {
        const std::string text = Json::Serialize(offer);
        for (const std::string& weapon : owned) EXPECT_EQ(text.find(weapon), std::string::npos) << text;
    }
}

// The special offer's bundle is sold for money, which the game takes none of: its button says so when pressed, where
// it did nothing.
TEST_F(ShopWindowTest, TheSpecialOffersButtonSaysTheBundleIsNotForSale) {
    const auto buyButton = [] { return shop()->backing->specialOffer->buyButton; };
    std::string message, notForSale;
    run({
        click("the side bar's shop tab", shopTab, [] { return showing(GameScreenType::Main); }),
        click("the special offer's button", buyButton, [] { return showing(GameScreenType::Shop); }),
        waitFor("a message popup",
                [&] {
                    message = messageShown();
                    notForSale = shop()->backing->specialOffer->notForSaleText;
                    return !message.empty();
                }),
    });
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message, notForSale);
}

} // namespace
} // namespace flow::testing
