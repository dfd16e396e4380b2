/*
 * Makes the reward screen's component types known to the engine's object registry, from the bar
 * controllers and single steps up to the screen itself. The same call then hands the screen's
 * sample to the menus preview.
 */
#include "menus/rewards/registration.h"

#include "menus/rewards/fill_bars.h"
#include "menus/rewards/match_reward_screen.h"
#include "menus/rewards/reward_screen_preview.h"
#include "platform/engine/content/registration.h"

namespace menus {

void registerRewardTypes() {
    kestrum::registerObjectTypes<FillXPBarController, FillTokensBarController, FillBarStepCharacter, FillBarStepWeapon,
                                 WeaponsXPStep>();
    kestrum::registerObjectTypes<SingleItemWithTextStep, SingleItemWithBarStep, CurrencyStep, ChestsStep, ChestButton,
                                 CurrencyBar, TokensStep>();
    kestrum::registerObjectTypes<MatchScoreSeparator, MatchScoreStep, RankStep, MatchRewardScreen>();
    RewardScreenSamples::addPreviewSample();
}

} // namespace menus
