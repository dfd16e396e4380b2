// What a logged-in session derives from its state: the menus' figures, the tutorial gates and the dots.
#include <gmock/gmock.h>

#include "game/analytics/game_analytics.h"
#include "game/binding/conversions.h"
#include "game/entry/game_init.h"
#include "game/support/sent_analytics.h"
#include "online/session/session_fixture.h"
#include "platform/engine/system/application.h"

namespace online {
namespace {

class LoggedInSessionTest : public SessionFixture {
protected:
    // Before the engine goes: the session's subscriptions end in it.
    void TearDown() override {
        // The login was made from the session, so it is let go first.
        s.reset();
        session.reset();
        SessionFixture::TearDown();
    }

    // Members are initialised in the order of their declaration, and the login below needs the
    // session, so these two must not be swapped.
    std::unique_ptr<Session> session = makeSession();
    LoggedInSessionPtr s = loggedIn(*session);
};

TEST_F(LoggedInSessionTest, TheMenusFiguresFollowEveryEditButAnnounceOnlyChanges) {
    const auto& config = *GameConfigAsset::instance();
    EXPECT_EQ(s->playerNickname.value(), config.tutorial.initialPlayerName);
    EXPECT_EQ(s->playerDiscriminator.value(), "") << "no nickname, no discriminator";
    EXPECT_FALSE(s->isVipRx.value());
    // A new account has claimed nothing: its next reward is at level 1 and its progress starts at
    // 0.
    EXPECT_EQ(s->nextLevelRewardAt.value(), some(Level(1)));
    EXPECT_EQ(s->currentRewardProgressRx.value(), some(0.f));

    const UpgradableGuid rook = config.charactersData.characters.at(0)->guid;
    // Taken once and kept: the value follows later edits without being looked up again.
    const RxVal<std::uint32_t> technologies = *s->availableTechnologiesToUnlock.find(rook);
    // Subscribing without the first emit keeps this at 0 until the value changes, so it counts
    // announcements alone.
    int announced = 0;
    (void)technologies.subscribeWithoutEmit(tracker, [&](std::uint32_t) { ++announced; });
    s->editState([](GameState& state) { state.user()->nickname = some(std::string("Ann")); });
    EXPECT_EQ(s->playerNickname.value(), "Ann");
    EXPECT_EQ(s->playerDiscriminator.value(), s->userId().discriminator());
    EXPECT_EQ(announced, 0) << "neither upgradables, technologies nor tokens changed";

    // The count falls to 0 with exactly one announcement, which also shows that it was above 0
    // before.
    s->editState([](GameState& state) { state.user()->researchTokens = 0; });
    EXPECT_EQ(technologies.value(), 0u) << "too few tokens for the next price";
    EXPECT_EQ(announced, 1);

    s->editState([](GameState& state) { state.user()->claimedRewards = state.user()->claimedRewards.add(1); });
    EXPECT_EQ(s->nextLevelRewardAt.value(), some(Level(2)));
    // The arguments are the last claimed level, the next reward's level and the player's level: (2
    // - 1) / (3 - 1) = 0.5.
    EXPECT_EQ(PlayerValues::rewardProgress(Level(1), some(Level(3)), Level(2)), some(0.5f));
    // (4 - 0) / (1 - 0) would be 4, so the progress is capped at 1.
    EXPECT_EQ(PlayerValues::rewardProgress(Level(0), some(Level(1)), Level(4)), some(1.f));
    // With no further reward there is nothing to progress towards, so the result is None and not a
    // full bar.
    EXPECT_EQ(PlayerValues::rewardProgress(Level(3), None, Level(4)), None);
    // The claimed and the next level are equal, so the span is 0; the result is 1 and no division
    // by zero.
    EXPECT_EQ(PlayerValues::rewardProgress(Level(2), some(Level(2)), Level(0)), some(1.f)) << "claimed up to the next";

    const CampaignStage highest = s->serverGameConfig().maxCampaignStage;
    // The stage is unsigned, so highest.s - 1 below would wrap around at 0.
    ASSERT_GT(highest.s, 0u);
    // The stored stage may pass the configured maximum, but the shown one is capped: with a
    // maximum of 10, 9 and 10 show as they are, while 11 and 15 show as 10.
    for (const auto& [stored, shown] : {std::pair{highest.s - 1, highest.s - 1},
                                        {highest.s, highest.s},
                                        {highest.s + 1, highest.s},
                                        {highest.s + 5, highest.s}}) {
        s->editState([stored](GameState& state) { state.user()->campaignStage = CampaignStage{stored}; });
        EXPECT_EQ(s->currentCampaignStageRx.value().s, shown) << stored;
    }
}

TEST_F(LoggedInSessionTest, ANewAccountOnlyStartsWithItsFirstMatchAndOneConceptASession) {
    EXPECT_TRUE(s->firstTimePlayTutorialShouldStart.value());
    // Before the first match the other tutorials stay shut, so a new player meets one at a time.
    for (const auto* gate :
         {&s->wheelOfFortuneTutorialShouldStart, &s->researchTutorialShouldStart, &s->levelRewardsTutorialShouldStart,
          &s->claimDailyMissionTutorialShouldStart, &s->buyStartingWeaponTutorialShouldStart})
        EXPECT_FALSE(gate->value());

    // Starting a match is enough to complete the first tutorial; it need not be finished.
    s->matchesStarted.setValue(1);
    EXPECT_TRUE(s->firstTimePlayTutorialCompleted.value());
    // An active tutorial does not count as completed until its state is Finished.
    s->activeUiTutorialOpt.setValue(some(UiTutorial(SpinWheelOfFortuneTutorial{})));
    EXPECT_FALSE(s->wheelOfFortuneTutorialCompleted.value());
    s->activeUiTutorialOpt.setValue(
        some(UiTutorial(SpinWheelOfFortuneTutorial{SpinWheelOfFortuneTutorial::State::Finished})));
    EXPECT_TRUE(s->wheelOfFortuneTutorialCompleted.value());
    EXPECT_FALSE(s->newTutorialConceptCanBeIntroduced.value()) << "one new concept a session";
    // The default given is false, so true can only come from a stored value.
    EXPECT_TRUE(s->prefVal().boolean("wheel-of-fortune-tutorial-completed", false).value()) << "kept with the account";
}

TEST_F(LoggedInSessionTest, TheTutorialsStartAtTheirPricesAndKeepTheirCompletion) {
    // Gets the first-time tutorial out of the way, which holds for a new account until a match has
    // started.
    s->matchesStarted.setValue(1);
    const std::uint32_t keysToSpin = s->serverGameConfig().chests.keysToSpin.keys;
    // The key count is unsigned, so keysToSpin - 1 would wrap around if a spin were free.
    ASSERT_GT(keysToSpin, 0u);
    // One below, at and one above the price: the gate opens at the exact price and stays open
    // beyond it.
    for (const auto& [keys, starts] : {std::pair{keysToSpin - 1, false}, {keysToSpin, true}, {keysToSpin + 1, true}}) {
        s->editState([keys](GameState& state) { state.user()->chestKeys.spinKeys.keys = keys; });
        EXPECT_EQ(s->wheelOfFortuneTutorialShouldStart.value(), starts) << keys << " keys";
    }

    // The research gate is checked with the wheel tutorial finished, and it still opens in this
    // same session once its price is met.
    s->activeUiTutorialOpt.setValue(
        some(UiTutorial(SpinWheelOfFortuneTutorial{SpinWheelOfFortuneTutorial::State::Finished})));
    ASSERT_TRUE(s->wheelOfFortuneTutorialCompleted.value());
    // The cost of the first technology, number 0, is what opens the research gate; 1 token less
    // keeps it shut.
    const std::int32_t price = std::int32_t(s->serverGameConfig().technologyCostLadder.costFor(TechNo{0}).tokens);
    ASSERT_GT(price, 0);
    for (const auto& [tokens, starts] : {std::pair{price - 1, false}, {price, true}}) {
        s->editState([tokens](GameState& state) { state.user()->researchTokens = tokens; });
        EXPECT_EQ(s->researchTutorialShouldStart.value(), starts) << tokens << " tokens";
    }

    EXPECT_FALSE(s->levelRewardsTutorialCompleted.value());
    // This completion comes from the claimed rewards in the game state; no tutorial is made active
    // for it.
    s->editState([](GameState& state) { state.user()->claimedRewards = state.user()->claimedRewards.add(1); });
    EXPECT_TRUE(s->levelRewardsTutorialCompleted.value()) << "one claimed reward";

    s->activeUiTutorialOpt.setValue(
        some(UiTutorial(ClaimDailyMissionTutorial{ClaimDailyMissionTutorial::State::Finished})));
    EXPECT_TRUE(s->claimDailyMissionTutorialCompleted.value());
    EXPECT_TRUE(s->prefVal().boolean("claim-daily-mission-tutorial-completed", false).value())
        << "kept with the account";
}

TEST_F(LoggedInSessionTest, DotsShowWhatIsNewAndHideOnceSeen) {
    DotNotifications& dots = s->dotNotifications();
    const QGuid zero;
    // 128 bits at 6 bits a character need 22 characters, and Base64 writes zero bits as A; there
    // is no padding.
    EXPECT_EQ(DotNotifications::shortId(zero), std::string(22, 'A'));

    const auto& config = *GameConfigAsset::instance();
    Handle<RangedWeaponDataAsset> locked;
    for (const auto& weapon : config.weapons.startingWeapons) {
        const auto* state = s->gameState()->upgradables().find(UpgradableGuid(weapon->link()));
        // A weapon without a state counts as locked. The last locked one in the list is taken.
        if (!state || !state->unlocked) locked = weapon;
    }
    // The test needs the configuration to have a starting weapon that a new account does not own.
    ASSERT_TRUE(locked);
    const UpgradableGuid guid(locked->link());
    s->editState([](GameState& state) { state.user()->softCurrency = 1'000'000; });
    // None sets no level requirement, so price and ownership decide. The value is taken once and
    // must follow the edits and the seen mark below.
    const RxVal<bool> canBuy = dots.itemCanBeBoughtNotificationShown(guid, locked->unlockCost, None);
    EXPECT_TRUE(canBuy.value());
    dots.setNotificationSeen(guid.guid(), true);
    EXPECT_FALSE(canBuy.value());
    // Pins the stored key: with another prefix or short id, dots already seen on a device would
    // show again.
    EXPECT_TRUE(s->prefVal().hasKey("dn_ns:" + DotNotifications::shortId(guid.guid())));
    // Too poor resets the mark, so the dot comes back when the player can pay again.
    s->editState([](GameState& state) { state.user()->softCurrency = 0; });
    EXPECT_FALSE(canBuy.value());
    // The currency is as it was when the dot was hidden, so only the cleared mark can bring it
    // back.
    s->editState([](GameState& state) { state.user()->softCurrency = 1'000'000; });
    EXPECT_TRUE(canBuy.value());

    const UpgradableGuid rook = config.charactersData.characters.at(0)->guid;
    const RxVal<bool> technologies = dots.technologiesNotificationDotState(rook, *s);
    EXPECT_EQ(technologies.value(), s->availableTechnologiesToUnlock.find(rook)->value() > 0);
    dots.setTechnologiesNotificationSeen(rook, *s);
    EXPECT_FALSE(technologies.value());
    // An id that the configuration does not know gives a hidden dot, not an error.
    const UpgradableGuid unknown(QGuid::random());
    EXPECT_FALSE(dots.technologiesNotificationDotState(unknown, *s).value());
    dots.setTechnologiesNotificationSeen(rook, *s);
    // The prefix differs from the "dn_ns:" of the plain seen mark, so both marks can be kept for
    // one upgradable.
    EXPECT_TRUE(s->prefVal().hasKey("dn_nt:" + DotNotifications::shortId(rook.guid())));
}

// A weapon's button shows the can-be-bought dot while it is locked, from its unlock level on, and the technologies
// dot once owned.
TEST_F(LoggedInSessionTest, AWeaponsDotFollowsItsLockAndItsLevel) {
    DotNotifications& dots = s->dotNotifications();
    const auto& config = *GameConfigAsset::instance();
    Handle<RangedWeaponDataAsset> locked;
    for (const auto& weapon : config.weapons.startingWeapons) {
        const auto* state = s->gameState()->upgradables().find(UpgradableGuid(weapon->link()));
        if (!state || !state->unlocked) locked = weapon;
    }
    ASSERT_TRUE(locked);
    const UpgradableGuid guid(locked->link());
    s->editState([](GameState& state) { state.user()->softCurrency = 1'000'000; });
    const Level level = s->playerLevel.value();
    // The right side of the lock state holds the level from which the weapon can be bought; the
    // left side is used below for an owned one.
    const auto untilLevel = [](std::uint32_t at) { return LockedState{Either<bool, Level>::Right(Level(at))}; };
    EXPECT_TRUE(dots.itemCanBeBoughtNotificationShown(guid, locked->unlockCost, some(level)).value()) << "at it";
    // The required level is inclusive: the player's own level shows the dot, one level higher
    // hides it.
    EXPECT_FALSE(dots.itemCanBeBoughtNotificationShown(guid, locked->unlockCost, some(Level(level.level + 1))).value());
    EXPECT_TRUE(dots.fromWeaponLockedState(untilLevel(level.level), *locked, *s).value());
    EXPECT_FALSE(dots.fromWeaponLockedState(untilLevel(level.level + 1), *locked, *s).value());
    const LockedState owned{Either<bool, Level>::Left(false)};
    // With the weapon owned, price and level no longer matter and the dot equals that of its
    // technologies, whichever value that has.
    EXPECT_EQ(dots.fromWeaponLockedState(owned, *locked, *s).value(),
              dots.technologiesNotificationDotState(guid, *s).value());
    dots.setTechnologiesNotificationSeen(guid, *s);
    EXPECT_FALSE(dots.fromWeaponLockedState(owned, *locked, *s).value()) << "its technologies were seen";

    const RxVal<bool> canBuy = dots.itemCanBeBoughtNotificationShown(guid, locked->unlockCost, None);
    EXPECT_TRUE(canBuy.value());
    // Currency and level requirement stay the same, so ownership alone takes the dot away.
    s->editState([&](GameState& state) { state.unlockUpgradable(guid); });
    EXPECT_FALSE(canBuy.value()) << "an owned weapon is not for sale";

    // The plain seen mark: shown until seen, and a dot that should not show clears the mark.
    const std::string key = "some-key";
    const RxVal<RedDotNotification::State> shown = dots.calculateAndResetSeenNotificationStateStr(key, true);
    EXPECT_EQ(shown.value(), RedDotNotification::State::ShowExcMark);
    dots.setNotificationSeen(key, true);
    EXPECT_EQ(shown.value(), RedDotNotification::State::Hidden);
    // Calling this with false has a side effect: it clears the seen mark of the key, which the
    // value from the earlier call then follows.
    EXPECT_EQ(dots.calculateAndResetSeenNotificationStateStr(key, false).value(), RedDotNotification::State::Hidden);
    EXPECT_EQ(shown.value(), RedDotNotification::State::ShowExcMark) << "the mark was reset";
}

TEST_F(LoggedInSessionTest, TheRankedChoiceIsKeptOnTheDeviceForTheNextSession) {
    // The default is false, so the true read at the end can only come from what the device stored.
    EXPECT_FALSE(s->matchmakingSettings.value().rankedMode);
    s->matchmakingSettings.setValue(MatchmakingSettings{true});
    // Where and as the device has always kept it: one byte, 1, in Base64 behind its marker.
    EXPECT_EQ(s->prefVal().str("MatchmakingSettingsPopup:settings", "").value(), "_AQ==");
    s.reset();
    // The new session is made before the assignment destroys the old one; the login follows only
    // after that.
    session = makeSession();
    s = loggedIn(*session);
    EXPECT_TRUE(s->matchmakingSettings.value().rankedMode);
}

TEST_F(LoggedInSessionTest, PausingSwitchesTheFriendServiceOffUntilTheApplicationResumes) {
    const auto& friends = s->friendService();
    EXPECT_TRUE(friends->enabled());
    kestrum::Application::setPaused(true);
    // The service is switched off, not disposed, so resuming can switch it on again.
    EXPECT_FALSE(friends->enabled());
    kestrum::Application::setPaused(false);
    EXPECT_TRUE(friends->enabled());
    // Quitting switches the service off directly, without a pause before it.
    kestrum::Application::notifyQuit();
    EXPECT_FALSE(friends->enabled());
}

TEST_F(LoggedInSessionTest, DisposingStopsThePumpAndEndsTheFriendService) {
    // Queued before the sign-out with no frame in between, so the action is still pending when the
    // session ends.
    s->queueAction(std::make_shared<SessionAction::RegisterFCMToken>("t"));
    EXPECT_EQ(s->actionQueue().pendingCount(), 1u);
    EXPECT_TRUE(s->friendService()->enabled());
    session->signOut();
    EXPECT_TRUE(s->isDisposed());
    EXPECT_EQ(s->ToString(), "LoggedInSession(disposed=True)");
    EXPECT_TRUE(s->friendService()->isDisposed());
    // Gives the pump several frames in which it could post the action; the unchanged count shows
    // that it has stopped.
    for (int frame = 0; frame < 5; ++frame) step();
    EXPECT_EQ(s->actionQueue().pendingCount(), 1u) << "a disposed session posts nothing";
}

/// A session whose process sends its analytics to the engine's service, here a list of event texts.
class SessionAnalyticsTest : public SessionFixture {
protected:
    void TearDown() override {
        s.reset();
        session.reset();
        SessionFixture::TearDown();
    }

    /// Before the session: it logs to the sink of the process's first start-up.
    static std::shared_ptr<game::SentAnalytics> withSink() {
        auto sent = std::make_shared<game::SentAnalytics>();
        // Has to be set before the start-up call below, because the sink present at that first
        // start-up is the one used.
        GameInit::analyticsServices().kestrum = sent;
        GameInit::instance(true, true);
        return sent;
    }

    // Hands over the events and empties the list, so each check sees only what was sent since the
    // previous one.
    std::vector<std::string> taken() { return std::exchange(sent->events, {}); }

    // Declared first so that the sink is in place before the session is made and the login sends
    // its event.
    std::shared_ptr<game::SentAnalytics> sent = withSink();
    std::unique_ptr<Session> session = makeSession();
    LoggedInSessionPtr s = loggedIn(*session);
};

TEST_F(SessionAnalyticsTest, LevelsScoresAndTheFirstWeaponChangeAreReportedOnce) {
    // Other events may come with the login, so only this one is looked for; the call also clears
    // the list for the exact checks below.
    EXPECT_THAT(taken(), testing::Contains(format("logged_in {{user_id: {0}}}", s->userId().asString())));

    const UpgradableGuid rook = GameConfigAsset::instance()->charactersData.characters.at(0)->guid;
    s->editState([&](GameState& state) {
        UpgradableState character = state.upgradableState(rook);
        character.xp = XP{5000};
        state.updateUpgradableState(character);
    });
    const std::int32_t level = static_cast<std::int32_t>(s->playerLevel.value().oneBased());
    // At least level 3, so that a single edit crosses several levels and the reports in between
    // are tested.
    ASSERT_GE(level, 3);
    std::vector<std::string> levels;
    // Every level passed is reported in order, not just the last: reaching level 4 in one step
    // gives 2, 3 and 4. Level 1 is where a player starts and is not reported.
    for (std::int32_t mark = 2; mark <= level; ++mark)
        levels.push_back(format("player_level_reached_v2 {{level: {0}}}", mark));
    EXPECT_EQ(taken(), levels);
    // The stored counter keeps the highest level reported.
    EXPECT_EQ(s->prefVal().integer("counter:level", 0).value(), level);

    // One below the first mark of 50, so nothing is sent.
    s->maxScoreReached->setValueIfBigger(49);
    EXPECT_THAT(taken(), testing::IsEmpty());
    // The jump from 49 to 100 passes two marks, and both are reported, the lower one first.
    s->maxScoreReached->setValueIfBigger(100);
    EXPECT_THAT(taken(),
                testing::ElementsAre("score_reached_first_time {score: 50}", "score_reached_first_time {score: 100}"));

    // The second call must send nothing.
    s->logDefaultWeaponChanged();
    s->logDefaultWeaponChanged();
    EXPECT_THAT(taken(), testing::ElementsAre("starter_weapon_changed {}"));

    ConcreteShopOffer offer;
    offer.value = WeaponOffer{};
    // Purchases, unlike the weapon change, are reported each time, with a count that goes up even
    // for the same offer.
    s->logShopOfferBought(offer);
    s->logShopOfferBought(offer);
    EXPECT_THAT(taken(), testing::ElementsAre("shop_offer_bought {count: 1, type: weapon}",
                                              "shop_offer_bought {count: 2, type: weapon}"));
}

} // namespace
} // namespace online
