/*
 * Works on-screen controls from keys, mouse buttons and gamepad axes by feeding touches in their
 * name. Enabling looks up the named controls and aims a finger at each; from then on `feedAll`
 * updates the layout, and `feed` decides for each finger whether it is down and how far it pulls,
 * which `drive` turns into touches. `fingers_` runs parallel to the map, buttons first and then
 * sticks, both in the map's order, and several methods find a stick's finger by that position
 * alone.
 */
#include "platform/engine/ui/events/key_map.h"

#include <algorithm>

#include "platform/engine/loop/time.h"
#include "platform/engine/system/debug.h"
#include "platform/engine/ui/events/event_system.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/graphics/graphic.h"
#include "platform/engine/ui/layout/rect_utility.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

/// A stick that springs back wobbles below this, and its direction means nothing there.
constexpr float fullPullThreshold = 0.3f;
/// Finger sources count down from here, clear of those that scripts use.
int64_t nextSource = -1000;

std::vector<KeyFingers*>& enabledOnes() {
    static auto& instance = *new std::vector<KeyFingers*>;
    return instance;
}

bool anyHeld(const std::vector<KeyCode>& keys) { return std::ranges::any_of(keys, Input::getKey); }
bool isShown(Handle<RectTransform> rect) { return rect && rect->node().activeInHierarchy(); }
bool isMouseButton(KeyCode key) { return key >= KeyCode::Mouse0 && key <= KeyCode::Mouse4; }

Handle<Camera> eventCameraOf(const RectTransform& rect) {
    const auto canvas = Canvas::around(rect.node());
    return canvas ? canvas->eventCamera() : nullptr;
}

Vector2 screenPointOf(const RectTransform& rect, Vector2 pull) {
    // Turns a pull in -1..1 into a fraction of the rectangle: (0, 0) gives (0.5, 0.5), the middle,
    // and (0.95, 0) gives (0.975, 0.5), just inside the right edge.
    const auto local = rect.rect().pointAt((pull + Vector2::one) / 2);
    return RectUtility::localToScreen(rect, local, eventCameraOf(rect));
}

} // namespace

Handle<RectTransform> KeyFingers::findControl(const std::string& name) const {
    // If several controls share the name, the first one found is taken.
    for (const auto rect : getComponentsInChildren<RectTransform>(true)) {
        if (rect->name() == name) return rect;
    }
    fail<KeyNotFoundException>("The key map names the control '{0}', which is not below '{1}'.", name, node().path());
}

void KeyFingers::onEnable() {
    // The fingers and their sources are made once and kept for later enables. They are gathered in
    // a local list first, so a control that is not found leaves `fingers_` empty and the next
    // enable tries again.
    if (fingers_.empty()) {
        std::vector<Finger> fingers;
        const auto add = [&](const std::string& control, const std::string& base, const std::string& rest) {
            fingers.push_back({nextSource--, findControl(control), findControl(base.empty() ? control : base),
                               findControl(rest.empty() ? control : rest)});
        };
        for (const auto& button : map->buttons) add(button.control, {}, {});
        for (const auto& stick : map->sticks) add(stick.control, stick.base, stick.rest);
        fingers_ = std::move(fingers);
    }
    for (const auto& finger : fingers_) EventSystem::aimFingerAt(finger.source, finger.control->node());
    enabledOnes().push_back(this);
}

void KeyFingers::onDisable() {
    std::erase(enabledOnes(), this);
    for (auto& finger : fingers_) {
        // A finger that is down has to be lifted here, since `feedAll` no longer reaches this
        // component.
        if (std::exchange(finger.isDown, false)) InputFeed::release(finger.source, true);
        EventSystem::aimFingerAt(finger.source, nullptr);
    }
}

void KeyFingers::setAim(Option<Vector2> origin, Option<Vector2> target) {
    aimOrigin_ = origin;
    aimTarget_ = target;
    aimPicture_ = Screen::size();
}

Option<Vector2> KeyFingers::pullOn(const SceneNode& control) const {
    // With two buttons the sticks start at index 2. Before the first enable `fingers_` is empty,
    // and the minimum keeps the offset within it.
    for (const auto& finger : std::span(fingers_).subspan(std::min(map->buttons.size(), fingers_.size()))) {
        if (finger.isDown && !finger.landedOnControl && finger.control && &finger.control->node() == &control)
            return some(finger.pull);
    }
    return None;
}

void KeyFingers::feedAll() {
    if (enabledOnes().empty()) return;
    // The window may have been resized since the last layout, before the devices were read; a finger goes where its
    // control is in the picture as it is now.
    Canvas::updateAll();
    for (auto* one : enabledOnes()) Debug::guarded([&] { one->feed(); }, one->id());
    InputFeed::flush();
}

void KeyFingers::feed() {
    // While something has the typing focus, `drive` is still called but gets no pull, so held
    // fingers lift instead of staying down.
    const bool listens = !EventSystem::focus();
    auto finger = fingers_.begin();
    for (const auto& button : map->buttons) drive(*finger++, listens && anyHeld(button.keys) ? some(Vector2()) : None);
    for (const auto& stick : map->sticks) {
        const auto pull = listens && isShown(finger->control) ? pullOf(stick) : None;
        // Settled as the finger lands and kept until it lands again, so dragging the held mouse
        // off the control does not change what `pullOn` reports.
        if (pull && !finger->isDown) finger->landedOnControl = isMouseOn(stick, *finger);
        drive(*finger, pull);
        ++finger;
    }
}

bool KeyFingers::isTouched() const {
    return std::ranges::any_of(Input::touches(), [](const Touch& touch) { return touch.source >= 0; });
}

bool KeyFingers::isMouseFree() const {
    // A real finger also works the mouse, and is meant for what it touches.
    if (isTouched()) return false;
    const auto graphic = Canvas::raycast(Input::mousePosition());
    const auto control = graphic ? EventSystem::controlAround(graphic->node()) : nullptr;
    const auto sticks = std::span(fingers_).subspan(map->buttons.size());
    // The mouse is free over anything that handles no pointer events, and also over a control that
    // contains one of the mapped sticks. Over another button it is not.
    return !control || std::ranges::any_of(sticks, [&](const Finger& stick) {
        return stick.control && stick.control->node().isChildOf(*control);
    });
}

bool KeyFingers::isAiming(const KeyMap::Stick& stick) const {
    return std::ranges::any_of(stick.aim, [this](KeyCode key) {
        if (!isMouseButton(key)) return Input::getKey(key);
        if (mouse == Mouse::Points) return false;
        const bool free = mouse == Mouse::Aims ? !isTouched() : isMouseFree();
        // A mouse button is claimed in the frame it goes down or not at all. After that the claim
        // decides, so a press that began on a button does not start to aim when the mouse slides
        // off it.
        if (Input::getKeyDown(key) && free) InputFeed::claim(key);
        return InputFeed::holdsClaim(key);
    });
}

bool KeyFingers::isMouseOn(const KeyMap::Stick& stick, const Finger& finger) const {
    // A held mouse has no place of its own: it aims wherever it is pressed.
    if (mouse != Mouse::AimsOffControls) return false;
    const bool aims =
        std::ranges::any_of(stick.aim, [](KeyCode key) { return isMouseButton(key) && InputFeed::holdsClaim(key); });
    return aims &&
           RectUtility::containsScreenPoint(*finger.control, Input::mousePosition(), eventCameraOf(*finger.control));
}

// Aiming goes before the keys, and the keys before the gamepad.
Option<Vector2> KeyFingers::pullOf(const KeyMap::Stick& stick) const {
    if (isAiming(stick)) {
        // Scales a point from the picture it was measured in to the present one: (960, 540) set at
        // 1920x1080 becomes (640, 360) at 1280x720.
        const auto inPicture = [this](Vector2 point) { return point * Screen::size() / aimPicture_; };
        const auto origin = aimOrigin_ ? inPicture(aimOrigin_.get()) : Screen::size() / 2;
        const auto target = aimTarget_ ? inPicture(aimTarget_.get()) : Input::mousePosition();
        return some((target - origin).normalized() * stick.reach);
    }
    // Opposite keys cancel out: left and right held together give 0 on that axis.
    const Vector2 keys(anyHeld(stick.right) - anyHeld(stick.left), anyHeld(stick.up) - anyHeld(stick.down));
    if (keys != Vector2()) return some(keys * stick.reach);

    Vector2 tilt;
    // Axes beyond the second are ignored, and a missing one stays at 0.
    for (int i = 0; i < std::min<int>(2, std::ssize(stick.axes)); ++i) tilt[i] = Input::getAxis(stick.axes[i]);
    // With `fullPull` and a reach of 0.95, a tilt of 0.5 pulls by 0.95 and one of 0.3 or less
    // lifts the finger. Without it, the tilt of 0.5 pulls by 0.475.
    if (tilt.magnitude() <= (stick.fullPull ? fullPullThreshold : 0)) return None;
    return some((stick.fullPull ? tilt.normalized() : tilt) * stick.reach);
}

void KeyFingers::drive(Finger& finger, Option<Vector2> pull) const {
    const float now = Time::unscaledTime();
    const bool isUsable = isShown(finger.control);
    // With a `minHold` of 0.06, a key tapped for a single frame keeps its finger down for 0.06
    // seconds, at its last pull. A control that is hidden lifts it at once.
    const bool lingers = finger.isDown && now - finger.settledAt < map->minHold;
    if (!isUsable || !(pull || lingers)) {
        if (std::exchange(finger.isDown, false)) InputFeed::release(finger.source, !isUsable);
        return;
    }
    const bool hasBase = isShown(finger.base);
    if (pull) finger.pull = pull.get();
    // While the base is not shown, the time starts again with every pull, so the minimum hold
    // counts from when the finger can really pull along it.
    if (!finger.isDown || (pull && !hasBase)) finger.settledAt = now;
    const auto position = hasBase ? screenPointOf(*finger.base, finger.pull) : screenPointOf(*finger.rest, {});
    // A finger that stays in place is not fed again.
    if (!finger.isDown || position != finger.position) InputFeed::touch(finger.source, position);
    finger.isDown = true;
    finger.position = position;
}

} // namespace kestrum
