/*
 * Shows a message popup with various Settings and checks its parts, its size and what happens on a
 * click. A click pushes an event; if the menu accepts it, the fixture's onHandled closes the
 * popup, and only then does the pressed button's action run. These steps write their names into
 * order, so the tests can compare the whole sequence. A refused event leaves the popup open and
 * order empty. Two tests near the end follow the shrinking animation by frames.
 */
#include "menus/framework/message_popup.h"

#include "../support/menu_test.h"
#include "../support/real_click.h"

namespace menus {
namespace {

using ::testing::ElementsAre;

class MessagePopupTest : public testing::MenuTest {
protected:
    MessagePopupTest() {
        // The menu closes the active popup when it handles the popup's click.
        onHandled = [this](const ScreenEventPtr& event) {
            if (event.get() == ScreenEvents::MessagePopupClicked::instance.get() && shown) {
                // Moved out first, so shown is already empty while close() runs and a second event
                // finds nothing to close. What close() itself calls is written to order before
                // "closed".
                const auto closing = std::move(shown);
                closing->close();
                order.push_back("closed");
            }
        };
    }

    // The new Init is built before the assignment destroys the old one, so the callers close the
    // popup before they show the next.
    void show(MessagePopup::Settings settings) {
        shown = std::make_unique<MessagePopup::Init>(popup, events, std::move(settings));
    }

    // The label is also what the action writes into order. The text is copied into the callback,
    // while order is held by reference and has to outlive the button.
    static MessagePopup::Button button(std::string text, std::vector<std::string>& order) {
        return {text, SessionCallback([&order, text] { order.push_back(text); })};
    }

    Handle<MessagePopup> popup = open<MessagePopup>("templates/menus/popups/message");
    std::unique_ptr<MessagePopup::Init> shown;
    std::vector<std::string> order;
};

TEST_F(MessagePopupTest, WithoutButtonsTheOverlayClosesItAndRunsOnCloseOnce) {
    show(
        MessagePopup::Settings{.message = "Hello", .onClose = SessionCallback([this] { order.push_back("onClose"); })});
    EXPECT_TRUE(popup->node().activeSelf());
    EXPECT_EQ(popup->messageText->text(), "Hello");
    EXPECT_FALSE(popup->okButton->activeSelf());
    EXPECT_FALSE(popup->secondButton->activeSelf());
    EXPECT_FALSE(popup->infoTextWithButton->node().activeSelf());
    EXPECT_FALSE(popup->messageIconRight->node().activeSelf());
    // The overlay leads to the same closing as a button, but with no action behind it: onClose and
    // the closing are recorded, each once.
    click(popup->overlay);
    EXPECT_THAT(order, ElementsAre("onClose", "closed"));
    EXPECT_FALSE(popup->node().activeSelf());
}

// The panel is as tall as what it shows: the message's lines, then what its foot holds, with no more than the margins
// round them; a longer message makes it taller, and the buttons keep their place above its bottom edge.
TEST_F(MessagePopupTest, ThePanelIsAsTallAsWhatItShows) {
    const auto box = [this](const SceneNode& node) {
        Layout::rebuildNow(*testing::topOf(Handle<SceneNode>(&popup->node()))->getComponent<RectTransform>());
        return RectTransform::of(node)->worldCorners();
    };
    // In the panel's units, as the text measures its lines.
    const auto heightOf = [&](const SceneNode& node) {
        (void)box(node);
        // rect() is in local units and so free of the canvas scale. The call to box before it
        // serves for its layout rebuild alone.
        return RectTransform::of(node)->rect().height;
    };
    // World units for one panel unit: a panel 400 high that covers 200 in the world gives 0.5, and
    // a world gap of 22 is then 44 in the panel.
    const auto scale = [&] {
        return (box(popup->messagePanel->node())[2].y - box(popup->messagePanel->node())[0].y) /
               heightOf(popup->messagePanel->node());
    };
    const std::string twoLines = "To enter this stage you need to play a short tutorial first";
    const std::string threeLines = twoLines + ", against a teacher, on a map of its own";
    // foot tells whether the part under the message is expected to show; a bare message is the one
    // case without it.
    struct Case {
        MessagePopup::Settings settings;
        bool foot;
    };
    std::vector<Case> cases;
    cases.push_back({{.message = "Tokens"}, false});
    cases.push_back({{.message = "Sure?", .confirmButton = some(button("ok", order))}, true});
    cases.push_back({{.message = twoLines, .confirmButton = some(button("Lets go!", order))}, true});
    cases.push_back({{.message = threeLines, .confirmButton = some(button("Lets go!", order))}, true});
    cases.push_back({{.message = "Join our Discord community",
                      .info = some(std::string("Talk to the players and creators of the game!")),
                      .confirmButton = some(button("OPEN", order))},
                     true});
    cases.push_back({{.message = "Icon", .iconBottom = some(Resources::require<Sprite>("art/white"))}, true});
    // The thanks after a player's feedback and the want of battle tokens: a line and its info, with no button.
    cases.push_back({{.message = "Thank you!", .info = some(std::string("We read every message."))}, true});
    cases.push_back({{.message = "You need 1 more battle tokens to spin the wheel!",
                      .info = some(std::string("Play the game to get more battle tokens."))},
                     true});
    std::vector<float> heights;
    for (auto& [settings, foot] : cases) {
        SCOPED_TRACE(settings.message);
        show(settings);
        const SceneNode& panel = popup->messagePanel->node();
        EXPECT_EQ(popup->foot->activeSelf(), foot);
        // What shows: the message's lines and each shown part of the foot; the row of buttons only with a button.
        const float height = heightOf(panel);
        float content = popup->messageText->preferredHeight();
        // The row of buttons may be active without a button in it, so its height counts only when
        // the settings have one.
        const Handle<SceneNode> buttons = popup->okButton->parent();
        const bool aButton = settings.confirmButton.isSome() || settings.secondButton.isSome();
        if (foot) {
            for (const auto& part : popup->foot->children())
                if (part->activeSelf() && (part != buttons || aButton)) content += heightOf(*part);
        }
        EXPECT_GE(height, content);
        // The sum is 229: content 300 high may stand in a panel of at most 529. The 44 is also the
        // gap under the buttons that is checked below.
        EXPECT_LE(height - content, 56 + 80 + 44 + 2 * 24 + 1) << "no more than the margins round what shows";
        if (foot) {
            EXPECT_GE(box(popup->messageText->node())[0].y, box(*popup->foot)[2].y - 1)
                << "the message clear of the foot";
        }
        if (settings.confirmButton) {
            EXPECT_NEAR((box(*popup->okButton)[0].y - box(panel)[0].y) / scale(), 44, 1)
                << "the buttons above the bottom edge";
        }
        heights.push_back(height);
        // Closed directly, not by a click, so shown keeps the closed Init until the next show
        // replaces it.
        shown->close();
    }
    // heights follows the order of cases: 0 is the bare message, 1 a line with a button, 3 three
    // lines with a button.
    EXPECT_LT(heights[0], 300) << "a line alone";
    EXPECT_LT(heights[1], 480) << "a line and a button";
    EXPECT_GT(heights[3], heights[1]) << "three lines";
}

// The longest info, the nickname warning's three lines, keeps its type size above the buttons.
TEST_F(MessagePopupTest, ThreeLinesOfInfoFitAtTheirSizeAboveTheButtons) {
    show(MessagePopup::Settings{
        .message = "Set 'Quillfeather' as your name?",
        .info = some(std::string(
            "Your nickname will be seen by other players.\n\nPlease avoid profanity, racism or hate speech.")),
        .confirmButton = some(button("Yes", order))});
    Layout::rebuildNow(*testing::topOf(Handle<SceneNode>(&popup->node()))->getComponent<RectTransform>());
    auto& info = *popup->infoTextWithButton;
    // A preferred height above the rect's would mean that the text overflows or has to shrink.
    EXPECT_LE(info.preferredHeight(), info.rectTransform().rect().height);
    const float infoBottom = info.rectTransform().worldCorners()[0].y;
    // Corner 1 is at the top and corner 0 at the bottom; edges that just touch still pass.
    const float buttonsTop = popup->okButton->getComponent<RectTransform>()->worldCorners()[1].y;
    EXPECT_GE(infoBottom, buttonsTop);
}

TEST_F(MessagePopupTest, AnAcceptedButtonClosesFirstAndThenRunsItsAction) {
    show(MessagePopup::Settings{.message = "Sure?",
                                .info = some(std::string("It costs 5")),
                                .confirmButton = some(button("ok", order)),
                                .secondButton = some(button("second", order)),
                                .onClose = SessionCallback([this] { order.push_back("onClose"); })});
    EXPECT_EQ(popup->okButtonText->text(), "ok");
    EXPECT_EQ(popup->infoTextWithButton->text(), "It costs 5");
    EXPECT_TRUE(popup->infoTextWithButton->node().activeSelf());
    click(popup->okButton);
    EXPECT_THAT(order, ElementsAre("onClose", "closed", "ok"));

    // A new frame, since the queue refuses a second event in the same one. The next popup has no
    // onClose, so the closing is its first entry.
    order.clear();
    nextFrame();
    show(MessagePopup::Settings{
        .message = "Sure?", .confirmButton = some(button("ok", order)), .secondButton = some(button("second", order))});
    EXPECT_EQ(popup->secondButtonText->text(), "second");
    click(popup->secondButton);
    EXPECT_THAT(order, ElementsAre("closed", "second"));
}

TEST_F(MessagePopupTest, ARefusedClickLeavesThePopupAndSkipsTheAction) {
    show(MessagePopup::Settings{.message = "Sure?", .confirmButton = some(button("ok", order))});
    // Uses up the frame's one event, so the queue refuses the click that follows. The popup must
    // then neither close nor run the action, and must take the same click in the next frame.
    events.push(ScreenEvents::Back::instance);
    click(popup->okButton);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(popup->node().activeSelf());
    nextFrame();
    click(popup->okButton);
    EXPECT_THAT(order, ElementsAre("closed", "ok"));
}

// A guided step holds the menu's events back; a message that comes over it still closes by its X and its overlay, as
// by the back key, without the step's answer to a press held back. Its button's action stays held back.
TEST_F(MessagePopupTest, OverAGuidedStepItsCloseAndOverlayCloseItAndItsButtonStaysHeldBack) {
    // This test's own hold on blockEvents; while it is true the queue holds events back, and
    // refusedWhileBlocked reports those it turns away.
    const Ref<bool> guidedStep = events.blockEvents.takeRef();
    guidedStep.setValue(true);
    int refused = 0;
    events.refusedWhileBlocked.subscribe(tracker, [&](const ScreenEventPtr&) { ++refused; });
    for (const auto& [what, control] :
         {std::pair{"the X", popup->closeButton}, std::pair{"the overlay", popup->overlay}}) {
        order.clear();
        show(MessagePopup::Settings{.message = "Your party has ended.",
                                    .confirmButton = some(button("ok", order)),
                                    .onClose = SessionCallback([this] { order.push_back("onClose"); })});
        nextFrame();
        click(popup->okButton);
        EXPECT_TRUE(popup->node().activeSelf()) << what;
        EXPECT_TRUE(order.empty()) << what;
        EXPECT_EQ(refused, 1) << what << ": the step answers the button's press";
        refused = 0;
        nextFrame();
        click(control);
        EXPECT_THAT(order, ElementsAre("onClose", "closed")) << what;
        EXPECT_FALSE(popup->node().activeSelf()) << what;
        EXPECT_EQ(refused, 0) << what << ": nothing was held back";
    }
    // The menu's other gates still hold: a second event in one frame is refused.
    show(MessagePopup::Settings{.message = "Your party has ended."});
    nextFrame();
    // The block is lifted for Back alone, so that Back is accepted and fills the frame. The X is
    // then refused by the one-event rule and not by the block, which it passes.
    guidedStep.setValue(false);
    events.push(ScreenEvents::Back::instance);
    guidedStep.setValue(true);
    click(popup->closeButton);
    EXPECT_TRUE(popup->node().activeSelf());
    nextFrame();
    click(popup->closeButton);
    EXPECT_FALSE(popup->node().activeSelf());
}

TEST_F(MessagePopupTest, AScaleOutTargetShrinksThePanelAndANewMessageStopsIt) {
    const auto target = SceneNode::create("Target");
    target->transform().setPosition({300, 200, 0});
    show(MessagePopup::Settings{.message = "First", .scaleOutTarget = some(Handle<Transform>(&target->transform()))});
    click(popup->closeButton);
    // With a target the closed popup stays active while the panel shrinks.
    EXPECT_TRUE(popup->node().activeSelf());
    step(3);
    EXPECT_LT(popup->messagePanel->localScale().x, 1.f);
    show(MessagePopup::Settings{.message = "Second"});
    // Were the first message's animation still running, these frames would go on shrinking or
    // moving the panel, or hide the popup.
    step(20);
    EXPECT_TRUE(popup->node().activeSelf());
    EXPECT_EQ(popup->messagePanel->localScale(), Vector3::one);
    EXPECT_EQ(popup->messagePanel->anchoredPosition(), Vector2::zero);
    EXPECT_EQ(popup->messageText->text(), "Second");
}

TEST_F(MessagePopupTest, TheScaleOutEndsInactiveAfterItsDuration) {
    const auto target = SceneNode::create("Target");
    show(MessagePopup::Settings{.message = "Bye", .scaleOutTarget = some(Handle<Transform>(&target->transform()))});
    click(popup->overlay);
    // Frame by frame: shown until its duration has gone by, and hidden in the frame after.
    const int frames = static_cast<int>(std::lround(popup->easeOutDuration * 60));
    // At 60 frames a second a duration of 0.3 would give 18 frames; lround keeps a float product
    // just under 18 from being cut to 17. The loop would then check frames 1 to 17, and the two
    // steps after it reach frame 19, one past the duration.
    for (int frame = 1; frame < frames; ++frame) {
        step();
        EXPECT_TRUE(popup->node().activeSelf()) << frame;
    }
    step(2);
    EXPECT_FALSE(popup->node().activeSelf());
}

TEST_F(MessagePopupTest, TheConnectionFailureHasItsFixedMessageAndNoButtons) {
    show(MessagePopup::Settings::temporaryConnectionFailure);
    EXPECT_EQ(popup->messageText->text(), "Connection failure, please try again.");
    EXPECT_FALSE(popup->okButton->activeSelf());
    // An empty callback is still printed as Action, so the text does not tell whether a button
    // does anything.
    EXPECT_THAT(MessagePopup::Button("a", SessionCallback()).ToString(), "Button(text: a, onClick: Action)");
}

} // namespace
} // namespace menus
