/*
 * Registers the progress bar, reward step and victory screen components with the engine in a
 * single call. Of the step classes in `reward_step.h` only `RewardStepRank` is listed;
 * `RewardStep`, `RewardStepAnimated` and `RewardStepWithDoubler` are not.
 */
#include "game/screens/screen_types.h"

#include "game/screens/rewards/particle_token_controller.h"
#include "game/screens/rewards/progress_bars.h"
#include "game/screens/rewards/reward_step.h"
#include "game/screens/victory/victory_screen.h"
#include "game/screens/victory/victory_screen_preview.h"
#include "platform/engine/content/registration.h"

namespace game {

void registerScreenTypes() {
    registerObjectTypes<ProgressBarFill, ProgressBarStretch, ProgressBarFillWithText, ProgressBarStretchWithText>();
    registerObjectTypes<Doubler, RewardStepRank, RewardParticle, ParticleTokenController>();
    registerObjectTypes<VictoryScreen, VictoryCharacterPanel, VictoryScreenPreview>();
}

} // namespace game
