/*
 * Each call of `process` turns the touches and the mouse's state into calls on the handler
 * interfaces of scene nodes. A finger or mouse button has one lasting record, which goes through
 * press, drag and release, while `hover` keeps the chain of nodes it has entered. A raycast finds
 * the graphic under the pointer, and the nearest node from there upwards with a willing handler
 * gets the event. Handlers run in the middle of these steps and may change the scene or this
 * state, so press and drag targets are cleared before their closing event is sent.
 */
#include "platform/engine/ui/events/event_system.h"

#include <algorithm>
#include <map>

#include "platform/engine/input/input.h"
#include "platform/engine/system/debug.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/graphics/graphic.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

/// Pixels that a press may wander and still be a click.
constexpr float dragThreshold = 10;
constexpr int mouseButtons = 3;

struct Pointer : PointerEventData {
    bool isDown = false;
    bool mayDrag = false;
    // `pressed` is the node that was hit. The press and click targets are found from it at the
    // press, the drag target not before the drag begins.
    Handle<SceneNode> pressed, pressTarget, clickTarget, dragTarget;
    /// The hovered node and its ancestors, innermost first.
    std::vector<Handle<SceneNode>> entered;
};

struct State {
    /// By id. A map, because components keep the addresses.
    std::map<int, Pointer> pointers;
    // Keyed by a touch's `source`, whereas `pointers` is keyed by its `fingerId`.
    std::map<int64_t, Handle<SceneNode>> aimedFingers;
    Handle<SceneNode> focus;
    bool enabled = true;
    /// The picture's size in pixels that the pointers' positions are measured in.
    Vector2 pictureSize;
};

State& state() {
    // Never deleted, so it still stands while other statics are destroyed at exit.
    static auto& instance = *new State;
    return instance;
}

Pointer& pointerWithId(int id) {
    auto& pointer = state().pointers[id];
    pointer.pointerId = id;
    // The ids -1, -2 and -3 become the button values 0, 1 and 2.
    pointer.button = id < 0 ? static_cast<PointerButton>(-1 - id) : PointerButton::Primary;
    return pointer;
}

template <class Handler, class Test>
Handle<SceneNode> nearestWith(Handle<SceneNode> node, Test accepts) {
    // The node itself is tried first. Once a handler has accepted, the short circuit keeps the
    // node's other handlers from being asked.
    for (bool found = false; node; node = node->parent()) {
        forEachEnabled<Handler>(*node, [&](Handler& handler) { found = found || accepts(handler); });
        if (found) return node;
    }
    return nullptr;
}

template <class Handler>
Handle<SceneNode> nearestWith(Handle<SceneNode> node) {
    return nearestWith<Handler>(node, [](Handler&) { return true; });
}

template <class Handler>
void send(Handle<SceneNode> node, void (Handler::*event)(PointerEventData&), Pointer& pointer) {
    // An earlier handler may have doomed the target since it was looked up.
    if (!node || node->isDoomed()) return;
    forEachEnabled<Handler>(*node, [&](Handler& handler) { Debug::guarded([&] { (handler.*event)(pointer); }, node); });
}

// Compares the old chain of ancestors with the new one. Moving from a child to its sibling sends
// an exit to the first and an enter to the second, while their parent is in both chains and hears
// nothing. Both fields are updated before anything is sent, so handlers see the new state.
void hover(Pointer& pointer, Handle<SceneNode> node) {
    if (std::exchange(pointer.hovered, node) == node) return;
    const auto before = std::exchange(pointer.entered, {});
    for (; node; node = node->parent()) pointer.entered.push_back(node);
    for (const auto left : before) {
        if (!std::ranges::count(pointer.entered, left)) send(left, &PointerHoverHandler::handlePointerExit, pointer);
    }
    for (const auto met : pointer.entered) {
        if (!std::ranges::count(before, met)) send(met, &PointerHoverHandler::handlePointerEnter, pointer);
    }
}

Handle<SceneNode> nodeAt(Vector2 position) {
    const auto graphic = Canvas::raycast(position);
    return graphic ? &graphic->node() : nullptr;
}

void moveTo(Pointer& pointer, Vector2 position) {
    pointer.delta = position - pointer.position;
    pointer.position = position;
}

// Finds the targets but sends nothing; the caller sends the down event. With the delta cleared,
// the `drag` that follows in the same frame has no movement to act on.
void press(Pointer& pointer, Handle<SceneNode> node) {
    const auto canvas = node ? Canvas::around(*node) : nullptr;
    pointer.pressCamera = canvas ? canvas->eventCamera() : nullptr;
    pointer.pressPosition = pointer.position;
    pointer.delta = {};
    pointer.isDown = pointer.mayDrag = pointer.eligibleForClick = true;
    pointer.pressed = node;
    pointer.pressTarget = nearestWith<PointerPressHandler>(node);
    pointer.clickTarget = nearestWith<PointerClickHandler>(node);
    // A press that hits no node clears the focus too.
    if (const auto focus = state().focus; focus && !(node && node->isChildOf(*focus))) state().focus = nullptr;
}

void beginDrag(Pointer& pointer) {
    // Cleared first, so the handlers are asked once per press. If all refuse, the press goes on
    // and can still end in a click.
    pointer.mayDrag = false;
    pointer.dragTarget =
        nearestWith<DragHandler>(pointer.pressed, [&](DragHandler& handler) { return handler.acceptsDrag(pointer); });
    if (!pointer.dragTarget) return;
    pointer.dragging = true;
    // A node that takes both press and drag keeps its press. If the drag goes elsewhere, say to a
    // list around a button, the button gets its up event now and the click is off.
    if (pointer.dragTarget != pointer.pressTarget) {
        pointer.eligibleForClick = false;
        send(std::exchange(pointer.pressTarget, nullptr), &PointerPressHandler::handlePointerUp, pointer);
    }
    send(pointer.dragTarget, &DragHandler::handleBeginDrag, pointer);
}

void drag(Pointer& pointer) {
    if (!pointer.isDown || pointer.delta == Vector2()) return;
    // Measured from the press, not from the last frame: pressed at (100, 100), a pointer at (106,
    // 108) is 10 pixels away and starts the drag. The same call then sends the first `handleDrag`.
    if (pointer.mayDrag && Vector2::distance(pointer.position, pointer.pressPosition) >= dragThreshold) {
        beginDrag(pointer);
    }
    send(pointer.dragTarget, &DragHandler::handleDrag, pointer);
}

/// `over` is null for a press that ends without a click.
void release(Pointer& pointer, Handle<SceneNode> over) {
    // The flag falls before any handler runs, so a repeated release does nothing.
    if (!std::exchange(pointer.isDown, false)) return;
    send(std::exchange(pointer.pressTarget, nullptr), &PointerPressHandler::handlePointerUp, pointer);
    // Compares the click handlers' nodes, not the graphics hit, so a press on a button's label may
    // end on its icon. Eligibility is read after the up event, whose handler can thus still cancel
    // the click.
    if (pointer.eligibleForClick && pointer.clickTarget == nearestWith<PointerClickHandler>(over)) {
        send(pointer.clickTarget, &PointerClickHandler::handlePointerClick, pointer);
    }
    send(std::exchange(pointer.dragTarget, nullptr), &DragHandler::handleEndDrag, pointer);
    pointer.eligibleForClick = pointer.dragging = false;
}

void cancel(Pointer& pointer) {
    release(pointer, nullptr);
    hover(pointer, nullptr);
}

/// Keeps the pointers' positions in step with the input's when the picture is rescaled, so that a press under way
/// neither seems to jump, which would start a drag, nor ends elsewhere.
void followPicture() {
    const Vector2 size = Screen::size(), before = std::exchange(state().pictureSize, size);
    // A zero size means that none has been noted yet. Otherwise, from 1920x1080 to 960x540 a
    // position of (400, 200) becomes (200, 100).
    if (before == size || before == Vector2()) return;
    for (auto& [id, pointer] : state().pointers) {
        pointer.position = pointer.position * size / before;
        pointer.pressPosition = pointer.pressPosition * size / before;
    }
}

void processTouch(const Touch& touch) {
    auto& pointer = pointerWithId(touch.fingerId);
    // A touch whose press was cancelled, as by switching the system off, stays ignored until it
    // begins anew.
    if (touch.phase != TouchPhase::Began && !pointer.isDown) return;
    const auto aimed = state().aimedFingers.find(touch.source);
    const auto node = aimed != state().aimedFingers.end() ? aimed->second : nodeAt(touch.position);
    moveTo(pointer, touch.position);
    // The press comes before `hover`, so enter handlers already see its position and camera; the
    // down event waits until after them.
    if (touch.phase == TouchPhase::Began) press(pointer, node);
    hover(pointer, node);
    if (touch.phase == TouchPhase::Began) send(pointer.pressTarget, &PointerPressHandler::handlePointerDown, pointer);
    drag(pointer);
    if (touch.phase == TouchPhase::Ended) release(pointer, node);
    // After an ended touch this just ends the hover. One that is over for another reason is
    // released here, without a click.
    if (touch.isOver()) cancel(pointer);
}

void processMouseButton(int button, Handle<SceneNode> node) {
    auto& pointer = pointerWithId(-1 - button);
    moveTo(pointer, Input::mousePosition());
    // Just the primary button sends enter and exit events, or the one cursor would send them three
    // times.
    button == 0 ? hover(pointer, node) : void(pointer.hovered = node);
    if (Input::getMouseButtonDown(button)) {
        // Ends a press that is still open, without a click, before the new one overwrites its
        // targets.
        release(pointer, nullptr);
        press(pointer, node);
        send(pointer.pressTarget, &PointerPressHandler::handlePointerDown, pointer);
    }
    drag(pointer);
    // A button that is no longer held but reports no release this frame ends its press without a
    // click.
    if (!Input::getMouseButton(button)) release(pointer, Input::getMouseButtonUp(button) ? node : nullptr);
}

void processMouse() {
    const auto node = nodeAt(Input::mousePosition());
    for (int button = 0; button < mouseButtons; ++button) processMouseButton(button, node);
    auto& pointer = pointerWithId(-1);
    pointer.scrollDelta = Input::mouseScrollDelta();
    if (pointer.scrollDelta != Vector2()) send(nearestWith<ScrollHandler>(node), &ScrollHandler::handleScroll, pointer);
}

} // namespace

bool EventSystem::enabled() { return state().enabled; }
void EventSystem::setEnabled(bool enabled) { state().enabled = enabled; }
Handle<SceneNode> EventSystem::focus() { return state().focus; }
void EventSystem::setFocus(Handle<SceneNode> node) { state().focus = node; }

void EventSystem::aimFingerAt(int64_t source, Handle<SceneNode> node) {
    // Storing null ends the aim, since the sweep drops entries whose handle tests as null.
    state().aimedFingers[source] = node;
    std::erase_if(state().aimedFingers, [](const auto& entry) { return !entry.second; });
}

Handle<SceneNode> EventSystem::controlAround(Handle<SceneNode> node) {
    return nearestWith<SceneComponent>(node, [](SceneComponent& component) {
        return isInstance<PointerPressHandler>(component) || isInstance<PointerClickHandler>(component) ||
               isInstance<DragHandler>(component);
    });
}

void EventSystem::process() {
    followPicture();
    if (!state().enabled) {
        // Repeated each frame while off, which has no effect once a pointer is released and hovers
        // over nothing.
        for (auto& [id, pointer] : state().pointers) cancel(pointer);
        return;
    }
    bool screenIsTouched = false;
    // By index, since a handler may feed input.
    for (size_t i = 0; i < Input::touches().size(); ++i) {
        // A copy, which stays valid if a handler's input makes the list grow.
        const auto touch = Input::touches()[i];
        screenIsTouched |= touch.source >= 0;
        if (touch.source != InputFeed::mouseFinger) processTouch(touch);
    }
    // A real finger also works the mouse, which must not press a second time.
    screenIsTouched ? cancel(pointerWithId(-1)) : processMouse();
}

void EventSystem::reset() {
    // The records are blanked in place, because components may hold their addresses. No handler is
    // told, and `pointerWithId` sets id and button again at the next use.
    for (auto& [id, pointer] : state().pointers) pointer = {};
    state().aimedFingers.clear();
    state().focus = nullptr;
    state().enabled = true;
    state().pictureSize = {};
}

} // namespace kestrum
