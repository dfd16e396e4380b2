/*
 * Runs the settings screen and the feedback popup from their real templates and checks what comes
 * out: widget texts and visibility, stored settings, window state, and the events gathered in
 * `handled`. The screen tests build through one helper that hands the screen the fixture's own
 * settings object, so a test can change a setting and read a widget, or move a widget and read the
 * setting. Whatever should count as a starting value is set before that helper runs. The popup
 * tests use only the fixture's events and tracker. Where two clicks should each push an event, a
 * new frame is started between them.
 */
#include "../support/menu_test.h"
#include "../support/real_click.h"
#include "menus/settings/feedback_popup.h"
#include "menus/settings/settings_screen.h"
#include "platform/engine/input/input.h"
#include "platform/engine/system/application.h"
#include "platform/engine/window/screen.h"
#include "progression/data/assets/game_config_asset.h"

namespace menus {
namespace {

using ::testing::ElementsAre;

// Holds what a screen needs to be built and outlives it: each test keeps the built screen in a
// local, which is destroyed before the fixture's members are.
class SettingsTest : public testing::MenuTest {
protected:
    // Default member initialisers run before this body, so `config` has already been fetched when
    // the database is initialised.
    SettingsTest() { KestrumDB::Init(); }

    // Each call opens a new instance and points `backing` at it, so handles taken from an earlier
    // `backing` belong to the earlier screen. The session carries the chat address that the link
    // test expects from the discord button.
    std::unique_ptr<SettingsScreen::Init> openScreen(SettingsScreen::Init::Build build) {
        backing = open<SettingsScreen>("templates/menus/settings/screen");
        return std::make_unique<SettingsScreen::Init>(
            backing, tracker, settings, *config,
            SettingsSession{true, "https://stravelle.example/chat", UnlockCostHard{50}, signedIn}, events, build);
    }

    // The tests both write here to see a widget follow and read here after moving a slider.
    game::GameSettings settings;
    Handle<game::GameConfigAsset> config = game::GameConfigAsset::instance();
    RxRef<bool> signedIn{false};
    Handle<SettingsScreen> backing;
    // Declared after the settings, `signedIn` and `backing`, so it is destroyed before them.
    DisposableTracker tracker;
};

const SettingsScreen::Init::Build desktop{
    .isMobile = false, .isStandalone = true, .isGooglePlay = false, .version = "1.2.3"};
const SettingsScreen::Init::Build phone{
    .isMobile = true, .isStandalone = false, .isGooglePlay = true, .version = "1.2.3"};

TEST_F(SettingsTest, ANicknameOfBlanksLooksDimmedAndSendsNothingWhileATrimmedNameIsSent) {
    const auto screen = openScreen(desktop);
    // Clicks reach only the shown page.
    for (std::size_t i = 0; i < backing->tabs.size(); ++i) backing->tabs[i].setState(i == 3);
    // The tab at index 3, switched on above, carries both the nickname and the promo code
    // controls.
    const auto& nickname = *backing->changeNickname;
    // Three blanks trim to nothing, which counts as no name: the group drops to half opacity and
    // the click pushes no event.
    nickname.inputField->setText("   ");
    EXPECT_FLOAT_EQ(nickname.group->alpha(), 0.5f);
    click(Handle<SceneNode>(&nickname.click->node()));
    EXPECT_TRUE(handled.empty());
    nickname.inputField->setText("  Kestrel ");
    EXPECT_FLOAT_EQ(nickname.group->alpha(), 1);
    click(Handle<SceneNode>(&nickname.click->node()));
    ASSERT_EQ(handled.size(), 1u);
    // The cast is to a reference, so an event of another type throws `std::bad_cast` and fails the
    // test rather than yielding a null to check.
    EXPECT_EQ(dynamic_cast<const ScreenEvents::ChangeNickname&>(*handled[0]).nickname, "Kestrel");
    EXPECT_EQ(nickname.inputField->text(), "");

    nextFrame();
    // Typed in lower case on purpose: the event carries the code in upper case, so "spring24"
    // arrives as "SPRING24".
    backing->claimPromoCode->inputField->setText("spring24");
    click(Handle<SceneNode>(&backing->claimPromoCode->click->node()));
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(dynamic_cast<const ScreenEvents::ClaimPromoCode&>(*handled[1]).code.asString(), "SPRING24");
    EXPECT_EQ(backing->claimPromoCode->inputField->text(), "") << "a claimed code leaves the field";
    EXPECT_EQ(backing->versionText->text(), "v 1.2.3");
}

// A link button hands its address to the desktop's opener; without an opener the player is told, with the address.
TEST_F(SettingsTest, ALinkThatNoBrowserOpensSaysSoWithItsAddress) {
    const auto screen = openScreen(desktop);
    for (std::size_t i = 0; i < backing->tabs.size(); ++i) backing->tabs[i].setState(i == 4);
    std::vector<std::string> opened;
    // The opener is set through a static call and keeps `opened` by reference, so it must be
    // replaced before this test returns. The checks up to that point are EXPECTs, which do not
    // leave the function early.
    Application::setLinkOpener([&](const std::string& url) { opened.push_back(url); });
    click(Handle<SceneNode>(&backing->discord->click->node()));
    EXPECT_THAT(opened, ElementsAre("https://stravelle.example/chat"));
    EXPECT_TRUE(handled.empty()) << "an opened link needs no word";
    // Each of the other buttons opens its own address.
    const SettingsLinks links;
    // These expected addresses come from a default `SettingsLinks`; discord is checked apart
    // because its address comes from the session.
    for (const auto& [button, url] :
         std::vector<std::pair<Handle<SettingsButton>, std::string>>{{backing->reddit, links.reddit},
                                                                     {backing->youtube, links.youtube},
                                                                     {backing->instagram, links.instagram},
                                                                     {backing->fb, links.fb},
                                                                     {backing->termsOfUse, links.termsOfUse},
                                                                     {backing->privacyPolicy, links.privacyPolicy}}) {
        // `ElementsAre(url)` demands exactly one entry, so the address from the previous button
        // has to go first.
        opened.clear();
        click(Handle<SceneNode>(&button->click->node()));
        EXPECT_THAT(opened, ElementsAre(url));
    }

    // An empty function removes the opener. With PATH then naming a directory that does not exist,
    // a program looked up through it is not found either, which leads to the message for the
    // player.
    Application::setLinkOpener({});
    // Copied into a string before `setenv`, which may invalidate the pointer `getenv` returned.
    // The null check matters because a string cannot be built from a null pointer.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    nextFrame();
    click(Handle<SceneNode>(&backing->discord->click->node()));
    // Put back before the ASSERTs below, since a failing one returns at once and would leave later
    // tests in this process with the changed PATH.
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(handled.size(), 1u);
    const auto* told = dynamic_cast<const ScreenEvents::ShowInfoPopup*>(handled[0].get());
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->text, SettingsScreen::Init::noBrowserMessage);
    EXPECT_EQ(told->infoText, some(std::string("The address is https://stravelle.example/chat")));
}

TEST_F(SettingsTest, TheResolutionSliderRunsOppositeToTheStoredIndexAndVolumesReadAsPercentages) {
    // Set before the screen is built. With three factors the slider runs from 0 to 2 and its value
    // is 2 minus the stored index: index 0 gives slider 2 and "100%", while slider 0 gives index
    // 2, factor 0.5 and "50%".
    config->resolutionFactors = {1, 0.75f, 0.5f};
    const auto screen = openScreen(phone);
    const auto& resolution = *backing->resolutionFactorSlider;
    EXPECT_FLOAT_EQ(resolution.slider->value(), 2);
    EXPECT_EQ(resolution.valueText->text(), "100%");
    resolution.slider->setValue(0);
    EXPECT_EQ(settings.resolutionFactorIndexOverride.value(), 2u);
    EXPECT_EQ(resolution.valueText->text(), "50%");
    // 0.456 is 45.6 percent, so "46%" shows that the label rounds; cutting off the fraction would
    // give 45.
    settings.musicLevel.setValue(0.456f);
    EXPECT_EQ(backing->musicSlider->valueText->text(), "46%");
    settings._60fps.setValue(false);
    EXPECT_EQ(backing->framerate->valueText->text(), "30 FPS");
    // A phone shows the touch controls and hides the desktop's.
    EXPECT_TRUE(backing->vibrateOnMove->active.value());
    EXPECT_FALSE(backing->fullScreen->active.value());
    EXPECT_FALSE(backing->keyboardScheme->active.value());
}

// Each page's card is as tall as its rows: the sound page's two sliders stand on a short card, not on the whole page,
// and a page of more rows has a taller one.
TEST_F(SettingsTest, EachPagesCardIsAsTallAsItsRows) {
    const auto screen = openScreen(desktop);
    const auto pages = backing->node().find("Panel/Pages");
    // Takes the path of a page's content node. Two parents up is the page itself, which is
    // switched on so that it takes part in the layout; the rebuild from the topmost node then
    // makes the height current without waiting for a frame.
    const auto heightOf = [&](std::string_view path) {
        const auto node = pages->find(path);
        node->parent()->parent()->setActive(true);
        Layout::rebuildNow(*testing::topOf(pages)->getComponent<RectTransform>());
        return RectTransform::of(*node)->rect().height;
    };
    const float page = RectTransform::of(*pages)->rect().height;
    const float row = RectTransform::of(*pages->find("Sound/List/Content/Music"))->rect().height;
    const float sound = heightOf("Sound/List/Content");
    EXPECT_GE(sound, 2 * row);
    // The bound is two rows, a gap of 12, an edge of 20 at top and bottom, and 1 for rounding.
    // Rows of 60 would allow a card of 120 to 173.
    EXPECT_LE(sound, 2 * row + 12 + 2 * 20 + 1) << "two rows, the room between them and the card's edge";
    EXPECT_LT(sound, page / 2);
    EXPECT_GT(heightOf("Controls/List/Content"), sound);
}

// Every row of every page shows at once inside its page at 16:9, the window's shape with the least height for its
// width, on a desktop and on a phone: a row that only a scroll brings up has no cue that it is there.
TEST_F(SettingsTest, EveryPagesRowsShowWithoutAScroll) {
    for (const auto& build : {desktop, phone}) {
        SCOPED_TRACE(build.isMobile ? "phone" : "desktop");
        const auto screen = openScreen(build);
        const auto pages = backing->node().find("Panel/Pages");
        for (const std::string page : {"Sound", "Controls", "Display", "Account", "Links"}) {
            SCOPED_TRACE(page);
            const auto list = pages->find(page + "/List");
            // The page is shown only while it is measured and hidden again at the end of the pass,
            // so pages do not stand active together.
            list->parent()->setActive(true);
            Layout::rebuildNow(*testing::topOf(pages)->getComponent<RectTransform>());
            const auto content = list->find("Content");
            int rows = 0;
            // Adds one for each active child, so rows that this build hides are not counted. The
            // check for more than zero keeps an empty page from passing the height test trivially.
            for (const auto& row : content->children()) rows += row->activeSelf();
            EXPECT_GT(rows, 0);
            // The list is the window onto the content; content no taller than the list needs no
            // scrolling.
            EXPECT_LE(RectTransform::of(*content)->rect().height, RectTransform::of(*list)->rect().height)
                << rows << " rows";
            list->parent()->setActive(false);
        }
    }
}

TEST_F(SettingsTest, TheInterfaceScaleHasThreeStepsAndAnUnknownScaleReadsNormal) {
    // 0.6 matches none of the three steps, and the label falls back to "Normal". The last slider
    // step, 2, stores a scale of 1 and reads "Big".
    settings.inGameInterfaceScale.setValue(0.6f);
    const auto screen = openScreen(desktop);
    EXPECT_EQ(backing->inGameInterfaceScale->valueText->text(), "Normal");
    backing->inGameInterfaceScale->slider->setValue(2);
    EXPECT_FLOAT_EQ(settings.inGameInterfaceScale.value(), 1);
    EXPECT_EQ(backing->inGameInterfaceScale->valueText->text(), "Big");
    // The game's input settings force touch controls, so a desktop shows them beside its own.
    ASSERT_TRUE(backing->localInput->forceTouchInput());
    EXPECT_TRUE(backing->vibrateOnMove->active.value());
    EXPECT_TRUE(backing->fullScreen->active.value());
    // Forcing touch input does not bring up this row on the desktop build.
    EXPECT_FALSE(backing->hdParticleEffects->active.value());
}

TEST_F(SettingsTest, AltAndReturnSwitchBetweenTheWholeDisplayAndAWindowOfHalfItsSize) {
    Screen::setDisplay({1600, 900}, 96);
    Screen::setWindowSize(1600, 900);
    // Starts windowed, so the first key press has to go to full screen and the second back.
    Screen::settings().fullScreen = false;
    const auto screen = openScreen(desktop);
    // Both keys are fed before one step, so that frame sees Return go down while Alt is held. The
    // release gets a step of its own; without it the next call would not be a fresh press.
    const auto altReturn = [&](KeyCode alt) {
        InputFeed::key(alt, true);
        InputFeed::key(KeyCode::Return, true);
        step();
        InputFeed::key(KeyCode::Return, false);
        InputFeed::key(alt, false);
        step();
    };
    altReturn(KeyCode::LeftAlt);
    EXPECT_TRUE(Screen::settings().fullScreen);
    EXPECT_EQ(Screen::size(), Vector2(1600, 900));
    altReturn(KeyCode::RightAlt);
    EXPECT_FALSE(Screen::settings().fullScreen);
    // Half of each side: 1600 x 900 becomes 800 x 450.
    EXPECT_EQ(Screen::size(), Vector2(800, 450));
    // Return alone does nothing; entering the screen shows the mode on the toggle, which switches it too.
    InputFeed::key(KeyCode::Return, true);
    step();
    InputFeed::key(KeyCode::Return, false);
    EXPECT_FALSE(Screen::settings().fullScreen);
    // Puts the toggle out of line with the windowed mode without switching the mode, so the check
    // after `onEnter` proves that entering corrects it. `setIsOn` further down does notify, and so
    // switches the mode.
    backing->fullScreen->toggle->setIsOnWithoutNotify(true);
    screen->onEnter();
    EXPECT_FALSE(backing->fullScreen->toggle->isOn());
    backing->fullScreen->toggle->setIsOn(true);
    EXPECT_TRUE(Screen::settings().fullScreen);
    EXPECT_EQ(Screen::size(), Vector2(1600, 900));
}

TEST_F(SettingsTest, FeedbackRatingsToggleEmptyTheCommentAndAForcedPopupOnlySubmits) {
    Feedback texts;
    texts.textGood = "GOOD";
    // This local hides the fixture's `backing`, which is a settings screen.
    const auto backing = open<FeedbackPopup>("templates/menus/settings/feedback");
    FeedbackPopup::Init popup(backing, events, tracker, texts);
    // Shown with false, the popup ignores a click on its overlay, as the empty `handled` below
    // confirms.
    popup.show(false);
    // The first click on a rating chooses it and hides the others. A second click on the same one
    // takes the choice back, shows the others again and empties the comment.
    click(Handle<SceneNode>(&backing->buttonGood->node()));
    EXPECT_FALSE(backing->buttonBad->node().activeSelf());
    backing->inputField->setText("fun");
    click(Handle<SceneNode>(&backing->buttonGood->node()));
    EXPECT_TRUE(backing->buttonBad->node().activeSelf());
    EXPECT_EQ(backing->inputField->text(), "");
    click(backing->overlay);
    EXPECT_TRUE(handled.empty());
    // A layout that shows the submit button before a rating is chosen sends "meh".
    backing->submitButton->setActive(true);
    // No rating stands at this point, because the second click on "good" withdrew it.
    click(backing->submitButton);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(dynamic_cast<const ScreenEvents::CollectFeedback&>(*handled[0]).rating, FeedbackPopup::Rating::Meh);
    nextFrame();
    click(Handle<SceneNode>(&backing->buttonBad->node()));
    backing->inputField->setText("too hard");
    click(backing->submitButton);
    ASSERT_EQ(handled.size(), 2u);
    const auto& sent = dynamic_cast<const ScreenEvents::CollectFeedback&>(*handled[1]);
    EXPECT_EQ(sent.rating, FeedbackPopup::Rating::Bad);
    EXPECT_EQ(sent.feedback, "too hard");
}

// After any rating the comment field and the send button both show, one clear above the other.
TEST_F(SettingsTest, TheSendButtonKeepsClearOfTheCommentAfterEachRating) {
    const auto backing = open<FeedbackPopup>("templates/menus/settings/feedback");
    FeedbackPopup::Init popup(backing, events, tracker, Feedback{});
    popup.show(true);
    // Corner 0 gives the lower edge and corner 2 the upper one, with y growing upwards.
    const auto bottomOf = [](const SceneNode& node) { return RectTransform::of(node)->worldCorners()[0].y; };
    const auto topOf = [](const SceneNode& node) { return RectTransform::of(node)->worldCorners()[2].y; };
    for (const auto& button : {backing->buttonGood, backing->buttonMeh, backing->buttonBad}) {
        click(Handle<SceneNode>(&button->node()));
        ASSERT_TRUE(backing->submitButton->activeInHierarchy());
        // Choosing a rating changes which nodes are active, so positions are read only after a
        // rebuild.
        Layout::rebuildNow(*testing::topOf(backing->submitButton)->getComponent<RectTransform>());
        const auto& field = backing->inputField->node();
        EXPECT_GE(bottomOf(field) - topOf(*backing->submitButton), 24) << "a gap, not a seam";
        EXPECT_GE(bottomOf(*backing->submitButton), bottomOf(*backing->node().find("Panel")) + 24)
            << "and clear of the panel's foot";
        // Withdraws the rating, which brings back the other two buttons for the next pass.
        click(Handle<SceneNode>(&button->node()));
    }
}

// The popup is as tall as what it shows: before a rating its foot lies just under the ratings, after one just under
// the send button, with no empty room below either.
TEST_F(SettingsTest, TheFeedbackPanelIsAsTallAsWhatItShows) {
    const auto backing = open<FeedbackPopup>("templates/menus/settings/feedback");
    FeedbackPopup::Init popup(backing, events, tracker, Feedback{});
    popup.show(true);
    const auto panel = backing->node().find("Panel");
    const auto bottomOf = [](const SceneNode& node) { return RectTransform::of(node)->worldCorners()[0].y; };
    const auto heightOf = [](const SceneNode& node) {
        const auto corners = RectTransform::of(node)->worldCorners();
        return corners[2].y - corners[0].y;
    };
    // Rebuilds before it measures, so the panel heights read right after each call below are
    // current too. Calling it late would compare heights from an old layout.
    const auto roomUnder = [&](const SceneNode& last) {
        Layout::rebuildNow(*testing::topOf(panel)->getComponent<RectTransform>());
        return bottomOf(last) - bottomOf(*panel);
    };
    // The button's height serves as the limit for empty room: a foot with space for another button
    // under the last item counts as too deep.
    const float button = heightOf(*backing->submitButton);
    EXPECT_LT(roomUnder(*panel->find("Ratings")), button) << "before a rating";
    const float unrated = heightOf(*panel);
    click(Handle<SceneNode>(&backing->buttonGood->node()));
    ASSERT_TRUE(backing->submitButton->activeInHierarchy());
    EXPECT_LT(roomUnder(*backing->submitButton), button) << "after one";
    EXPECT_GT(heightOf(*panel), unrated);
}

} // namespace
} // namespace menus
