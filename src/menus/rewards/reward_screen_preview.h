#pragma once

#include "menus/rewards/match_reward_screen.h"

namespace menus {

/// Sample rewards for looking at the reward screen and for timing it. The variant picks what is given:
/// "match" (the default: a rated match with experience, three weapons and keys), "rewards" (a chest, currencies and
/// a character's tokens), "tokens" (a character's and a weapon's tokens), "currencies" (all five currencies), and
/// "flight" (thirty tokens of soft currency in the air at once; they leave about 100 frames in and land by 150), and
/// "held" (the same flight, whose game time the preview stops once all thirty are in the air).
namespace RewardScreenSamples {

MatchRewardScreen::MatchRewardsDataOrRewardsData data(std::string_view variant);
/// The rating ranks of the samples.
MMRRankTable rankTable();
/// The top bar's five counters, from an instance of its template.
MatchRewardScreen::CounterTexts counterTexts(Handle<SceneNode> topBar);
/// From the screen's slots to the counters, each landing on a marker of its own; to the slot itself without one.
MatchRewardScreen::CurrencyParticles currencyParticles(const MatchRewardScreen& screen,
                                                       const MatchRewardScreen::CounterTexts& texts);
/// Shows the screen as its screen controller would; the top bar's counters become the currencies' targets when
/// `topBar` is given.
std::shared_ptr<MatchRewardScreen::Init> open(Handle<SceneNode> root, std::string_view variant,
                                              Handle<SceneNode> topBar = nullptr);

/// Stops the game time once the currency step has all the tokens that it may show in the air, so that every later
/// frame shows them there; the check ends with `tracker`.
void holdTheFlight(Handle<MatchRewardScreen> screen, IDisposableTracker& tracker);

/// Registers the samples with the menus preview.
void addPreviewSample();

} // namespace RewardScreenSamples
} // namespace menus
