/*
 * Holds the state of the input devices for the current frame and applies fed events to it in
 * order. What is fed is queued as a `Change`; `beginFrame` clears what lasted one frame and then
 * calls `flush`, which works through the queue until a change has to wait. That waiting keeps a
 * press and its release visible in separate frames even when both arrive together. Readers of
 * positions first call `followPicture`, since the picture can change size between frames or within
 * one.
 */
#include "platform/engine/input/input.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <functional>

#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

constexpr float deadZone = 0.2f;
constexpr float multiTapSeconds = 0.3f, multiTapPixels = 30;

using Keys = std::bitset<keyCodeLimit>;

/// Answers false, having changed nothing, when it has to wait for the next frame.
using Change = std::function<bool()>;

struct Devices {
    std::vector<Change> pending;
    Keys held, wentDown, wentUp, claimed;
    std::vector<TypingEvent> typing;
    Vector2 mousePosition, mouseDelta, scroll;
    std::array<float, static_cast<size_t>(GamepadAxis::RightTrigger) + 1> axes{};
    std::vector<Touch> touches;
    // The count of 0 keeps a first press soon after the start and near the origin from counting as
    // a second tap.
    Touch lastTap{.tapCount = 0};
    float lastTapTime = 0;
    InputSettings settings;
    Gyroscope gyro;
    /// The picture's size in pixels that the positions above are measured in.
    Vector2 pictureSize;
};

Devices& devices() {
    // Allocated and never destroyed, so it remains usable while other statics are destroyed at
    // exit.
    static auto& instance = *new Devices;
    return instance;
}

bool has(const Keys& keys, KeyCode key) {
    // A negative code turns into a huge number here and so fails the range check, which answers
    // false.
    const auto code = static_cast<size_t>(key);
    return code < keys.size() && keys[code];
}

KeyCode mouseKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + checkIndex(button, 5)); }

void setKey(KeyCode key, bool down) {
    auto& state = devices();
    const auto code = checkIndex(static_cast<int>(key), keyCodeLimit);
    // Only a change of state marks the key, so a key that repeats while held goes down just once.
    if (state.held[code] != down) (down ? state.wentDown : state.wentUp).set(code);
    state.held[code] = down;
}

Touch* findTouch(int64_t source) {
    auto& touches = devices().touches;
    const auto found = std::ranges::find(touches, source, &Touch::source);
    return found == touches.end() ? nullptr : &*found;
}

void mirrorOnMouse(const Touch& touch) {
    // Negative sources, the mouse's own finger among them, are left out: `applyKey` and
    // `applyMouseMove` already set the mouse for that one.
    if (!devices().settings.simulateMouseWithTouches || touch.source < 0 || touch.fingerId != 0) return;
    devices().mousePosition = touch.position;
    setKey(KeyCode::Mouse0, !touch.isOver());
}

Touch& beginTouch(int64_t source, Vector2 position) {
    auto& state = devices();
    // The id then rises to the first free one: with 0 and 2 listed, the new finger gets 1. A
    // finger that is over keeps its id until the next frame drops it.
    Touch touch{.position = position, .source = source};
    while (std::ranges::count(state.touches, touch.fingerId, &Touch::fingerId) > 0) ++touch.fingerId;
    const bool isQuick = Time::unscaledTime() - state.lastTapTime <= multiTapSeconds;
    // Each press is compared with the one before it, not with the first of the run. After a double
    // tap, a third press within 0.3 seconds and 30 pixels gets 1 + 2 = 3.
    if (isQuick && Vector2::distance(position, state.lastTap.position) <= multiTapPixels)
        touch.tapCount += state.lastTap.tapCount;
    state.lastTap = touch;
    state.lastTapTime = Time::unscaledTime();
    return state.touches.emplace_back(touch);
}

bool applyTouch(int64_t source, Vector2 position) {
    auto* touch = findTouch(source);
    if (!touch) touch = &beginTouch(source, position);
    // The source ended its touch in this frame and is still listed, so a new press has to wait
    // until `beginFrame` removes the old one.
    if (touch->isOver()) return false;
    if (touch->position != position) {
        // The press must be seen where it happened.
        if (touch->phase == TouchPhase::Began) return false;
        // Adds up, since several moves may be applied in one frame.
        touch->deltaPosition += position - touch->position;
        touch->position = position;
        touch->phase = TouchPhase::Moved;
    }
    mirrorOnMouse(*touch);
    return true;
}

bool applyRelease(int64_t source, bool canceled) {
    auto* touch = findTouch(source);
    // Answering true drops a release that has no touch to end; false would hold up the queue
    // behind it for good.
    if (!touch || touch->isOver()) return true;
    if (touch->phase == TouchPhase::Began) return false;
    touch->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    mirrorOnMouse(*touch);
    return true;
}

bool applyKey(KeyCode key, bool down) {
    auto& state = devices();
    // A key can't go both down and up in one frame. Down, up and down fed together therefore show
    // in three successive frames.
    if (has(down ? state.wentUp : state.wentDown, key)) return false;
    if (key == KeyCode::Mouse0) {
        if (down && state.settings.mouseIsFinger && !applyTouch(InputFeed::mouseFinger, state.mousePosition))
            return false;
        // Doesn't ask for `mouseIsFinger`, so a finger that began before the setting was switched
        // off still ends.
        if (!down && !applyRelease(InputFeed::mouseFinger, false)) return false;
    }
    setKey(key, down);
    // Runs for repeats as well, which `setKey` ignores: a held key gives one press but a typing
    // event for each repeat.
    if (down && key < KeyCode::Mouse0) state.typing.push_back({key});
    return true;
}

bool applyMouseMove(Vector2 position) {
    auto& state = devices();
    const auto* finger = findTouch(InputFeed::mouseFinger);
    if (finger && !applyTouch(InputFeed::mouseFinger, position)) return false;
    state.mouseDelta += position - state.mousePosition;
    state.mousePosition = position;
    return true;
}

/// A position fed while the picture was `fedIn` pixels, in the pixels of the picture as it is now: a lowered
/// resolution or a resized window may have rescaled it since.
Vector2 inPicture(Vector2 position, Vector2 fedIn) { return position * Screen::size() / fedIn; }

/// Brings the held positions and this frame's movements into the picture as it is now, so that a press under way ends
/// where it was made. The picture may change within a frame, after the devices were read, so every reader calls it.
void followPicture() {
    auto& state = devices();
    const Vector2 size = Screen::size();
    if (state.pictureSize == size) return;
    // Before the first call there is no earlier size, and scaling by it would divide by zero.
    if (state.pictureSize != Vector2()) {
        const auto follow = [was = state.pictureSize](Vector2& position) { position = inPicture(position, was); };
        follow(state.mousePosition);
        follow(state.mouseDelta);
        follow(state.lastTap.position);
        for (auto& touch : state.touches) {
            follow(touch.position);
            follow(touch.deltaPosition);
        }
    }
    state.pictureSize = size;
}

void enqueue(Change change) { devices().pending.push_back(std::move(change)); }

template <class Action>
void enqueueAlways(Action action) {
    enqueue([action] {
        action();
        return true;
    });
}

void beginFrame() {
    auto& state = devices();
    state.wentDown = state.wentUp = {};
    // A claim is dropped only in the frame after the release, so `getKeyUp` doesn't show the end
    // of a claimed press either.
    state.claimed &= state.held;
    state.typing.clear();
    state.mouseDelta = state.scroll = {};
    // Finished touches have been listed for their frame. They must go before the flush, or a new
    // press by the same source would have to wait again.
    std::erase_if(state.touches, std::mem_fn(&Touch::isOver));
    for (auto& touch : state.touches) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = {};
    }
    InputFeed::flush();
}

float keyAxis(KeyCode less, KeyCode otherLess, KeyCode more, KeyCode otherMore, GamepadAxis stick) {
    // Opposite keys cancel out to 0, and then the stick decides; otherwise the keys overrule it.
    const int keys =
        (Input::getKey(more) || Input::getKey(otherMore)) - (Input::getKey(less) || Input::getKey(otherLess));
    return keys != 0 ? keys : Input::getAxis(stick);
}

} // namespace

bool Input::getKey(KeyCode key) { return has(devices().held & ~devices().claimed, key); }
bool Input::getKeyDown(KeyCode key) { return has(devices().wentDown & ~devices().claimed, key); }
bool Input::getKeyUp(KeyCode key) { return has(devices().wentUp & ~devices().claimed, key); }
// Unlike the three functions above, this one counts claimed keys too.
bool Input::anyKeyDown() { return devices().wentDown.any(); }
std::span<const TypingEvent> Input::typing() { return devices().typing; }

bool Input::getMouseButton(int button) { return getKey(mouseKey(button)); }
bool Input::getMouseButtonDown(int button) { return getKeyDown(mouseKey(button)); }
bool Input::getMouseButtonUp(int button) { return getKeyUp(mouseKey(button)); }
Vector2 Input::mousePosition() {
    followPicture();
    return devices().mousePosition;
}
Vector2 Input::mouseDelta() {
    followPicture();
    return devices().mouseDelta;
}
Vector2 Input::mouseScrollDelta() { return devices().scroll; }
std::span<const Touch> Input::touches() {
    followPicture();
    return devices().touches;
}
InputSettings& Input::settings() { return devices().settings; }
Gyroscope& Input::gyro() { return devices().gyro; }

float Input::getAxis(GamepadAxis axis) {
    const float value = devices().axes.at(static_cast<size_t>(axis));
    // Rescales what lies beyond the dead zone so that the value starts from 0 at its edge: 0.6
    // gives (0.6 - 0.2) / 0.8 = 0.5, and -0.6 gives -0.5.
    return std::abs(value) > deadZone ? math::sign(value) * math::inverseLerp(deadZone, 1, std::abs(value)) : 0;
}

float Input::getAxis(std::string_view name) {
    using enum KeyCode;
    if (name == "Horizontal") return keyAxis(A, LeftArrow, D, RightArrow, GamepadAxis::LeftX);
    if (name == "Vertical") return keyAxis(S, DownArrow, W, UpArrow, GamepadAxis::LeftY);
    if (name == "joystickAxis4") return getAxis(GamepadAxis::RightX);
    if (name == "joystickAxis5") return getAxis(GamepadAxis::RightY);
    if (name == "Mouse X") return mouseDelta().x;
    if (name == "Mouse Y") return mouseDelta().y;
    fail<ArgumentException>("There is no input axis '{0}'.", name);
}

void InputFeed::key(KeyCode key, bool down) {
    checkIndex(static_cast<int>(key), keyCodeLimit);
    if (key != KeyCode::None) enqueue([=] { return applyKey(key, down); });
}

void InputFeed::text(std::string typed) {
    enqueueAlways([typed = std::move(typed)] { devices().typing.push_back({.text = typed}); });
}

void InputFeed::mouseMove(Vector2 position) {
    // The size is noted when the move is fed, because the change may be applied later: x = 500 in
    // a picture 1000 wide becomes 250 if it is 500 wide by then.
    enqueue([=, fedIn = Screen::size()] { return applyMouseMove(inPicture(position, fedIn)); });
}

void InputFeed::mouseNudge(Vector2 delta) {
    const auto area = Screen::pictureInWindow();
    // With a picture 500 pixels wide shown 1000 wide in the window, a nudge of 10 becomes 5.
    const Vector2 inPixels = delta * Screen::size() / area.size();
    enqueueAlways([=, fedIn = Screen::size()] { devices().mouseDelta += inPicture(inPixels, fedIn); });
}

void InputFeed::scroll(Vector2 notches) {
    enqueueAlways([=] { devices().scroll += notches; });
}

void InputFeed::axis(GamepadAxis axis, float value) {
    enqueueAlways([=] { devices().axes.at(static_cast<size_t>(axis)) = value; });
}

void InputFeed::touch(int64_t finger, Vector2 position) {
    enqueue([=, fedIn = Screen::size()] { return applyTouch(finger, inPicture(position, fedIn)); });
}

void InputFeed::release(int64_t finger, bool canceled) {
    enqueue([=] { return applyRelease(finger, canceled); });
}

void InputFeed::releaseAll() {
    enqueue([] {
        auto& state = devices();
        // Waits while a press is new in this frame. This also means that `applyRelease` below has
        // no touch in `Began` to refuse.
        if (state.wentDown.any() || std::ranges::count(state.touches, TouchPhase::Began, &Touch::phase) > 0)
            return false;
        for (const auto& touch : state.touches) applyRelease(touch.source, true);
        state.wentUp |= std::exchange(state.held, {});
        state.axes = {};
        return true;
    });
}

void InputFeed::claim(KeyCode key) {
    if (!Input::getKey(key)) return;
    devices().claimed.set(static_cast<size_t>(key));
    if (key != KeyCode::Mouse0) return;
    // The finger vanishes without an `Ended` or `Canceled` phase. The later button release finds
    // no touch and goes through.
    std::erase_if(devices().touches, [](const Touch& touch) { return touch.source == mouseFinger; });
}

bool InputFeed::holdsClaim(KeyCode key) { return has(devices().held & devices().claimed, key); }

void InputFeed::flush() {
    followPicture();
    auto& pending = devices().pending;
    // Stops at the first change that has to wait and leaves all later ones queued behind it, even
    // for other keys, so that the order in which they were fed is kept.
    size_t applied = 0;
    while (applied < pending.size() && pending[applied]()) ++applied;
    pending.erase(pending.begin(), pending.begin() + applied);
}

void registerInput() {
    FrameLoop::hooks(Phase::Input).add(beginFrame);
    // Also discards changes still queued and returns the settings to their defaults.
    FrameLoop::onReset().add([] { devices() = Devices(); });
}

} // namespace kestrum
