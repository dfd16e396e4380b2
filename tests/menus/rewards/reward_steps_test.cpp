/*
 * Drives the reward screen's steps frame by frame on the nodes of the real template and reads the
 * outcome back from texts, sprites, fills and active flags. Most tests build a step's Init over
 * its component in the fixture's tree, start the step's routine and advance frames until it
 * finishes or a frame budget runs out. The Inits of one test often share a component, so what one
 * leaves behind is there for the next. Smaller widgets, such as the key pool and the chest button,
 * are spawned from text and driven through reactive values and clicks. The time scale is set
 * globally, so tests that raise it put it back.
 */
#include <set>

#include "../support/menu_test.h"
#include "game/screens/rewards/particle_token_controller.h"
#include "menus/rewards/match_reward_screen.h"
#include "menus/rewards/reward_screen_preview.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/loop/time.h"
#include "progression/data/database/kestrum_db.h"
#include "toolkit/async/async.h"

namespace menus {
namespace {

using qel::lib::Duration;
using qel::lib::Percentage;

/// The steps as the reward screen's template lays them out.
class RewardStepsTest : public testing::MenuTest {
protected:
    // The member initializers run before this body, so the template already stands under `root`
    // when the database is initialized and the first frame is stepped.
    RewardStepsTest() {
        game::KestrumDB::Init();
        step();
    }

    template <class T>
    Handle<T> find(std::string_view path) const {
        // Neither lookup is checked, so the path must name an existing node below `root`.
        return root->find(path)->getComponent<T>();
    }
    std::string text(std::string_view path) const { return find<Text>(path)->text(); }

    // Counts 60 frames to the second, so the default gives a routine 1800 frames. A routine that
    // hangs makes this return false instead of blocking the run, which is why callers assert on
    // the result.
    bool run(Routine routine, float seconds = 30) {
        const auto started = ASync::StartFrameRoutine(std::move(routine));
        for (int frame = 0; frame < seconds * 60 && !started->finished(); ++frame) step();
        return started->finished();
    }

    Handle<SceneNode> root = instantiate(Resources::require<SceneNode>("templates/menus/rewards/match_reward_screen"));
    // Handed to the steps under test as their tracker. Declared after `root`, it is destroyed
    // first, while the handle to the tree is still held.
    DisposableTracker sequence;
};

// Departures count the item's own amount down from 10, arrivals count the owned text up from 40.
// At a quarter 7.5 is left and shows as 8, while 42.5 shows as 42; at three quarters 2.5 shows as
// 2 and 47.5 as 48. The expected texts thus fit halves going to the even neighbour, and another
// rounding would change them.
TEST_F(RewardStepsTest, AnItemsTextsFollowItsTokensOutAndIn) {
    const auto owned = find<Text>("Title");
    SingleItemWithTextStep::Init item(
        find<SingleItemWithTextStep>("Steps/Currencies/Content/Row/Soft"), 10, sequence, 40,
        game::TokenParticle{find<RectTransform>("Title"), find<RectTransform>("Title")}, None, true, some(owned));
    std::vector<std::string> added, own;
    for (const float p : {0.25f, 0.5f, 0.75f, 1.f}) {
        item.particleDeparted(Percentage(p));
        added.push_back(text("Steps/Currencies/Content/Row/Soft/Content/Amount"));
        item.particleArrived(Percentage(p));
        own.push_back(owned->text());
    }
    EXPECT_EQ(added, (std::vector<std::string>{"8", "5", "2", "0"}));
    EXPECT_EQ(own, (std::vector<std::string>{"42", "45", "48", "50"}));
    // The amount follows from the percentage passed in, not from a running sum, so going back to
    // zero brings the full 10 back.
    item.particleDeparted(Percentage(0));
    EXPECT_EQ(text("Steps/Currencies/Content/Row/Soft/Content/Amount"), "10");

    // The last argument is the text with the owned count. With None there, neither an arrival nor
    // the final total may write to one, so the title must keep the 50 that the first item left in
    // it.
    SingleItemWithTextStep::Init unowned(
        find<SingleItemWithTextStep>("Steps/Currencies/Content/Row/Hard"), 10, sequence, 40,
        game::TokenParticle{find<RectTransform>("Title"), find<RectTransform>("Title")}, None, true, None);
    unowned.particleArrived(Percentage(1));
    unowned.setTotalCount();
    EXPECT_EQ(owned->text(), "50");
    // The tokens fly with the item's own picture, and once in, the item hovers.
    const auto backing = find<SingleItemWithTextStep>("Steps/Currencies/Content/Row/Hard");
    EXPECT_EQ(unowned.particleInit.spriteOverride, some(backing->image->sprite()));
    unowned.start();
    ASSERT_TRUE(run(unowned.playItemInAnimation()));
    // Read after the entry routine has ended: the same player that ran the entry must by then hold
    // the hover timeline and be playing it.
    const auto player = backing->itemInOut.timelinePlayer;
    EXPECT_EQ(player->asset, backing->itemHoverAnimation);
    EXPECT_TRUE(player->isPlaying());
}

// Two items doubled make four, on a bar that ends at 10. From 7 the plain half ends at 9, which
// leaves room for the doubled half, so the step gives 2 and marks the bar as doubled. From 8 the
// plain half already reaches 10, so the doubler isn't needed and all 4 are given in one go.
TEST_F(RewardStepsTest, AnItemWithABarShowsTheDoublerOnlyWhereTheDoubledHalfFits) {
    const auto node = spawn(R"(
Canvas: {}
TimelinePlayer: {}
SingleItemWithBarStep:
  _container: Content
  _director: .:TimelinePlayer
  _playAtStart: timelines/menus/rewards/step_in
  _doubler: Content/Doubler
  _bar: Content/Bar
children:
  Content:
    CanvasGroup: {}
    children:
      Doubler: {Doubler: {}}
      Bar:
        FillTokensBarController: {_barDefault: Default, _barAdded: Added, _barAddedDoubled: Doubled, _plusText: Plus, _progressText: Progress}
        children:
          Default: {Image: {}, ProgressBarFill: {_progress: .}}
          Added: {Image: {}, ProgressBarFill: {_progress: .}}
          Doubled: {Image: {}, ProgressBarFill: {_progress: .}}
          Plus: {Text: {}}
          Progress: {Text: {}}
)");
    struct Case {
        std::uint32_t initial;
        // Passed as the step's last argument. When true, the badge shows even though the doubler
        // isn't needed; the amount and the bar stay as they are without it, as the two cases from
        // 8 show.
        bool ifNotNeeded;
        bool badge;
        std::int32_t amount;
        bool doubledBar;
    };
    for (const auto& [initial, ifNotNeeded, badge, amount, doubledBar] :
         {Case{7, false, true, 2, true}, Case{8, false, false, 4, false}, Case{8, true, true, 4, false}}) {
        // Each case builds a new Init over the same component, so it must also undo what the
        // previous one showed: the badge goes on, off and on again.
        SingleItemWithBarStep::Init step(node->getComponent<SingleItemWithBarStep>(), 2, initial, 10, true, true,
                                         sequence, None, true, ifNotNeeded);
        step.start();
        EXPECT_EQ(step.doublerIsNeeded(), initial == 7) << initial;
        EXPECT_EQ(node->find("Content/Doubler")->activeSelf(), badge) << initial << ifNotNeeded;
        EXPECT_EQ(step.init()->toGiveInt(), amount) << initial;
        EXPECT_EQ(step.init()->flags().isDoubled, doubledBar) << initial;
        // The total counts the doubling in every case, whether or not the first amount given
        // already contains it.
        EXPECT_EQ(step.itemsToGiveTotal, 4);
    }
}

TEST_F(RewardStepsTest, CurrenciesEnterInTheirOrderAndTheCountersEndOnTheSum) {
    const auto topBar = instantiate(Resources::require<SceneNode>("templates/menus/bars/top_bar"), root);
    const auto counters = RewardScreenSamples::counterTexts(topBar);
    const auto particles = RewardScreenSamples::currencyParticles(*root->getComponent<MatchRewardScreen>(), counters);
    // The orders here are easy to mix up. The five options run soft, hard, doublers, research
    // tokens, skin tokens, each an amount given and an amount owned. The aggregate lists the
    // counters with doublers first, then the particles in yet another order.
    CurrencyStep::Init step(
        find<CurrencyStep>("Steps/Currencies"), None, some(CurrencyStep::TokenItem{7, 100}),
        some(CurrencyStep::TokenItem{3, 1}), None, None, sequence,
        {counters.doublers, counters.soft, counters.hard, counters.researchTokens, counters.skinTokens, particles.soft,
         particles.hard, particles.doublers, particles.skinTokens, particles.researchTokens});
    // A currency passed as None gets no entry, and the rest keep their order, so index 0 is the
    // hard currency with 7 and index 1 the doublers with 3.
    ASSERT_EQ(step.inits().size(), 2u);
    EXPECT_EQ(step.inits()[0]->itemsToGive, 7);
    EXPECT_EQ(step.inits()[1]->itemsToGive, 3);
    ASSERT_TRUE(run(step.updateFrameRoutine()));
    // Owned plus given: 100 + 7 for the hard currency and 1 + 3 for the doublers.
    EXPECT_EQ(counters.hard->text(), "107");
    EXPECT_EQ(counters.doublers->text(), "4");
    EXPECT_FALSE(root->find("Steps/Currencies/Content/Row/Soft")->activeSelf());

    // All five, each to its own counter, counted at normal speed after a sped-up entry.
    CurrencyStep::Init all(
        find<CurrencyStep>("Steps/Currencies"), some(CurrencyStep::TokenItem{5, 10}),
        some(CurrencyStep::TokenItem{6, 20}), some(CurrencyStep::TokenItem{7, 30}),
        some(CurrencyStep::TokenItem{8, 40}), some(CurrencyStep::TokenItem{9, 50}), sequence,
        {counters.doublers, counters.soft, counters.hard, counters.researchTokens, counters.skinTokens, particles.soft,
         particles.hard, particles.doublers, particles.skinTokens, particles.researchTokens});
    // Stands in for a player who sped up the entry. The step itself has to bring the scale back to
    // 1 before the first token lands.
    Time::setTimeScale(2);
    const auto started = ASync::StartFrameRoutine(all.updateFrameRoutine());
    Option<float> scaleAtFirstLanding;
    for (int frame = 0; frame < 60 * 30 && !started->finished(); ++frame) {
        // The local `step` hides the fixture's frame function, so the call has to be qualified.
        RewardStepsTest::step();
        // The soft counter starts at its owned 10, so the first other text marks the first
        // landing. The option keeps the scale of that frame and ignores later ones.
        if (!scaleAtFirstLanding && counters.soft->text() != "10") scaleAtFirstLanding = some(Time::timeScale());
    }
    // Reset before the assertion below, because a failing ASSERT returns from the test at once and
    // would leave the doubled scale in place.
    Time::setTimeScale(1);
    ASSERT_TRUE(started->finished());
    EXPECT_EQ(scaleAtFirstLanding, some(1.f));
    // Each sum has its own value, from 10 + 5 for soft to 50 + 9 for skin tokens, so two counters
    // swapped in the wiring would show up here.
    EXPECT_EQ((std::vector<std::string>{counters.soft->text(), counters.hard->text(), counters.doublers->text(),
                                        counters.researchTokens->text(), counters.skinTokens->text()}),
              (std::vector<std::string>{"15", "26", "37", "48", "59"}));
}

TEST_F(RewardStepsTest, TheCurrenciesShareTheTokenLimitInProportionToTheirAmounts) {
    const auto topBar = instantiate(Resources::require<SceneNode>("templates/menus/bars/top_bar"), root);
    const auto counters = RewardScreenSamples::counterTexts(topBar);
    const auto particles = RewardScreenSamples::currencyParticles(*root->getComponent<MatchRewardScreen>(), counters);
    // 7 and 3 of 10: 21 and 9 of the screen's 30 tokens, one currency after the other.
    CurrencyStep::Init step(
        find<CurrencyStep>("Steps/Currencies"), None, some(CurrencyStep::TokenItem{7, 100}),
        some(CurrencyStep::TokenItem{3, 1}), None, None, sequence,
        {counters.doublers, counters.soft, counters.hard, counters.researchTokens, counters.skinTokens, particles.soft,
         particles.hard, particles.doublers, particles.skinTokens, particles.researchTokens});
    const auto started = ASync::StartFrameRoutine(step.updateFrameRoutine());
    // The particles seen in the previous frame. Comparing them with the current ones tells a new
    // launch from a particle still under way.
    std::set<const game::RewardParticle*> flying;
    int launched = 0;
    std::size_t most = 0;
    for (int frame = 0; frame < 30 * 60 && !started->finished(); ++frame) {
        // Written with `this` because the local `step` is the currency step.
        this->step();
        std::set<const game::RewardParticle*> now;
        for (const auto& particle : findObjectsOfType<game::RewardParticle>()) now.insert(particle.get());
        // A particle counts as launched in the first frame it appears after a frame without it;
        // one that flies for many frames adds 1 in total.
        for (const auto* particle : now) launched += flying.contains(particle) ? 0 : 1;
        most = std::max(most, now.size());
        flying = std::move(now);
    }
    ASSERT_TRUE(started->finished());
    EXPECT_EQ(launched, 30);
    // The peak is the first currency's 21. A lower figure would mean that its tokens land before
    // the last of them has left, a higher one that the second currency's 9 overlap with them.
    EXPECT_EQ(most, 21u) << "the whole share of the first is in the air before its first token lands";
}

TEST_F(RewardStepsTest, AChestStepNamesItsChestForItsCount) {
    const auto chest = game::GameConfigAsset::instance()->chests.chest("gold").get();
    // Guards the check on the title: if the names for one and for three chests were equal, a step
    // that ignored the count would pass as well.
    ASSERT_NE(chest.displayName(3), chest.displayName(1));
    ChestsStep::Init step(find<ChestsStep>("Steps/Chest"), {chest, 3}, sequence);
    // No routine is started and no frame stepped, so the constructor alone must have filled in the
    // title and the picture.
    EXPECT_EQ(find<ChestsStep>("Steps/Chest")->title->text(), chest.displayName(3));
    EXPECT_EQ(find<ChestsStep>("Steps/Chest")->image->sprite(), chest.sprite);
}

TEST_F(RewardStepsTest, ACurrencysPlateLeavesWithItsPictureAndNoSlotIsLeftEmpty) {
    const auto topBar = instantiate(Resources::require<SceneNode>("templates/menus/bars/top_bar"), root);
    const auto counters = RewardScreenSamples::counterTexts(topBar);
    const auto particles = RewardScreenSamples::currencyParticles(*root->getComponent<MatchRewardScreen>(), counters);
    // A tutorial's rewards: everything but skin tokens.
    CurrencyStep::Init step(
        find<CurrencyStep>("Steps/Currencies"), some(CurrencyStep::TokenItem{200, 0}),
        some(CurrencyStep::TokenItem{10, 0}), some(CurrencyStep::TokenItem{1, 0}), some(CurrencyStep::TokenItem{5, 0}),
        None, sequence,
        {counters.doublers, counters.soft, counters.hard, counters.researchTokens, counters.skinTokens, particles.soft,
         particles.hard, particles.doublers, particles.skinTokens, particles.researchTokens});
    // One entry for each currency given; the skin tokens are None and get none.
    ASSERT_EQ(step.inits().size(), 4u);
    // Frames in which a slot shows its plate without the picture on it.
    int emptyFrames = 0;
    // Looks at each slot once per frame. Slots that are inactive or faded below 0.05 are passed
    // over, since nothing of them can be seen. In the others a plate wider than 0.1 in world
    // scale, with a picture narrower than 0.05, counts as an empty slot.
    const auto watch = [&] {
        for (const auto slot : {"Soft", "Hard", "Research", "Doublers"}) {
            const auto content = root->find(format("Steps/Currencies/Content/Row/{0}/Content", slot));
            if (!content->activeInHierarchy() || content->getComponent<CanvasGroup>()->alpha() < 0.05f) continue;
            const float picture = content->find("Item/Icon")->transform().lossyScale().x;
            for (const auto part : {"Plate"}) {
                // The plate may sit directly under the content or under the item, so both places
                // are tried. If neither has it, the slot adds nothing to the count.
                Handle<SceneNode> node = content->find(part);
                if (!node) node = content->find(format("Item/{0}", part));
                if (node && node->activeInHierarchy() && node->transform().lossyScale().x > 0.1f && picture < 0.05f)
                    ++emptyFrames;
            }
        }
    };
    const auto started = ASync::StartFrameRoutine(step.updateFrameRoutine());
    bool entered = false;
    for (int frame = 0; frame < 30 * 60 && !started->finished(); ++frame) {
        // Here too the local `step` would hide the frame function.
        this->step();
        // Before the pictures enter every slot is still coming in.
        entered = entered ||
                  root->find("Steps/Currencies/Content/Row/Soft/Content/Item/Icon")->transform().lossyScale().x > 0.5f;
        if (entered) watch();
    }
    ASSERT_TRUE(started->finished());
    // Without this check a run in which the picture never grew would pass, because the watch would
    // never have been called and the count would still be 0.
    EXPECT_TRUE(entered);
    EXPECT_EQ(emptyFrames, 0);
    EXPECT_FALSE(root->find("Steps/Currencies/Content/Row/Skin")->activeSelf()) << "a currency not given is hidden";
    EXPECT_EQ(counters.soft->text(), "200");
}

// The shotgun gains 0 and is dropped, so the frost gun, third in the input, moves up to the second
// slot. Slots are thus filled from the weapons that gained, not by position in the input.
TEST_F(RewardStepsTest, AWeaponStepShowsOnlyWeaponsThatGainedInItsFirstSlots) {
    // Every weapon starts at 10 XP; the second argument is what it gains. The path must name a
    // ranged weapon in the database, as the cast isn't checked.
    const auto weapon = [](std::string_view path, std::uint32_t give) {
        return WeaponsXPStep::WeaponWithXP{game::KestrumDB::findByPath(path).as<game::RangedWeaponDataAsset>()->link(),
                                           10, give};
    };
    WeaponsXPStep::Init step(
        find<WeaponsXPStep>("Steps/Weapons"),
        {weapon("db/weapons/pistol", 40), weapon("db/weapons/shotgun", 0), weapon("db/weapons/frost_gun", 25)}, false,
        sequence);
    ASSERT_TRUE(run(step.updateFrameRoutine()));
    ASSERT_EQ(step.weapons().size(), 2u);
    std::vector<bool> shown;
    // Slots without a weapon must be switched off, or they would show the template's own content.
    for (const auto slot : {"W1", "W2", "W3", "W4", "W5"})
        shown.push_back(root->find(format("Steps/Weapons/Content/Row/{0}", slot))->activeSelf());
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(text("Steps/Weapons/Content/Row/W2/Content/Title"),
              game::KestrumDB::findByPath("db/weapons/frost_gun").as<game::RangedWeaponDataAsset>()->displayName);
    EXPECT_EQ(text("Steps/Weapons/Content/Row/W2/Content/PlusXP"), "+25");
    // The starting 10 plus the 25 gained, out of the 100 the level takes.
    EXPECT_EQ(text("Steps/Weapons/Content/Row/W2/Content/Bar/Progress"), "35/100");
    EXPECT_EQ(find<Image>("Steps/Weapons/Content/Row/W2/Content/Icon")->sprite(),
              game::KestrumDB::findByPath("db/weapons/frost_gun").as<game::RangedWeaponDataAsset>()->inventorySprite);
}

// Seven weapons go in, six of them gained, and there are five slots. The shotgun falls out for its
// 0 and the arc gun because the slots are full, which leaves the ricochet in the fifth.
TEST_F(RewardStepsTest, AWeaponStepGivenMoreWeaponsThanSlotsFillsEverySlotWithTheFirstThatGained) {
    const auto weapon = [](std::string_view name, std::uint32_t give) {
        const auto asset =
            game::KestrumDB::findByPath(format("db/weapons/{0}", name)).as<game::RangedWeaponDataAsset>();
        return WeaponsXPStep::WeaponWithXP{asset->link(), 10, give};
    };
    const auto title = [](std::string_view name) {
        return game::KestrumDB::findByPath(format("db/weapons/{0}", name))
            .as<game::RangedWeaponDataAsset>()
            ->displayName;
    };
    const auto backing = find<WeaponsXPStep>("Steps/Weapons");
    // The slot names W1 to W5 are spelled out below, so a template with another number of slots
    // has to stop the test here.
    ASSERT_EQ(backing->weaponSlotsCount(), 5u);
    WeaponsXPStep::Init step(backing,
                             {weapon("pistol", 40), weapon("shotgun", 0), weapon("frost_gun", 25), weapon("smg", 5),
                              weapon("sniper", 15), weapon("ricochet", 30), weapon("arc_gun", 20)},
                             false, sequence);
    ASSERT_TRUE(run(step.updateFrameRoutine()));
    // The step keeps just the weapons it can show, not the sixth that also gained.
    EXPECT_EQ(step.weapons().size(), 5u);
    std::vector<std::string> shown;
    for (const auto slot : {"W1", "W2", "W3", "W4", "W5"}) {
        EXPECT_TRUE(root->find(format("Steps/Weapons/Content/Row/{0}", slot))->activeSelf()) << slot;
        shown.push_back(text(format("Steps/Weapons/Content/Row/{0}/Content/Title", slot)));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{title("pistol"), title("frost_gun"), title("smg"), title("sniper"),
                                               title("ricochet")}));
    EXPECT_EQ(text("Steps/Weapons/Content/Row/W5/Content/PlusXP"), "+30");
}

/// No tiers; minor thresholds at 100 and 200, the maximum at 300.
MatchRewards levelsOnly() {
    // The last argument is the keys given at any score, and each threshold reached adds its own. A
    // score of 250 thus yields 5 + 1 + 1 = 7, and 300 yields 9. The flag in each reward marks a
    // major threshold, which opens a new tier.
    return MatchRewards({{MatchScore{100}, MatchReward{ChestKeys{1}, false}},
                         {MatchScore{200}, MatchReward{ChestKeys{1}, false}},
                         {MatchScore{300}, MatchReward{ChestKeys{2}, false}}},
                        ChestKeys{5});
}

// With equal distribution each level takes the same share of the bar however many points it spans;
// without it the bar is simply the score over the maximum.
TEST_F(RewardStepsTest, TheScoreBarCutsItsLengthIntoEqualLevels) {
    const auto score = find<MatchScoreStep>("Steps/Score");
    // Base score, total score, keys left in the pool and the result of the match.
    const MatchScoreStep::Args args{MatchScore{150}, MatchScore{150}, 10, online::MatchFinished::WinStatus::Lost};
    MatchScoreStep::Init equal(score, levelsOnly(), args, sequence, false);
    // Three levels take a third each, and the score moves linearly within its level: 150 is
    // halfway through the second, so 1/3 + 1/6 = 0.5. Past the maximum the bar stays at 1.
    for (const auto& [s, at] : {std::pair{0.f, 0.f},
                                {100.f, 1 / 3.f},
                                {150.f, 0.5f},
                                {200.f, 2 / 3.f},
                                {299.f, 2 / 3.f + 0.99f / 3},
                                {300.f, 1.f},
                                {400.f, 1.f}})
        EXPECT_NEAR(equal.percentageOfScore(s), at, 1e-5f) << s;
    // Three separators, each where its score sits.
    ASSERT_EQ(score->minorSeparators.size(), 3u);
    // The middle separator belongs to the threshold at 200, two levels of three along the bar.
    EXPECT_FLOAT_EQ(score->minorSeparators[1]->data().relativePercentage.p, 2 / 3.f);

    // The flag sits on the component that the Inits share, so it is set before the next one is
    // built, and after the last query on the equal one.
    score->equalBarDistribution = false;
    MatchScoreStep::Init plain(score, levelsOnly(), args, sequence, false);
    EXPECT_FLOAT_EQ(plain.percentageOfScore(150), 0.5f);
    // Unlike the equal layout, the plain one isn't held at 1: 450 over 300 gives 1.5.
    EXPECT_FLOAT_EQ(plain.percentageOfScore(450), 1.5f);
    // An empty table has no maximum to divide by.
    MatchScoreStep::Init empty(score, MatchRewards(), args, sequence, false);
    EXPECT_EQ(empty.percentageOfScore(10), 1);
    // The separators were placed by the earlier Inits on this component; a table without
    // thresholds has to switch them off.
    EXPECT_FALSE(score->minorSeparators[0]->a->node().activeSelf());

    // A major threshold at 200 opens a second tier, with its own level at 250; the maximum is 400.
    score->equalBarDistribution = true;
    const MatchRewards tiered({{MatchScore{100}, MatchReward{ChestKeys{1}, false}},
                               {MatchScore{200}, MatchReward{ChestKeys{2}, true}},
                               {MatchScore{250}, MatchReward{ChestKeys{1}, false}},
                               {MatchScore{400}, MatchReward{ChestKeys{2}, false}}},
                              ChestKeys{5});
    // Four levels take a quarter each. 150 is halfway through the second: 0.25 + 0.125 = 0.375.
    // 225 is halfway from 200 to 250: 0.5 + 0.125 = 0.625. 300 is a third of the way from 250 to
    // 400: 0.75 + 0.25 / 3.
    MatchScoreStep::Init tiers(score, tiered, args, sequence, false);
    for (const auto& [s, at] : {std::pair{50.f, 0.125f}, {150.f, 0.375f}, {225.f, 0.625f}, {300.f, 0.75f + 1 / 12.f}})
        EXPECT_NEAR(tiers.percentageOfScore(s), at, 1e-5f) << s;
}

// The keys are the 5 for any score plus those of the thresholds reached, held to the pool and then
// doubled if asked. Traced: 250 gives 7; 150 gives 6, doubled to 12; 300 would give 9, but a pool
// of 3 leaves 3.
TEST_F(RewardStepsTest, TheScoreCountsItsKeysUpToThePoolAndDoublesThemAtTheEnd) {
    using Status = online::MatchFinished::WinStatus;
    const auto score = find<MatchScoreStep>("Steps/Score");
    struct Case {
        std::uint32_t total, pool;
        Status status;
        bool doubled;
        std::string keys;
        // The text expected on the bonus label, or None where the label has to stay hidden, as
        // after a loss.
        Option<std::string> bonus;
        bool skipped = false;
    };
    for (const auto& [total, pool, status, doubled, keys, bonus, skipped] :
         {Case{250, 20, Status::Won, false, "7", some<std::string>("VICTORY BONUS")},
          Case{150, 20, Status::Lost, true, "12", None},
          Case{300, 3, Status::Won, false, "3", some<std::string>("VICTORY BONUS")},
          Case{250, 20, Status::Draw, false, "7", some<std::string>("DRAW BONUS")},
          // A draw that added nothing to the base score earned no bonus.
          Case{150, 20, Status::Draw, false, "6", None},
          // Keys that land after a skip closed the count leave the doubled figure alone.
          Case{150, 20, Status::Lost, true, "12", None, true}}) {
        const auto name = format("{0} of {1} {2}{3}", total, pool, toText(status), skipped ? " skipped" : "");
        // A tracker for this case alone, declared before the step so that it outlives it and can
        // be disposed by hand while the step exists.
        DisposableTracker showing;
        const MatchScoreStep::Args args{MatchScore{150}, MatchScore{total}, pool, status};
        MatchScoreStep::Init counting(score, levelsOnly(), args, showing, doubled);
        std::int32_t mostShown = 0;
        const auto started = ASync::StartFrameRoutine(counting.updateFrameRoutine());
        for (int frame = 0; frame < 60 * 30 && !started->finished(); ++frame) {
            RewardStepsTest::step();
            // One second in, while keys are still on their way to the counter.
            if (skipped && frame == 60) counting.skipOneStep();
            // Sampled in every frame to catch an overshoot that a look at the end would miss. The
            // conversion throws on text that isn't a number, so the counter has to hold one from
            // the first frame on.
            mostShown = std::max(mostShown, std::stoi(text("Steps/Score/Content/Keys/Count")));
        }
        ASSERT_TRUE(started->finished()) << name;
        // Late keys land.
        RewardStepsTest::step(120);
        EXPECT_EQ(text("Steps/Score/Content/Keys/Count"), keys) << name;
        // The counter may climb to the final figure but never pass it, not even for a frame.
        EXPECT_LE(mostShown, std::stoi(keys)) << name;
        const auto shownBonus = root->find("Steps/Score/Content/Bonus");
        EXPECT_EQ(shownBonus->activeSelf(), bonus.isSome()) << name;
        if (bonus) {
            EXPECT_EQ(text("Steps/Score/Content/Bonus"), bonus.get()) << name;
        }
        // The cases share this label. Left on, it would still be there for the next case that
        // expects no bonus.
        shownBonus->setActive(false);
        // The showing ends the step, as the reward screen does, while the step still lives.
        showing.Dispose();
    }
}

// A character's tokens, then a weapon's: each item shows with its bar at its starting count when its tokens begin
// to fly, the flight runs at normal speed, and the token's amount shows the whole count again once they have landed.
TEST_F(RewardStepsTest, TokensShowEachItemFromItsStartingCountAndFlyAtNormalSpeed) {
    const auto entry = RewardScreenSamples::data("tokens").either.rightOrThrow().datas[0];
    const std::vector<TokensStep::UpgradableTokenItem> items(entry.upgradables.begin(), entry.upgradables.end());
    ASSERT_EQ(items.size(), 2u);
    // The labels and amounts expected below depend on this order, and the unchecked access to the
    // right side further down needs the second item to be a weapon.
    ASSERT_TRUE(items[0].upgradable.isLeft() && items[1].upgradable.isRight());
    const auto backing = find<TokensStep>("Steps/Tokens");
    TokensStep::Init tokens(backing, items, sequence);
    const auto icon = find<Image>("Steps/Tokens/Content/Token/Content/Item/Mask/Icon");
    const auto weaponImage = find<Image>("Steps/Tokens/Content/Item/Weapon");
    Time::setTimeScale(2);
    const auto started = ASync::StartFrameRoutine(tokens.updateFrameRoutine());
    std::vector<std::string> labelsAtFlight, amountsAfter;
    std::vector<float> scalesAtFlight;
    bool flying = false, weaponShown = false;
    for (int frame = 0; frame < 60 * 60 && !started->finished(); ++frame) {
        step();
        // A flight has no flag of its own to read; it shows in the token's icon, which wears the
        // step's disintegrate material for as long as the tokens are leaving it.
        const bool nowFlying = icon->node().activeInHierarchy() && icon->material() == tokens.disintegrateMaterial;
        // The rising edge: the first frame of a flight records the bar's label and the time scale,
        // once per item.
        if (nowFlying && !flying) {
            labelsAtFlight.push_back(text("Steps/Tokens/Content/Bar/Progress"));
            scalesAtFlight.push_back(Time::timeScale());
        }
        // The falling edge: the first frame after a flight, when the amount has to be whole again
        // instead of standing at what the countdown left.
        if (!nowFlying && flying) amountsAfter.push_back(text("Steps/Tokens/Content/Token/Content/Amount"));
        flying = nowFlying;
        if (weaponImage->node().activeInHierarchy())
            weaponShown = weaponImage->sprite() == items[1].upgradable.unsafeGetRight()->inventorySprite;
    }
    // Before the assertions, for the same reason as with the currencies: a failing one returns at
    // once.
    Time::setTimeScale(1);
    ASSERT_TRUE(started->finished());
    EXPECT_EQ(labelsAtFlight, (std::vector<std::string>{"14/30", "3"}));
    EXPECT_EQ(scalesAtFlight, (std::vector<float>{1, 1}));
    EXPECT_EQ(amountsAfter, (std::vector<std::string>{"12", "7"}));
    EXPECT_TRUE(weaponShown) << "the weapon's picture";
}

// The count takes the points over the speed, but no more than 1.5 seconds. 30 points at 10 a
// second would need 3 and are held to 1.5; at 20 they take exactly 1.5, and 10 points take 0.5. No
// change takes no time and still shows "+0".
TEST_F(RewardStepsTest, TheRankCountsWithinItsRangeForAsLongAsItsSpeedAllows) {
    const auto rank = find<RankStep>("Steps/Rank");
    const auto config = game::GameConfigAsset::instance();
    const auto table = RewardScreenSamples::rankTable();
    struct Case {
        std::int32_t from, to;
        std::uint32_t speed;
        float duration;
        std::string added;
    };
    for (const auto& [from, to, speed, duration, added] :
         {Case{1100, 1130, 10, 1.5f, "+30"}, Case{1100, 1130, 20, 1.5f, "+30"}, Case{1100, 1110, 20, 0.5f, "+10"},
          Case{1100, 1100, 20, 0, "+0"}}) {
        // Set on the shared component before the Init is built over it.
        rank->pointsPerSecond = speed;
        RankStep::Init step(rank, {MMR{from}, MMR{to}}, table, config);
        // The gain and the upper end of the bar are already there before the step starts.
        EXPECT_EQ(text("Steps/Rank/Content/Gain"), added);
        EXPECT_EQ(text("Steps/Rank/Content/Bar/Max"), "1200");
        step.start();
        ASSERT_TRUE(run(step.updateInnerFrameRoutine()));
        EXPECT_FLOAT_EQ(step.countDuration(), duration) << from << " " << to << " " << speed;
        EXPECT_EQ(text("Steps/Rank/Content/Score"), std::to_string(to));
    }
    // Always in the order fill, increase, decrease.
    const auto fills = [&] {
        return std::vector<float>{find<Image>("Steps/Rank/Content/Bar/Fill")->fillAmount(),
                                  find<Image>("Steps/Rank/Content/Bar/Increase")->fillAmount(),
                                  find<Image>("Steps/Rank/Content/Bar/Decrease")->fillAmount()};
    };
    // The gain of the last case above: the old rating, then the new one above it, in 1000 to 1199.
    {
        // The bar spans 199 points from 1000. The old 1100 fills 100 of them, the increase reaches
        // 130, and nothing is lost, so the decrease stays at 0.
        RankStep::Init gain(rank, {MMR{1100}, MMR{1130}}, table, config);
        gain.start();
        ASSERT_TRUE(run(gain.updateInnerFrameRoutine()));
        EXPECT_THAT(fills(), ::testing::Pointwise(::testing::FloatNear(1e-5f), {100 / 199.f, 130 / 199.f, 0.f}));
    }
    // From 1210 to 1190 the rating crosses 1200 and drops a rank, so the rank animation has to
    // play as well as the count.
    RankStep::Init loss(rank, {MMR{1210}, MMR{1190}}, table, config);
    EXPECT_EQ(text("Steps/Rank/Content/Loss"), "-20");
    loss.start();
    const auto rankDirector = rank->rankDirector;
    bool down = false, up = false;
    const auto started = ASync::StartFrameRoutine(loss.updateInnerFrameRoutine());
    for (int frame = 0; frame < 30 * 60 && !started->finished(); ++frame) {
        step();
        // An animation counts as played only if a frame falls strictly inside it; merely assigning
        // the asset, or resting at either end, doesn't.
        if (rankDirector->isPlaying() && rankDirector->time() > 0 && rankDirector->time() < rankDirector->duration()) {
            down = down || rankDirector->asset == rank->rankDownAnimation;
            up = up || rankDirector->asset == rank->rankUpAnimation;
        }
    }
    ASSERT_TRUE(started->finished());
    EXPECT_TRUE(down && !up) << "the rank down played";
    // After the drop the bar shows the range of the new rank. The fill stands at 190 of 199, and
    // the decrease, which marks the old 1210, is held at full.
    EXPECT_EQ(text("Steps/Rank/Content/Bar/Min"), "1000");
    EXPECT_EQ(find<Image>("Steps/Rank/Content/Rank/Icon")->sprite(), config->getIconForRank(1));
    // The old rating lies above the new rank's range.
    EXPECT_THAT(fills(), ::testing::Pointwise(::testing::FloatNear(1e-5f), {190 / 199.f, 0.f, 1.f}));

    // A skip ends the count on the new rating at once.
    rank->pointsPerSecond = 1;
    RankStep::Init skipped(rank, {MMR{1100}, MMR{1130}}, table, config);
    skipped.start();
    const auto counting = ASync::StartFrameRoutine(skipped.updateInnerFrameRoutine());
    // Waits out the delay before the count plus ten frames, so that the skip falls into the count
    // itself rather than into the pause ahead of it.
    step(std::max(1, static_cast<int>(rank->delayBefore.seconds() * 60) + 10));
    skipped.skipOneStep();
    step(3);
    EXPECT_TRUE(counting->finished());
    EXPECT_EQ(text("Steps/Rank/Content/Score"), "1130");
    // With the count over there is nothing left to skip, and the step says so by returning false.
    EXPECT_FALSE(skipped.skipStep());
}

// A `Level` counts from zero, so 0 reads as 1 on the label. The plain number given to `setLevel`
// is shown as it stands: 7 stays 7.
TEST_F(RewardStepsTest, ALevelDisplayCountsLevelsFromOne) {
    const auto display = spawn(R"(
LevelAndProgress: {_bar: Bar, _text: Level}
children:
  Bar: {ProgressBarFillWithText: {_progress: Fill, _text: Label}, children: {Fill: {Image: {}}, Label: {Text: {}}}}
  Level: {Text: {}}
)")
                             ->getComponent<LevelAndProgress>();
    display->setXPAndLevel({game::XP{40}, game::XP{100}, Level(0)});
    EXPECT_EQ(display->text().text(), "LVL 1");
    EXPECT_FLOAT_EQ(display->bar().fill(), 0.4f);
    EXPECT_EQ(display->bar().text().text(), "40/100");
    display->setLevel(7);
    EXPECT_EQ(display->text().text(), "LVL 7");
}

TEST_F(RewardStepsTest, TheKeyPoolShowsItsFillAndItsRatePerHour) {
    const auto pool =
        spawn("TokenPoolDisplay: {_poolText: Pool, _rateText: Rate}\nchildren: {Pool: {Text: {}}, Rate: {Text: {}}}")
            ->getComponent<TokenPoolDisplay>();
    online::PlayerValues values;
    // These locals are assigned into the player's values and changed after `init`, so the display
    // has to follow the source rather than a value read once. No frame is stepped in between, so
    // the texts must change with the value itself.
    const RxRef<ChestKeys> keys{ChestKeys{3}};
    const RxRef<online::PassiveIncomeChestKeysPerSecond> rate{online::PassiveIncomeChestKeysPerSecond{0}};
    values.currentPoolKeysRx = keys;
    values.maxChestKeys = RxRef<online::MaxChestKeys>(online::MaxChestKeys{10});
    values.passiveIncomePerSecond = rate;
    pool->init(sequence, values);
    EXPECT_EQ(pool->poolText->text(), "<color=#ffffff>3</color>/10");
    EXPECT_EQ(pool->rateText->text(), "+0 tokens/h");
    rate.setValue({0.01});
    keys.setValue(ChestKeys{4});
    // The rate is kept per second and shown per hour: 0.01 times 3600 is 36.
    EXPECT_EQ(pool->rateText->text(), "+36 tokens/h");
    EXPECT_EQ(pool->poolText->text(), "<color=#ffffff>4</color>/10");
}

class ChestButtonTest : public RewardStepsTest {
protected:
    Handle<SceneNode> slot = spawn(R"(
HitArea: {}
ChestButton: {_keys: Keys, _name: Name, _image: Image, _openButton: Open, _infoButton: Info, _redDot: Dot}
children:
  Keys: {Text: {}}
  Name: {Text: {}}
  Image: {Image: {}}
  Open: {HitArea: {}}
  Info: {HitArea: {}}
  Dot: {RedDotNotification: {_exclamationMark: Dot/Mark, _ap: Dot/Ap}, children: {Mark: {Image: {}}, Ap: {Image: {}}}}
)");
    // The chest costs 5 keys. The player has exactly 5 and had 4 at the last visit, so both tests
    // start with a chest that has just become affordable.
    RxRef<online::Chest> chest{online::Chest{"gold", "Gold: 1 in 3", ChestKeys{5}, 0}};
    RxRef<ChestKeys> keys{ChestKeys{5}}, lastVisit{ChestKeys{4}};
    RxRef<bool> blocked{false};
    // Declared last because it takes the members above, which must be constructed before it. The
    // chest index 2 is the one that turns up in the unlock event.
    ChestButton::Init button{sequence, slot->getComponent<ChestButton>(), ChestIdx{2}, chest,     keys,  events,
                             [] {},    game::GameConfigAsset::instance(), blocked,     lastVisit, events};
};

TEST_F(ChestButtonTest, TwoClicksWithEnoughKeysUnlockOnce) {
    EXPECT_EQ(slot->find("Keys")->getComponent<Text>()->text(), "5");
    // The first click just arms the button; the second sends the unlock and disarms it. The clicks
    // on Open that follow must add no second event.
    click(slot);
    EXPECT_TRUE(button.activated.value());
    click(slot);
    click(slot->find("Open"));
    click(slot->find("Open"));
    EXPECT_EQ(handledTexts(), std::vector<std::string>{"ChestUnlockClicked(chestIdx: ChestIdx(idx: 2))"});
    EXPECT_FALSE(button.activated.value());

    // One key is short of the cost of 5, so a click doesn't even arm the button.
    keys.setValue(ChestKeys{1});
    click(slot);
    EXPECT_FALSE(button.activated.value());
    // Nine keys would be enough, so it is the block alone that keeps the button from arming.
    blocked.setValue(true);
    keys.setValue(ChestKeys{9});
    click(slot);
    EXPECT_FALSE(button.activated.value());
}

// The dot needs both conditions: enough keys now, and too few at the last visit. With 5 at the
// last visit the chest was already affordable, so nothing is new. Going from 0 to 4 is a gain, but
// still short of 5.
TEST_F(ChestButtonTest, TheRedDotMarksKeysThatBecameEnoughSinceTheLastVisit) {
    const auto mark = slot->find("Dot/Mark");
    EXPECT_TRUE(mark->activeSelf());
    lastVisit.setValue(ChestKeys{5});
    EXPECT_FALSE(mark->activeSelf());
    lastVisit.setValue(ChestKeys{0});
    keys.setValue(ChestKeys{4});
    EXPECT_FALSE(mark->activeSelf());
}

} // namespace
} // namespace menus
