/*
 * Opens a reward screen filled with test data when the main screen's rewards button is clicked.
 * setup subscribes to the button; a click reads the test from the game config, builds arguments
 * through matchArgs or chestArgs and goes to the resulting screen, whose finish leads back behind
 * the shade. The callbacks hold plain pointers to the controller, the screen set and the session,
 * so the token behind alive has to expire before any of the three is destroyed.
 */
#include "flow/scene/dev_rewards.h"

#include "core/exts/list_exts.h"
#include "core/exts/sequence_exts.h"
#include "platform/engine/system/random.h"
#include "toolkit/components/dispose_tracker.h"
#include "toolkit/nodes/ui_exts.h"

namespace flow::MainScreenRewardsTest {

namespace {

/// The character whose stats the test match carries.
constexpr std::string_view testCharacter = "8e893c05-1cdd-4f43-9559-0d4ff6472379";
/// How long the test match's player was in it, in frames.
constexpr std::int32_t testTimeInMatch = 25;
constexpr std::uint32_t testTeamPoints = 5;

/// Behind the main scene's shade, or at once without one.
void shadeInOut(GameScreenController& sc, std::function<void()> action) {
    if (sc.transitions.isNull()) return action();
    (void)sc.transitions->doTransition(std::move(action), ScreenTransitions::TransitionType::ShadeInOut);
}

} // namespace

Option<ChestRewardScreenArgs> chestArgs(const RewardScreenTest& test, const game::GameConfigAsset& config) {
    // None makes the click do nothing, as no screen is built from it.
    if (test.chestRewards.empty()) return None;
    std::vector<game::GameConfigAsset::Chest> chests;
    for (const auto& entry : config.chests.byId) chests.push_back(entry.Value);
    ChestRewardScreenArgs args;
    for (const auto& entry : test.chestRewards) {
        Option<game::ChestAndCount> chest;
        if (entry.chest) {
            // An entry that asks for a chest still gets none when the config lists none; its other
            // rewards are kept.
            const auto drawn = Extensions::IListExts::random(chests);
            // One to five of it.
            if (drawn) chest = some(game::ChestAndCount{drawn.get(), kestrum::Random::range(1, 6)});
        }
        args.rewards.push_back({chest, Rewards{.softCurrency = entry.soft,
                                               .hardCurrency = entry.hard,
                                               .skinTokens = entry.skinTokens,
                                               .doublers = entry.doublers,
                                               .researchTokens = entry.researchTokens}});
    }
    return some(std::move(args));
}

MatchRewardScreenArgs matchArgs(const RewardScreenTest::MatchRewards& test, const game::GameConfigAsset& config,
                                const ServerGameConfig& server, ChestKeys keysInPool, Rng& rng) {
    const auto winStatus = test.winStatus();
    const MatchScore baseScore{test.score};
    const auto multiplier = test.multiplier(winStatus);
    // Without a multiplier for this outcome the total stays the base score; a score of 100 with a
    // multiplier of 2 gives 200.
    const MatchScore totalScore = multiplier ? baseScore * multiplier.get() : baseScore;

    std::vector<RangedWeaponDataLink> candidates;
    for (const auto& weapon : config.weapons.allWeapons()) candidates.push_back(weapon->link());
    MatchResults::WeaponXps weaponXps;
    // The weapons are drawn through the caller's rng, and every one drawn gets the same test XP.
    for (const auto& weapon : Extensions::IEnumerableExts::takeRandomly(candidates, test.weapons, rng))
        weaponXps.map.set(weapon, test.weaponXps);

    MatchRewardScreenArgs args;
    args.args = {baseScore, totalScore, keysInPool.keys, winStatus};
    args.myStats = std::make_shared<const MatchResults::PlayerStats>(MatchResults::PlayerStats{
        testTeamPoints, CharacterDataLink(std::string(testCharacter)), detrix::Duration(testTimeInMatch), weaponXps});
    args.charXPtoGive = test.characterXP;
    // Worked out by the server config's own rule from the multiplied score and the keys in the
    // pool, so the total shown fits that rule.
    args.totalKeysGiven = server.matchCompletedInfo.keysFor(totalScore, keysInPool.keys);
    args.isDoubled = test.doubler;
    args.researchTokensPerLevelUp = server.characterLevelUpResearchTokens;
    // Equal ends mean no change, and maybeMmrChange stays unset instead of carrying a change of
    // zero.
    if (test.rankChange.from() != test.rankChange.to())
        args.maybeMmrChange =
            some(online::MatchFinished::MMRChange{MMR{test.rankChange.from()}, MMR{test.rankChange.to()}});
    return args;
}

void setup(GameScreenController& sc, Screens::Init& screens, const LoggedInSession& session,
           std::weak_ptr<const bool> alive) {
    const auto mainScreen = screens.backing->mainScreen;
    if (!mainScreen || !mainScreen->buttonRewards) return;
    GameScreenController* const controller = &sc;
    Screens::Init* const set = &screens;
    const LoggedInSession* const from = &session;
    UIExts::uiClick(mainScreen->buttonRewards)
        .subscribe(asDisposableTracker(Handle<SceneNode>(&mainScreen->node())), [controller, set, from, alive](Unit) {
            // Tested before the pointers are touched, as a click may come after their owners have
            // gone.
            if (alive.expired()) return;
            const auto& config = *from->gameConfig();
            const RewardScreenTest& test = config.rewardScreenTests;
            // Seeded from the clock, so repeated clicks can draw different weapons.
            Rng rng(DateTime::now());
            std::shared_ptr<MatchRewardScreen::Init> screen;
            if (test.isMatchRewards) {
                screen = set->matchRewards(matchArgs(test.matchRewards, config, from->serverGameConfig(),
                                                     from->currentPoolKeysRx.value(), rng));
            } else if (const auto args = chestArgs(test, config)) {
                screen = set->chestRewards(args.get());
            }
            if (!screen) return;
            screen->onFinish().onComplete([controller, alive](const Unit&) {
                if (alive.expired()) return;
                shadeInOut(*controller, [controller, alive] {
                    // Tested once more, since the shade may run the action some time after the
                    // screen has finished.
                    if (!alive.expired()) controller->back();
                });
            });
            controller->goToNextScreen(screen);
            if (const auto& keys = screen->afterRewardsAnimationData())
                controller->setPendingKeysToChestAnimation(keys.get());
        });
}

} // namespace flow::MainScreenRewardsTest
