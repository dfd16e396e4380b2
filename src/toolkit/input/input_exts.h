#pragma once

#include "platform/engine/input/input.h"
#include "toolkit/async/frame_routine.h"

namespace vrk {

/// True when any of the keys is held, went down in this frame, or went up.
namespace InputExts {

bool getKey(std::span<const KeyCode> keys);
bool getKeyDown(std::span<const KeyCode> keys);
bool getKeyUp(std::span<const KeyCode> keys);

} // namespace InputExts

/// The engine's keyboard, for what reads keys through `getKey`, `getKeyDown` and `getKeyUp`, such as
/// `KeyCodeWithModifiers`.
struct EngineInput {
    static bool getKey(KeyCode code) { return Input::getKey(code); }
    static bool getKeyDown(KeyCode code) { return Input::getKeyDown(code); }
    static bool getKeyUp(KeyCode code) { return Input::getKeyUp(code); }
};

/// A single finger, or else the primary mouse button.
namespace Pointer {

inline constexpr int MOUSE_BTN_FIRST = 0;

/// Pressed in this frame.
bool isDown();
bool held();
/// A state, not an event.
inline bool isUp() { return !held(); }
inline Vector2 currentPosition() { return Input::mousePosition(); }

} // namespace Pointer

/// Follows the tilt of the device within -1..1 and drifts back to the centre.
class GyroOffset {
public:
    /// Enabled from its first use.
    static GyroOffset& instance();

    GyroOffset() { setEnabled(true); }
    GyroOffset(const GyroOffset&) = delete;
    ~GyroOffset() { setEnabled(false); }

    bool enabled() const { return updateFrameRoutine_ != nullptr; }
    /// Turning it off centres the offset and leaves the gyroscope on.
    void setEnabled(bool enabled);

    Vector2 offset;
    Vector2 axisLocks = Vector2::one;
    /// The share of the offset that each frame takes away.
    float friction = 0.01f;

private:
    void step();

    FrameRoutinePtr updateFrameRoutine_;
};

/// Moves its node against the tilt of the device.
class GyroParallaxed final : public SceneComponent {
public:
    float zValue = 0;
    QEL_FIELDS(zValue)

private:
    void update() override;
};

} // namespace vrk
