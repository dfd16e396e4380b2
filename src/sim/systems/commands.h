#pragma once

#include "platform/lockstep/session/command.h"
#include "sim/values/links.h"

namespace detrix {

/// The sender's client runs smoothly, so the match need not wait for it.
struct PerformanceStabilized final : CommandOf<PerformanceStabilized> {};

/// In the tutorial: chooses the sender's starter weapon, or what an item spawner hands out.
struct SetRangedWeapon final : CommandOf<SetRangedWeapon> {
    int32_t spawnerId = 0;
    RangedWeaponDataLink weaponData;

    SetRangedWeapon() = default;
    SetRangedWeapon(int32_t spawnerId, RangedWeaponDataLink weaponData)
        : spawnerId(spawnerId), weaponData(std::move(weaponData)) {}

    void Serialize(BitStream& stream) override;
};

struct ExitTutorial final : CommandOf<ExitTutorial> {};

/// The tutorial leaves out the steps that need a touch screen.
struct SkipNontouchTutorialSteps final : CommandOf<SkipNontouchTutorialSteps> {};

/// A tutorial step that is waiting for its delay starts now.
struct SkipTutorialStep final : CommandOf<SkipTutorialStep> {};

/// Null for a command of another type.
template <class Wanted>
const Wanted* commandCast(const Command& command) {
    return dynamic_cast<const Wanted*>(&command);
}

namespace CommandSetup {
/// A command's position here is its id on the wire.
std::vector<std::unique_ptr<Command>> CreateCommands();
} // namespace CommandSetup

} // namespace detrix
