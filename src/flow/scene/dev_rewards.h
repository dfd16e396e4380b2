#pragma once

#include "flow/scene/screens.h"

// The developers' rewards button of the main screen: it plays the match or the chest reward screens with the test
// data of the game configuration, so that they can be looked at without playing. It only shows screens: nothing is
// given, stored or sent.
namespace flow::MainScreenRewardsTest {

using RewardScreenTest = game::GameConfigAsset::RewardScreenTest;

/// One reward screen for each entry, in order; none for an empty list. An entry with a chest gets one of the
/// configuration's chests at random, one to five of it.
Option<ChestRewardScreenArgs> chestArgs(const RewardScreenTest& test, const game::GameConfigAsset& config);

/// A match of `test`'s outcome and score, scaled by the outcome's multiplier (a lost match has none), with XP for
/// `test.weapons` weapons drawn by `rng`, the keys that the score gives from `keysInPool`, and a rating change only
/// when the rank range's two ends differ.
MatchRewardScreenArgs matchArgs(const RewardScreenTest::MatchRewards& test, const game::GameConfigAsset& config,
                                const ServerGameConfig& server, ChestKeys keysInPool, Rng& rng);

/// Plays the reward screen of the configuration's test data, read anew at each click of the main screen's
/// `buttonRewards`, for as long as the main screen's node exists: `sc` goes to it, and back behind the shade once
/// it ends; a chest-key animation it carries waits for the main screen. The three belong to the owner of `alive`:
/// nothing runs once it has gone.
void setup(GameScreenController& sc, Screens::Init& screens, const LoggedInSession& session,
           std::weak_ptr<const bool> alive);

} // namespace flow::MainScreenRewardsTest
