#include "menus/bars/sidebar.h"

#include "../support/menu_test.h"

namespace menus {
namespace {

class SidebarTest : public testing::MenuTest {
protected:
    std::unique_ptr<Sidebar::Init> make(std::uint32_t keysToSpin) {
        return std::make_unique<Sidebar::Init>(bar, tracker, screen, events,
                                               SidebarSession{keys, adSpin, freeOffers, keysToSpin});
    }

    static bool selected(const Handle<SidebarTab>& tab) { return tab->node().find("Selected")->activeSelf(); }

    Handle<Sidebar> bar = open<Sidebar>("templates/menus/bars/sidebar");
    RxRef<GameScreenType> screen{GameScreenType::Main};
    RxRef<ChestKeys> keys{ChestKeys{0}};
    RxRef<bool> adSpin{false}, freeOffers{false};
};

TEST_F(SidebarTest, EachTabPushesItsEvent) {
    const auto init = make(10);
    using Type = ScreenEvents::SimpleButton::Type;
    const std::vector<std::pair<Handle<SidebarTab>, Type>> table{{bar->battle, Type::Battle},
                                                                 {bar->specialOffer, Type::Shop},
                                                                 {bar->armory, Type::Armory},
                                                                 {bar->chests, Type::WheelOfFortune},
                                                                 {bar->social, Type::Social}};
    for (const auto& [tab, type] : table) {
        handled.clear();
        nextFrame();
        click(Handle<SceneNode>(&tab->node()));
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_EQ(dynamic_cast<const ScreenEvents::SimpleButton&>(*handled[0]).type, type);
    }
}

TEST_F(SidebarTest, OnlyTheActiveScreensTabIsSelectedAndOtherScreensHideTheBar) {
    const auto init = make(10);
    EXPECT_TRUE(selected(bar->battle));
    screen.setValue(GameScreenType::Settings);
    EXPECT_FALSE(bar->node().activeSelf());
    EXPECT_FALSE(selected(bar->battle));
    screen.setValue(GameScreenType::Shop);
    EXPECT_TRUE(bar->node().activeSelf());
    EXPECT_TRUE(selected(bar->specialOffer));
    for (const auto& tab : {bar->battle, bar->armory, bar->chests, bar->social}) EXPECT_FALSE(selected(tab));
}

TEST_F(SidebarTest, SpinsAndTheKeysBar) {
    struct Case {
        std::uint32_t keysToSpin, keys;
        bool adSpin;
        float fill;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{{10, 0, true, 0, "Free"},
                                           {10, 0, false, 0, ""},
                                           {10, 20, false, 0, "2"},
                                           {10, 25, true, 0.5f, "2"},
                                           {4, 3, false, 0.75f, ""},
                                           // The server's 0 counts no spins and an empty bar, never a division.
                                           {0, 7, false, 0, ""},
                                           {0, 7, true, 0, "Free"}}) {
        DisposableTracker own;
        keys.setValue(ChestKeys{c.keys});
        adSpin.setValue(c.adSpin);
        const Sidebar::Init init(bar, own, screen, events, SidebarSession{keys, adSpin, freeOffers, c.keysToSpin});
        EXPECT_FLOAT_EQ(bar->barChests->fill(), c.fill) << c.keys << "/" << c.keysToSpin;
        EXPECT_EQ(bar->spinsCountText->text(), c.text) << c.keys << "/" << c.keysToSpin;
        EXPECT_EQ(bar->buttonChestsNotification->exclamationMark->node().activeSelf(), !c.text.empty());
        own.Dispose();
    }
}

TEST_F(SidebarTest, TheShopDotFollowsFreeOffers) {
    const auto init = make(10);
    EXPECT_FALSE(bar->shopNotification->exclamationMark->node().activeSelf());
    freeOffers.setValue(true);
    EXPECT_TRUE(bar->shopNotification->exclamationMark->node().activeSelf());
}

} // namespace
} // namespace menus
