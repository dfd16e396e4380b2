#pragma once

#include "menus/rewards/match_reward_screen.h"

namespace menus {

/// Sample rewards for looking at the reward screen and for timing it. The variant picks what is given:
/// "match" (the default: a rated match with experience, three weapons and keys), "rewards" (a chest, currencies and
/// a character's tokens), "tokens" (a character's and a weapon's tokens), "currencies" (all five currencies), and
/// "flight" (thirty currency tokens at once).
namespace RewardScreenSamples {

MatchRewardScreen::MatchRewardsDataOrRewardsData data(std::string_view variant);
/// The rating ranks of the samples.
MMRRankTable rankTable();
/// Shows the screen as its screen controller would; the top bar's counters become the currencies' targets when
/// `topBar` is given.
std::shared_ptr<MatchRewardScreen::Init> open(Handle<SceneNode> root, std::string_view variant,
                                              Handle<SceneNode> topBar = nullptr);

/// Registers the samples with the menus preview.
void addPreviewSample();

} // namespace RewardScreenSamples
} // namespace menus
