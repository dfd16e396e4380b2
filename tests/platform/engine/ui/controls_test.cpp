/*
 * Drives the UI controls through the same input feed that devices use and checks what they report.
 * A test builds a canvas from YAML, feeds mouse, touch, key or axis input, steps frames so that
 * the input is read and handled, then compares the collected events with the expected ones. Clicks
 * on buttons collect the button's node name in one shared list, to which some tests add entries of
 * their own, so the order across controls is checked too. The later fixture adds a key map that
 * turns keys, sticks and mouse aim into fingers on the controls.
 */
#include "platform/engine/support/engine_test.h"
#include "platform/engine/ui/controls/gui.h"
#include "platform/engine/ui/controls/input_field.h"
#include "platform/engine/ui/controls/scroll_view.h"
#include "platform/engine/ui/controls/slider.h"
#include "platform/engine/ui/events/event_system.h"
#include "platform/engine/ui/events/key_map.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Keeps the addresses of the press records, not copies, so that a test can read what a record says
// in later frames, even after the release.
struct Pad : SceneComponent, PointerPressHandler {
    void handlePointerDown(PointerEventData& event) override { pointers.push_back(&event); }
    std::vector<const PointerEventData*> pointers;
};

class ControlsTest : public EngineTest {
protected:
    /// Positions are screen pixels of a 1280 by 720 screen.
    void load(const std::string& yaml) {
        // The YAML is appended to the root's own keys, so components named at its top level sit on
        // the canvas node itself.
        root = spawn("Canvas:\n" + yaml);
        // Inactive buttons are included, so one that is shown later reports as well. These
        // listeners come first: a button's name is recorded before any listener that a test adds
        // can destroy it.
        for (const auto button : root->getComponentsInChildren<Button>(true)) {
            button->onClick.add([this, name = button->name()] { events.push_back(name); });
        }
        // Lays the new nodes out before any input is aimed at them.
        step();
    }
    template <class T>
    Handle<T> the() const {
        return root->getComponentInChildren<T>(true);
    }
    // Empties the list as it returns it, so each expectation sees only what happened since the
    // previous one.
    std::vector<std::string> take() { return std::exchange(events, {}); }

    // Steps one frame per change: a press and its release fed in the same frame would not be seen
    // as two states.
    static void key(KeyCode code, bool down) {
        InputFeed::key(code, down);
        step();
    }
    static void tap(KeyCode code) {
        key(code, true);
        key(code, false);
    }
    static void type(std::string text) {
        InputFeed::text(std::move(text));
        step();
    }
    // The first move is not stepped by itself, so the press lands at the start point. Five moves
    // of a fifth of the way follow, one a frame, and the release comes at the end point without a
    // further move.
    static void drag(Vector2 from, Vector2 to) {
        InputFeed::mouseMove(from);
        key(KeyCode::Mouse0, true);
        for (int i = 1; i <= 5; ++i) {
            InputFeed::mouseMove(Vector2::lerp(from, to, i / 5.f));
            step();
        }
        key(KeyCode::Mouse0, false);
    }
    static void click(Vector2 at) { drag(at, at); }

    Handle<SceneNode> root;
    std::vector<std::string> events;
};

TEST_F(ControlsTest, AClickGoesToTheNearestHandlerAboveTheTopmostGraphic) {
    load(R"(children:
  Card:
    HitArea:
    Button:
    children:
      Buy: {size: 100, Button: , children: {Label: {Text: {text: Buy}}}}
      Clip: {anchor: Left, size: 50, RectClip: , children: {Wide: {size: 400, Image: , Button: }}}
  Cover: {anchor: TopEdge, size: [0, 100], HitArea: }
  Ghost: {CanvasGroup: {blocksRaycasts: false}, Image: })");
    // The label's click climbs to Buy, and the empty part of the card gives Card. Cover has no
    // handler and swallows the third click. Wide spans -175 to 225 but is clipped to 0 to 50, so x
    // 25 hits it and x 100 falls through to Card. Ghost, above them all, blocks nothing.
    for (const auto at : {Vector2(640, 360), {900, 360}, {640, 700}, {25, 360}, {100, 360}}) click(at);
    EXPECT_THAT(take(), ElementsAre("Buy", "Card", "Wide", "Card"));

    // Pressed on Buy and released on Card, neither is clicked. The secondary button clicks nothing
    // either, and the first button found is Card's, which no longer answers once it is not
    // interactable.
    drag({640, 360}, {900, 360});
    tap(KeyCode::Mouse1);
    the<Button>()->setInteractable(false);
    click({900, 360});
    EXPECT_THAT(take(), IsEmpty());
}

TEST_F(ControlsTest, ARealFingerClicksOnceAndKeepsItsRecordLive) {
    load("HitArea:\nButton:");
    const auto pad = root->addComponent<Pad>();
    InputFeed::touch(0, {10, 10});
    // A second report of the same finger before a frame moves it instead of pressing again: one
    // press arrives, at the newer position.
    InputFeed::touch(0, {200, 50});
    step(2);
    ASSERT_EQ(pad->pointers.size(), 1);
    EXPECT_EQ(pad->pointers[0]->position, Vector2(200, 50));
    EXPECT_TRUE(pad->pointers[0]->eligibleForClick);
    InputFeed::release(0);
    step(2);
    EXPECT_FALSE(pad->pointers[0]->eligibleForClick);
    EXPECT_THAT(take(), ElementsAre("Root"));
}

TEST_F(ControlsTest, TheHigherCanvasTakesThePointerAndAHandlerMayDestroyIt) {
    load(
        "children: {Top: {Canvas: {overrideSorting: true, sortingOrder: 1}, HitArea: , Button: }, Under: {HitArea: , "
        "Button: }}");
    // The button is destroyed from inside its own click. Top comes before Under among the
    // siblings, so only its sorting order puts it in front; once it is gone the same spot reaches
    // Under.
    the<Button>()->onClick.add([&] { destroyImmediate(root->find("Top")); });
    click({5, 5});
    click({5, 5});
    EXPECT_THAT(take(), ElementsAre("Top", "Under"));
}

TEST_F(ControlsTest, HitsFollowScaleRotationAndSiblingOrder) {
    load(R"(children:
  Flat: {anchor: Left, pivot: Center, position: [150, 0], size: 200, HitArea: , Button: }
  Mirror: {anchor: Right, size: 200, HitArea: , Button: }
  Turned: {size: [400, 20], HitArea: , Button: }
  Under: {anchor: Bottom, size: 100, HitArea: , Button: }
  Over: {anchor: Bottom, size: 100, HitArea: , Button: })");
    root->find("Flat")->transform().setLocalScale({0, 0, 1});
    // Mirrored about its pivot on the right edge, it lies off the screen.
    root->find("Mirror")->transform().setLocalScale({-1, 1, 1});
    // Turned covers 440 to 840 across before the turn and 630 to 650 after it, reaching from 160
    // to 560 upwards. So (640, 540) hits it and (800, 360) no longer does.
    root->find("Turned")->transform().setLocalEulerAngles({0, 0, 90});
    step();
    for (const auto at : {Vector2(150, 360), {1230, 360}, {640, 540}, {800, 360}, {640, 20}}) click(at);
    EXPECT_THAT(take(), ElementsAre("Turned", "Over"));

    // Negative on both axes about its centre, Flat covers the same square again and must still be
    // hit. Moving Over to the front of the sibling list puts it beneath Under.
    root->find("Flat")->transform().setLocalScale({-1, -1, 1});
    root->find("Mirror")->transform().setLocalScale({1, 1, 1});
    root->find("Over")->setSiblingIndex(0);
    step();
    for (const auto at : {Vector2(150, 360), {1230, 360}, {640, 20}}) click(at);
    EXPECT_THAT(take(), ElementsAre("Flat", "Mirror", "Under"));
}

TEST_F(ControlsTest, ScrollViewDragsCoastsSpringsBackAndReports) {
    load(R"(children:
  View:
    size: 200
    RectClip:
    ScrollView: {content: Rows}
    children:
      Rows: {anchor: TopEdge, size: [0, 600], Image: , Button: })");
    const auto view = the<ScrollView>();
    float reported = -1;
    view->onValueChanged.add([&](Vector2 position) { reported = position.y; });
    EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);

    // The rows are 600 tall in a view of 200, which leaves 400 to scroll. A drag of 100 upwards
    // would give 1 - 100 / 400 = 0.75; the bound of 0.85 leaves room for the distance that passes
    // before a drag begins. The press began on the rows' button, yet must not click it.
    drag({640, 300}, {640, 400});
    EXPECT_THAT(take(), IsEmpty());
    const float atRelease = reported;
    EXPECT_LT(atRelease, 0.85f);
    // Four seconds' worth of frames at sixty a second: the speed left at the release carries the
    // rows to their end, where they settle.
    step(240);
    EXPECT_NEAR(reported, 0, 1e-3);

    view->content->setAnchoredPosition({0, 100});
    step();
    EXPECT_FLOAT_EQ(reported, 0.75f);
    InputFeed::scroll({0, 5});
    step();
    EXPECT_FLOAT_EQ(reported, 1);
    view->setEnabled(false);
    drag({640, 300}, {640, 400});
    EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);
}

TEST_F(ControlsTest, APressKeepsToItsButtonWhileThePictureChangesSize) {
    // A match lowers its resolution when its frames run slow, between a press and its release; in a view that
    // scrolls, a pointer that seemed to jump would drag the view instead of clicking.
    load(R"(children:
  View:
    size: 400
    ScrollView: {content: Rows}
    children:
      Rows: {anchor: Fill, size: 0, children: {Buy: {size: 100, HitArea: , Button: }}})");
    // The picture may change before a frame, or once the frame has read the devices, as an action posted to it does.
    const auto lower = [] { Screen::setResolution(640, 360); };
    for (const bool afterReading : {false, true}) {
        for (const bool finger : {false, true}) {
            SCOPED_TRACE(format("{0}, the picture changed {1}", finger ? "a finger" : "the mouse",
                                afterReading ? "after the devices were read" : "before the frame"));
            // Undoes the lowering of the previous pass, so that every press starts at the centre
            // of the large picture.
            Screen::setResolution(1280, 720);
            step();
            if (finger) {
                InputFeed::touch(0, {640, 360});
            } else {
                InputFeed::mouseMove({640, 360});
                InputFeed::key(KeyCode::Mouse0, true);
            }
            step();
            // The centre moves from (640, 360) to (320, 180). A pointer left at its old numbers
            // would be at the corner of the new picture, away from Buy.
            afterReading ? FrameLoop::post(lower) : lower();
            step();
            finger ? InputFeed::release(0) : InputFeed::key(KeyCode::Mouse0, false);
            step(2);
            EXPECT_THAT(take(), ElementsAre("Buy"));
        }
    }
}

TEST_F(ControlsTest, SliderAndToggleNotifyOnlyOnRealChanges) {
    load(R"(children:
  S: {size: [400, 40], HitArea: , Slider: {maxValue: 4, wholeNumbers: true}}
  T: {anchor: BottomLeft, size: 50, HitArea: , Toggle: {whenOn: Tick}, children: {Tick: }})");
    the<Slider>()->onValueChanged.add([&](float value) { events.push_back(toText(value)); });
    the<Toggle>()->onValueChanged.add([&](bool on) { events.push_back(on ? "on" : "off"); });
    // The track runs from 440 to 840, 100 pixels a unit: 530 is 0.9 and rounds to 1, 650 is 2.1
    // and rounds to 2. Setting 2.2 rounds to the 2 already there and reports nothing; the narrower
    // range then cuts 2 to 1, which is a change.
    drag({530, 360}, {650, 360});
    the<Slider>()->setValue(2.2f);
    the<Slider>()->setRange(0, 1);
    click({10, 10});
    the<Toggle>()->setIsOn(true);
    EXPECT_TRUE(root->find("T/Tick")->activeSelf());
    the<Toggle>()->setIsOnWithoutNotify(false);
    EXPECT_THAT(take(), ElementsAre("1", "2", "1", "on"));
}

TEST_F(ControlsTest, InputFieldEditsCharactersAndSubmits) {
    load("children: {F: {size: [300, 40], InputField: {label: ., characterLimit: 5}, Text: }}");
    const auto field = the<InputField>();
    field->onLimitReached.add([&] { events.push_back("cut"); });
    type("ignored");
    click({640, 360});
    // The limit counts characters, not bytes: the five that are kept take eight bytes in UTF-8.
    // Text typed before the click went nowhere, as the field had no focus.
    type("añ•\nbcde");
    EXPECT_EQ(field->text(), "añ•bc");
    EXPECT_THAT(take(), ElementsAre("cut")) << "what is left out is told, a refused line break is not";
    // Two steps left put the caret after the bullet, which Backspace removes whole. From the
    // start, Shift and Right select the first letter, and the next character typed replaces it.
    for (const auto code : {KeyCode::LeftArrow, KeyCode::LeftArrow, KeyCode::Backspace, KeyCode::Home}) tap(code);
    key(KeyCode::LeftShift, true);
    tap(KeyCode::RightArrow);
    key(KeyCode::LeftShift, false);
    type("<");
    EXPECT_EQ(field->text(), "<ñbc");
    type("xy");
    EXPECT_EQ(field->text(), "<xñbc");
    EXPECT_THAT(take(), ElementsAre("cut")) << "one more than fits";
    tap(KeyCode::Backspace);

    field->onValueChanged.add([&](const std::string& text) { events.push_back("changed " + text); });
    field->onSubmit.add([&](const std::string&) { field->setText(""); });
    field->onSubmit.add([&](const std::string& text) { events.push_back("sent " + text); });
    // The text is the same as before, so no change is reported.
    field->setText("<ñbc");
    // The first listener clears the field, yet the second still gets the text as it was submitted.
    tap(KeyCode::Return);
    EXPECT_THAT(take(), ElementsAre("changed ", "sent <ñbc"));

    field->multiline = true;
    field->focus();
    // With several lines allowed, Return adds a line break instead of submitting. The click
    // outside then takes the focus away, so the x is not typed.
    tap(KeyCode::Return);
    click({5, 5});
    type("x");
    EXPECT_EQ(field->text(), "\n");
}

class KeyMapTest : public ControlsTest {
protected:
    KeyMapTest() {
        load(R"(KeyFingers:
  map:
    buttons: [{control: Jump, keys: [Space]}]
    sticks:
      - {control: Move, base: Ring, left: [A], right: [D], axes: [LeftX, LeftY], reach: 1}
      - {control: Fire, aim: [Mouse0], reach: 1}
children:
  Move: {anchor: BottomLeft, size: 400, HitArea: , children: {Ring: {size: 100, active: false}}}
  Jump: {anchor: TopRight, size: 100}
  Fire: {anchor: BottomRight, size: 200}
  Popup: {anchor: TopRight, size: 200, HitArea: , Button: })");
        move = root->find("Move")->addComponent<Pad>();
    }

    static std::vector<Vector2> fingers() {
        std::vector<Vector2> positions;
        for (const auto& touch : Input::touches()) positions.push_back(touch.position);
        return positions;
    }

    Handle<Pad> move;
};

TEST_F(KeyMapTest, KeysAreFingersThatWaitForAFloatingStickAndMeetOnlyTheirControl) {
    // Jump's centre is (1230, 670) and Move's is (200, 200). The ring is still hidden, so the
    // stick's finger waits unpulled; once shown, its half width of 50 moves the finger to 250.
    // Popup covers Jump but gets no click from the key's finger.
    InputFeed::key(KeyCode::D, true);
    key(KeyCode::Space, true);
    EXPECT_THAT(fingers(), ElementsAre(Vector2(1230, 670), Vector2(200, 200)));
    root->find("Move/Ring")->setActive(true);
    key(KeyCode::Space, false);
    EXPECT_EQ(fingers().size(), 2) << "a short tap lingers";
    ASSERT_EQ(move->pointers.size(), 1);
    EXPECT_EQ(move->pointers[0]->position, Vector2(250, 200));
    InputFeed::releaseAll();
    step(8);
    EXPECT_THAT(fingers(), IsEmpty());
    EXPECT_THAT(take(), IsEmpty());

    InputFeed::axis(GamepadAxis::LeftY, -1);
    step();
    EXPECT_THAT(fingers(), ElementsAre(Vector2(200, 150)));
    // The axis is still held down, yet giving a node the focus lifts the finger that it drives.
    EventSystem::setFocus(root);
    step(8);
    EXPECT_THAT(fingers(), IsEmpty());
}

TEST_F(KeyMapTest, TheMouseAimsExceptOnAButton) {
    // The mouse is straight left of the origin, so the finger lands 100, half of Fire's width,
    // left of its centre at 1180. The mouse itself is over Move, which must not be pressed.
    the<KeyFingers>()->setAim(some(Vector2(600, 100)), None);
    InputFeed::mouseMove({100, 100});
    key(KeyCode::Mouse0, true);
    EXPECT_THAT(fingers(), ElementsAre(Vector2(1080, 100)));
    EXPECT_FALSE(Input::getMouseButton(0));
    EXPECT_THAT(move->pointers, IsEmpty());
    key(KeyCode::Mouse0, false);
    // Fingers linger after a short press; these frames let them lift before the next one.
    step(8);
    click({1200, 700});
    EXPECT_THAT(take(), ElementsAre("Popup"));
}

// A stick's base may show a finger's pull only from the frame after it lands; one that the mouse put down on the
// stick's control itself starts from the base's middle, as a thumb's would.
TEST_F(KeyMapTest, AStickFingerTellsItsPullFromItsFirstFrameUnlessTheMouseLandedOnTheStick) {
    auto& keys = *the<KeyFingers>();
    keys.setAim(some(Vector2(600, 100)), None);
    const SceneNode& fire = *root->find("Fire");
    EXPECT_TRUE(keys.pullOn(fire).isNone()) << "no finger is down";
    for (const auto& [mouse, pull] : {std::pair{Vector2(100, 100), some(Vector2(-1, 0))}, {Vector2(1180, 100), None}}) {
        InputFeed::mouseMove(mouse);
        key(KeyCode::Mouse0, true);
        EXPECT_EQ(keys.pullOn(fire), pull) << "pressed at " << mouse.x;
        key(KeyCode::Mouse0, false);
        step(8);
    }
}

TEST_F(KeyMapTest, AKeyPressesItsControlWhereItIsLaidOutForThePictureAsItIsNow) {
    key(KeyCode::Space, true);
    EXPECT_THAT(fingers(), ElementsAre(Vector2(1230, 670)));
    // A window made wider and lower, read before the frame lays its controls out again.
    Screen::setWindowSize(1600, 600);
    step();
    EXPECT_THAT(fingers(), ElementsAre(Vector2(1550, 550)));
}

TEST_F(KeyMapTest, TheMouseAimsFromItsOriginAsThePictureChangesSize) {
    the<KeyFingers>()->setAim(some(Vector2(600, 100)), None);
    InputFeed::mouseMove({100, 100});
    key(KeyCode::Mouse0, true);
    EXPECT_THAT(fingers(), ElementsAre(Vector2(1080, 100)));
    // A lowered resolution, before the game next measures the origin.
    Screen::setResolution(640, 360);
    // Origin and mouse must shrink together, to (300, 50) and (50, 50), to stay level. Fire keeps
    // its size of 200, so its centre is at 540 and the finger at 440.
    step();
    EXPECT_THAT(fingers(), ElementsAre(Vector2(440, 100))) << "straight left still";
}

TEST_F(KeyMapTest, AHeldMouseAimsAtItsTargetOverButtonsAndAFreeOneOnlyClicks) {
    auto& keys = *the<KeyFingers>();
    keys.setAim(some(Vector2(600, 100)), some(Vector2(600, 400)));
    keys.mouse = KeyFingers::Mouse::Aims;
    InputFeed::mouseMove({1200, 700});
    // From the origin (600, 100) to the target (600, 400) is straight up, so the finger is 100
    // above Fire's centre. The mouse's own place does not count here.
    key(KeyCode::Mouse0, true);
    EXPECT_THAT(fingers(), ElementsAre(Vector2(1180, 200))) << "straight up, though the mouse is on the popup";
    key(KeyCode::Mouse0, false);
    step(8);
    EXPECT_THAT(take(), IsEmpty());

    keys.mouse = KeyFingers::Mouse::Points;
    InputFeed::mouseMove({100, 100});
    key(KeyCode::Mouse0, true);
    EXPECT_THAT(fingers(), ElementsAre(Vector2(100, 100))) << "only the mouse's own finger";
    EXPECT_TRUE(Input::getMouseButton(0));
    key(KeyCode::Mouse0, false);
    step(8);
    click({1200, 700});
    EXPECT_THAT(take(), ElementsAre("Popup"));
}

TEST_F(ControlsTest, AnImmediateWindowFollowsTheMouse) {
    struct Readout : SceneComponent {
        Rect area{10, 10, 75, 50};
        // The returned rectangle must be stored, or the window would not keep its move. Window
        // coordinates run down from the top: the drag starts at (20, 20), inside the window, and
        // moves it by 100 both ways.
        void onGUI() override { area = Gui::window(0, area, Gui::dragWindow); }
    };
    const auto readout = SceneNode::create()->addComponent<Readout>();
    drag({20, 700}, {120, 600});
    EXPECT_EQ(readout->area, Rect(110, 110, 75, 50));
}

} // namespace
} // namespace kestrum
