#pragma once

#include "platform/lockstep/math/fp.h"
#include "platform/lockstep/session/button.h"
#include "platform/lockstep/session/player_ref.h"
#include "sim/state/fields/enums.h"
#include "sim/state/fields/field_list.h"
#include "sim/state/fwd.h"
#include "sim/values/asset_fwd.h"

namespace detrix {

enum class MovementType : uint8_t { Still, Left, FaceLeft, Right, FaceRight };
QEL_ENUM_NAMES(MovementType, Still, Left, FaceLeft, Right, FaceRight)

/// The side that the player aims at; `Default` is neither.
enum class TargetingDirection : uint8_t { Default, Left, Right };
QEL_ENUM_NAMES(TargetingDirection, Default, Left, Right)

enum class InputButtons : int32_t {
    jump = 1,
    melee = 2,
    ranged = 4,
    pickUpWeapon = 8,
    down = 16,
    up = 32,
    ability = 64
};
DETRIX_FLAG_OPERATORS(InputButtons)

namespace MovementType_ {

template <class A>
A fold(MovementType mt, A still, A left, A faceLeft, A right, A faceRight) {
    switch (mt) {
        case MovementType::Still: return still;
        case MovementType::Left: return left;
        case MovementType::FaceLeft: return faceLeft;
        case MovementType::Right: return right;
        case MovementType::FaceRight: return faceRight;
    }
    failUnknownValue("mt", mt);
}

inline bool notMoving(MovementType mt) { return fold(mt, true, false, true, false, true); }

} // namespace MovementType_

namespace TargetingDirection_ {

template <class A>
A fold(TargetingDirection td, A onDefault, A onLeft, A onRight) {
    switch (td) {
        case TargetingDirection::Default: return onDefault;
        case TargetingDirection::Left: return onLeft;
        case TargetingDirection::Right: return onRight;
    }
    failUnknownValue("td", td);
}

} // namespace TargetingDirection_

/// What one player does in one step.
struct Input {
    static constexpr uint8_t MASK_MOVEMENT_BITS = 7;
    static constexpr uint8_t MASK_TARGETING_DIRECTION = 24;
    static constexpr int32_t MAX_COUNT = maxPlayers;
    /// The bytes of the aims -1, +1 and 0.
    static constexpr FP aimStart = 1;
    static constexpr FP aimEnd = 255;
    static constexpr uint8_t defaultAim = 128;
    static const Input DEFAULT_PLAYING_INPUT;
    static const Input DEFAULT_BOT_INPUT;

    /// See `packPlayData`.
    uint8_t packedData = 0;
    /// See `packAim`.
    uint8_t aim = 0;
    Padding<2> padding;
    Button jump;
    Button melee;
    Button ranged;
    Button pickUpWeapon;
    Button down;
    Button up;
    Button ability;

    DETRIX_HASHED_FIELDS(463, packedData, aim, jump, melee, ranged, pickUpWeapon, down, up, ability)

    constexpr Input() = default;
    /// `aim` runs from -1 to 1.
    Input(uint8_t packedData, FP aim, Button jump, Button melee, Button ranged, Button pickUpWeapon, Button down,
          Button up, Button ability);

    uint8_t movementBits() const { return packedData & MASK_MOVEMENT_BITS; }
    uint8_t targetingDirectionBits() const { return (packedData & MASK_TARGETING_DIRECTION) >> targetingShift; }
    MovementType movementType() const { return movementTypeFromBits(movementBits()); }
    void setMovementType(MovementType movement) { packedData = packPlayData(movement, targetingDirection()); }
    TargetingDirection targetingDirection() const { return targetingDirectionFromBits(targetingDirectionBits()); }
    FP unpackedAim() const { return unpackAim(aim); }
    /// In radians.
    FP weaponRotation(const GameConfig& config) const { return weaponRotation_(unpackedAim(), config); }

    /// False unless `button` names exactly one button.
    bool IsDown(InputButtons button) const;
    bool WasPressed(InputButtons button) const;

    /// Takes over `next`, so that each button remembers the step of its last press and release.
    void advance(int32_t step, const Input& next);

    static uint8_t toBits(MovementType movement);
    static uint8_t toBits(TargetingDirection direction);
    /// Unknown bits are logged and read as `Still` or `Default`.
    static MovementType movementTypeFromBits(uint8_t bits);
    static TargetingDirection targetingDirectionFromBits(uint8_t bits);
    static uint8_t packPlayData(MovementType movement, TargetingDirection direction);
    /// An aim is a fraction of the largest aim angle, clamped to -1..1.
    static uint8_t packAim(FP aim);
    static FP unpackAim(uint8_t aim);
    static FP weaponRotation_(FP aim, const GameConfig& config);

    /// 23 bits on a stream in input mode.
    static void Serialize(Input& input, BitStream& stream);
    static Input Read(BitStream& stream);
    static void Write(BitStream& stream, Input input) { Serialize(input, stream); }

private:
    static constexpr int targetingShift = 3;

    constexpr explicit Input(uint8_t aim) : aim(aim) {}
};
inline constexpr Input Input::DEFAULT_PLAYING_INPUT{defaultAim};
inline constexpr Input Input::DEFAULT_BOT_INPUT{defaultAim};

/// A button as the attack state machine sees it.
struct ButtonState {
    bool isDown = false;
    bool wasPressed = false;

    constexpr ButtonState() = default;
    constexpr ButtonState(bool isDown, bool wasPressed) : isDown(isDown), wasPressed(wasPressed) {}
    ButtonState(const Button& button) : ButtonState(button.isDown(), button.wasPressed()) {}
};

} // namespace detrix
