/*
 * Calls the setters of small menu widgets and checks the sprites, texts and active flags they
 * leave behind. Some widgets are opened from templates, others are put together on bare scene
 * nodes. A test calls a widget several times in a row, so what a call must keep or replace shows
 * against the call before, and the order of the calls matters.
 */
#include "menus/widgets/settings_controls.h"
#include "menus/widgets/small_widgets.h"
#include "platform/engine/text/rich_text.h"
#include "platform/engine/ui/graphics/image.h"
#include "support/menu_test.h"

namespace menus {
namespace {

class WidgetsTest : public testing::MenuTest {
protected:
    Handle<UserNameLevelAndIcon> player = open<UserNameLevelAndIcon>("templates/menus/widgets/name_level_icon");
    Handle<Sprite> icon = Resources::require<Sprite>("art/icons/ranks/gold");
};

TEST_F(WidgetsTest, TheRedDotShowsOneMarkOrNothing) {
    const auto dot = open<RedDotNotification>("templates/menus/shared/red_dot");
    dot->setState(RedDotNotification::State::ShowAP);
    EXPECT_TRUE(dot->node().activeSelf());
    EXPECT_TRUE(dot->ap->node().activeSelf());
    EXPECT_FALSE(dot->exclamationMark->node().activeSelf());
    // A bool works in place of a State: true shows the exclamation mark and must also take away
    // the mark set before.
    dot->setState(true);
    EXPECT_TRUE(dot->exclamationMark->node().activeSelf());
    EXPECT_FALSE(dot->ap->node().activeSelf());
    dot->setState(RedDotNotification::State::Hidden);
    EXPECT_FALSE(dot->node().activeSelf());
    EXPECT_TRUE(RedDotNotification::isExclamationMark(RedDotNotification::showExclamationMark(true)));
    EXPECT_EQ(RedDotNotification::showExclamationMark(false), RedDotNotification::State::Hidden);
}

TEST_F(WidgetsTest, PlainNamesKeepTheirTextAndTheTemplateKeepsItsTags) {
    player->set(icon, "Ann", 7, "1234");
    EXPECT_EQ(player->nickname->text(), "Ann<size=50%>#1234");
    EXPECT_EQ(player->level->text(), "LVL 7");
    // This overload has no level, so the label keeps LVL 7 from the call before. An empty number
    // still leaves the size tag and the # behind the name.
    player->set(icon, "Ann", "");
    EXPECT_EQ(player->nickname->text(), "Ann<size=50%>#");
    EXPECT_EQ(player->level->text(), "LVL 7");
    // A Level counts from zero and the label from one: Level{4} reads LVL 5, while the plain 7
    // above was shown unchanged.
    player->set(icon, "Bob", Level{4});
    EXPECT_EQ(player->nickname->text(), "Bob");
    EXPECT_EQ(player->level->text(), "LVL 5");
    EXPECT_EQ(player->image->sprite(), icon);
    // The calls so far all passed the same icon, so only a second sprite can show that the image
    // is replaced.
    const auto ice = Resources::require<Sprite>("art/icons/ranks/ice");
    player->set(ice, "Cy");
    EXPECT_EQ(player->image->sprite(), ice);
}

TEST_F(WidgetsTest, AToggleAnArrowAndStatesWithASpriteFollowTheirFlag) {
    const auto toggle = SceneNode::create("Toggle")->addComponent<SimpleToggleButton>();
    toggle->active = SceneNode::create("On");
    toggle->inactive = SceneNode::create("Off");
    for (const bool on : {true, false, true}) {
        toggle->setActive(on);
        EXPECT_EQ(toggle->active->activeSelf(), on);
        EXPECT_EQ(toggle->inactive->activeSelf(), !on);
    }

    const auto arrow = SceneNode::create("Arrow")->addComponent<PaginationArrow>();
    arrow->image = SceneNode::create("Image")->addComponent<Image>();
    arrow->active = icon;
    arrow->inactive = Resources::require<Sprite>("art/icons/ranks/ice");
    arrow->setState(true);
    EXPECT_EQ(arrow->image->sprite(), arrow->active);
    arrow->setState(false);
    EXPECT_EQ(arrow->image->sprite(), arrow->inactive);

    const auto shown = SceneNode::create("Shown");
    // The image still holds the ice sprite from the arrow's last state, so finding the icon there
    // proves that apply set it.
    const SceneNodeStatesWithSprite states{icon, {SceneNodeState{shown, false}}};
    states.apply(*arrow->image);
    EXPECT_EQ(arrow->image->sprite(), icon);
    EXPECT_FALSE(shown->activeSelf());
}

TEST_F(WidgetsTest, MarkupInANicknameShowsAsTyped) {
    for (const std::string name : {"<color=#ff0000>Eve", "<size=300%>Big</size>", "<b>x"}) {
        player->set(icon, name, 3, "42");
        // Only the name is made literal. The size tag behind it must stay working markup, or it
        // would be seen as text.
        EXPECT_EQ(player->nickname->text(), RichText::literal(name) + "<size=50%>#42") << name;
        RichText shown;
        shown.parse(player->nickname->text());
        std::string visible;
        for (const auto& styled : shown.chars) visible += static_cast<char>(styled.code);
        EXPECT_EQ(visible, name + "#42") << name;
        player->set(icon, name);
        shown.parse(player->nickname->text());
        // The names are plain ASCII, so one visible character stands for one byte.
        EXPECT_EQ(shown.chars.size(), name.size()) << name;
    }
}

TEST_F(WidgetsTest, ASettingsRowFollowsItsFlagFromInitialize) {
    const auto row = open<SettingsToggle>("templates/menus/settings/toggle");
    row->active.setValue(false);
    EXPECT_TRUE(row->node().activeSelf());
    // The flag is already false here, and initialize applies the current value at once instead of
    // waiting for the next change.
    row->initialize(tracker);
    EXPECT_FALSE(row->node().activeSelf());
    row->active.setValue(true);
    EXPECT_TRUE(row->node().activeSelf());
    // Disposing of the tracker ends the subscription, so the false that follows leaves the row
    // shown.
    tracker.Dispose();
    row->active.setValue(false);
    EXPECT_TRUE(row->node().activeSelf());
}

TEST_F(WidgetsTest, SignInShowsExactlyOneState) {
    const auto row = open<SettingsSignIn>("templates/menus/settings/sign_in");
    for (const bool connected : {true, false, true}) {
        row->setState(connected);
        EXPECT_EQ(row->connected->activeSelf(), connected);
        EXPECT_EQ(row->disconnected->activeSelf(), !connected);
    }
}

} // namespace
} // namespace menus
