/*
 * Serializes the fields of the weapon command and builds the list of command prototypes.
 */
#include "sim/systems/commands.h"

#include "platform/lockstep/stream/bit_stream.h"

namespace detrix {

void SetRangedWeapon::Serialize(BitStream& stream) {
    stream.Serialize(spawnerId);
    stream.Serialize(weaponData.guid);
}

std::vector<std::unique_ptr<Command>> CommandSetup::CreateCommands() {
    std::vector<std::unique_ptr<Command>> prototypes;
    // Add new commands at the end: an insertion shifts the ids of those after it, and both ends
    // must use the same order.
    prototypes.push_back(std::make_unique<PerformanceStabilized>());
    prototypes.push_back(std::make_unique<SetRangedWeapon>());
    prototypes.push_back(std::make_unique<ExitTutorial>());
    prototypes.push_back(std::make_unique<SkipNontouchTutorialSteps>());
    prototypes.push_back(std::make_unique<SkipTutorialStep>());
    return prototypes;
}

} // namespace detrix
