#pragma once

#include "core/math/key_code.h"
#include "platform/engine/content/asset.h"
#include "platform/engine/input/input.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace kestrum {

/// Which keys, mouse buttons and gamepad sticks stand in for fingers on which on-screen controls. A control is named
/// by its node, a rectangle somewhere below the `KeyFingers`; one that is inactive is left alone.
class KeyMap final : public Asset {
public:
    /// A finger rests on the middle of the control while any of the keys is held.
    struct Button {
        std::string control;
        std::vector<KeyCode> keys;
        QEL_FIELDS(required(control), keys)
    };

    /// A finger presses the control and pulls away from the middle of `base` towards its edge.
    struct Stick {
        std::string control;
        /// The stick's ring, if it is not the control itself. While it is inactive the finger waits on the middle of
        /// `rest` for it to appear.
        std::string base;
        /// Where the finger lands, inside the control: the stick's home, where it shows while no thumb holds it, so
        /// that the ring appears where the player saw it and not over what the stick steers. None is the control.
        std::string rest;
        std::vector<KeyCode> left, right, up, down;
        /// A gamepad's x and y.
        std::vector<GamepadAxis> axes;
        /// While one of these is held it points from the aim origin to the mouse.
        std::vector<KeyCode> aim;
        /// A full pull, as a share of the way to the edge.
        float reach = 0.95f;
        /// Any pull of the gamepad's stick is a full one, so that letting go does not pass through the middle.
        bool fullPull = false;
        QEL_FIELDS(required(control), base, rest, left, right, up, down, axes, aim, reach, fullPull)
    };

    std::vector<Button> buttons;
    std::vector<Stick> sticks;
    /// Seconds that a finger stays at least, so that a reader that polls less often than every frame sees each tap.
    float minHold = 0.06f;
    QEL_FIELDS(buttons, sticks, minHold)
};

/// Works the controls below it by a key map, unless something has the typing focus. Its fingers are ordinary touches,
/// but their pointer events reach only their own control. A mouse button that aims is hidden from everything else,
/// except when it is pressed on a button or the like.
class KeyFingers final : public SceneComponent {
public:
    Handle<KeyMap> map;
    QEL_FIELDS(required(map))

    /// What a mouse button that aims does.
    enum class Mouse {
        /// It aims, unless it is pressed on a control.
        AimsOffControls,
        /// It aims wherever it is pressed, as while the game holds the mouse and hides its cursor.
        Aims,
        /// It leaves its presses to the pointer events, as while the game lets the mouse go.
        Points,
    };
    QEL_NESTED_ENUM_NAMES(Mouse, AimsOffControls, Aims, Points)

    Mouse mouse = Mouse::AimsOffControls;

    /// The screen points that the mouse aims from and at, in the picture as it is: without an origin, the middle of the
    /// screen; without a target, the mouse's own. They follow the picture when it changes size, until they are next
    /// set, since the game measures them once a frame and a lowered resolution or a resized window may come between.
    void setAim(Option<Vector2> origin, Option<Vector2> target);
    /// The pull, in -1..1 along the base, of the stick's finger that is down on `control`; none while none is. The
    /// finger pulls from the frame it lands in, while a base that appears where it lands shows the pull only after.
    /// None too for a press of the mouse that landed on the control itself: the base appears under it, and starts from
    /// its middle as under a thumb.
    Option<Vector2> pullOn(const SceneNode& control) const;

    /// Moves the fingers of every enabled one, once the devices are read.
    static void feedAll();

private:
    struct Finger {
        int64_t source = 0;
        Handle<RectTransform> control, base, rest;
        bool isDown = false;
        Vector2 position;
        /// In -1..1 along each axis of the base.
        Vector2 pull;
        /// The press that put it down was the mouse's, on the control.
        bool landedOnControl = false;
        /// The unscaled time since which it has stood where it should.
        float settledAt = 0;
    };

    void onEnable() override;
    void onDisable() override;
    Handle<RectTransform> findControl(const std::string& name) const;
    void feed();
    bool isTouched() const;
    bool isMouseFree() const;
    bool isAiming(const KeyMap::Stick& stick) const;
    /// Whether the mouse, not held, aims the stick from a press on the stick's own control.
    bool isMouseOn(const KeyMap::Stick& stick, const Finger& finger) const;
    Option<Vector2> pullOf(const KeyMap::Stick& stick) const;
    /// With no pull the finger lifts.
    void drive(Finger& finger, Option<Vector2> pull) const;

    /// Those of the buttons, then those of the sticks.
    std::vector<Finger> fingers_;
    Option<Vector2> aimOrigin_, aimTarget_;
    /// The picture's size in pixels that the aim's points are measured in.
    Vector2 aimPicture_;
};

} // namespace kestrum
