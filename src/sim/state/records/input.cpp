/*
 * Converts a player's movement, targeting side and aim to and from two packed bytes, and answers
 * button queries by flag through one table of member pointers. The bytes go out through
 * `packPlayData` and `packAim` and come back through the `FromBits` methods and `unpackAim`, so
 * the two directions have to change together. `advance` merges a new step's input into the stored
 * one.
 */
#include "sim/state/records/input.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/assets/game_config.h"
#include "sim/state/fields/field_stream.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

/// In the order of the bits of `InputButtons`.
constexpr Button Input::*buttons[] = {&Input::jump, &Input::melee, &Input::ranged, &Input::pickUpWeapon,
                                      &Input::down, &Input::up,    &Input::ability};

Button buttonNamed(const Input& input, InputButtons name) {
    for (size_t bit = 0; bit < std::size(buttons); ++bit) {
        // `ranged` is 4, or 1 << 2, and so picks entry 2. A combination such as 5 equals no single
        // bit and ends in the default button below.
        if (bitsOf(name) == 1 << bit) return input.*buttons[bit];
    }
    return {};
}

} // namespace

Input::Input(uint8_t packedData, FP aim, Button jump, Button melee, Button ranged, Button pickUpWeapon, Button down,
             Button up, Button ability)
    : packedData(packedData),
      aim(packAim(aim)),
      jump(jump),
      melee(melee),
      ranged(ranged),
      pickUpWeapon(pickUpWeapon),
      down(down),
      up(up),
      ability(ability) {}

bool Input::IsDown(InputButtons button) const { return buttonNamed(*this, button).isDown(); }

bool Input::WasPressed(InputButtons button) const { return buttonNamed(*this, button).wasPressed(); }

void Input::advance(int32_t step, const Input& next) {
    packedData = next.packedData;
    aim = next.aim;
    // Only the down state is taken from `next`. Copying the whole button would lose the steps of
    // earlier presses and releases that this input has gathered.
    for (const auto button : buttons) (this->*button).update(step, (next.*button).isDown());
}

uint8_t Input::toBits(MovementType movement) { return MovementType_::fold<uint8_t>(movement, 0, 1, 2, 3, 4); }

uint8_t Input::toBits(TargetingDirection direction) { return TargetingDirection_::fold<uint8_t>(direction, 0, 1, 2); }

MovementType Input::movementTypeFromBits(uint8_t bits) {
    // The mask lets three bits through, so 5, 6 and 7 can arrive although they name no movement.
    // Casting them would make a later `fold` fail.
    if (bits <= bitsOf(MovementType::FaceRight)) return static_cast<MovementType>(bits);
    gameLog().error(format("Unknown movement bits: {0}, returning still.", bits));
    return MovementType::Still;
}

TargetingDirection Input::targetingDirectionFromBits(uint8_t bits) {
    if (bits <= bitsOf(TargetingDirection::Right)) return static_cast<TargetingDirection>(bits);
    gameLog().error(format("Unknown targeting direction bits: {0}, returning default.", bits));
    return TargetingDirection::Default;
}

uint8_t Input::packPlayData(MovementType movement, TargetingDirection direction) {
    // `FaceRight` (4) with `Right` (2) gives 4 | 2 << 3 = 20; reading back, 20 & 7 = 4 and (20 &
    // 24) >> 3 = 2.
    return static_cast<uint8_t>(toBits(movement) | toBits(direction) << targetingShift);
}

uint8_t Input::packAim(FP aim) {
    return static_cast<uint8_t>(FPExts::remapClamped(aim, -1, 1, aimStart, aimEnd).asInt());
}

FP Input::unpackAim(uint8_t aim) { return FPExts::remap(aim, aimStart, aimEnd, -1, 1); }

FP Input::weaponRotation_(FP aim, const GameConfig& config) { return aim * config.maxAimAngle.radians; }

void Input::Serialize(Input& input, BitStream& stream) { detrix::Serialize(input, stream); }

Input Input::Read(BitStream& stream) { return readRecord<Input>(stream); }

} // namespace detrix
