// Against the local server, in this process: a login over verified TLS, every session action and route, and what
// a restart of the server keeps.
#include <fstream>

#include <gmock/gmock.h>

#include "game/binding/conversions.h"
#include "game/character/animations/game_config_init.h"
#include "game/character/animations/skin_items.h"
#include "online/session/session_fixture.h"
#include "platform/net/loopback_certificate.h"
#include "server/content/game_content.h"
#include "server/support/recorded_match.h"

namespace online {
namespace {

using qel::replays::daily_quests::DailyQuestId;
using qel::replays::daily_quests::DailyQuestsProgress;

// The result refers into `object`, which must outlive it. A missing key throws with its name, so
// the test fails there instead of comparing a default.
const JsonNode& member(const JsonNode& object, std::string_view key) {
    const JsonNode* found = object.asObject()->find(key);
    if (!found) throw std::runtime_error(format("no {0}", key));
    return *found;
}

// Throws on text that is not a guid.
UpgradableGuid guidOf(const JsonNode& text) {
    return UpgradableGuid(QGuid::fromStringAllocatingThrowing(*text.asText()));
}

// An item without an entry in the state counts as locked, the same as one whose entry says so.
bool isUnlocked(const GameState& state, const UpgradableGuid& guid) {
    const UpgradableState* upgradable = state.upgradables().find(guid);
    return upgradable && upgradable->unlocked;
}

// Turns a failed request into an exception that carries the error's text, which ends the test at
// that call. The reply is returned by value, so the result of `await` can be passed straight in as
// a temporary.
template <class A>
A right(const Either<ServerAPI::RequestError, A>& result) {
    if (result.isLeft()) throw std::runtime_error("request failed: " + toText(result.unsafeGetLeft()));
    return result.unsafeGetRight();
}

class OnlineServerTest : public SessionFixture {
protected:
    const Handle<GameConfigAsset> config = GameConfigAsset::instance();
    // Matches the whole name or its last path segment: "rook" finds "rook" and a name that ends in
    // "/rook", but not one that merely ends in "rook".
    Handle<CharacterDataAsset> character(std::string_view name) const {
        for (const auto& each : config->charactersData.characters)
            if (each->name() == name || each->name().ends_with(format("/{0}", name))) return each;
        throw std::runtime_error(format("no character {0}", name));
    }
};

TEST_F(OnlineServerTest, LogsInOverVerifiedTlsToTheServersNewAccount) {
    auto session = makeSession();
    const LoggedInSessionPtr loggedIn = this->loggedIn(*session);
    // The expected numbers are read from the content itself, so a change of the new player's
    // balance there does not break this test.
    const auto content = server::GameContent::load(server::defaultContentDir(), Resources::findAssetsFolder());
    const JsonNode& player = content->newPlayer;
    const UserState& user = *loggedIn->gameState()->user();
    EXPECT_EQ(user.softCurrency, std::int32_t(member(player, "softCurrency").asUnsigned().get()));
    EXPECT_EQ(user.hardCurrency, std::int32_t(member(player, "hardCurrency").asUnsigned().get()));
    EXPECT_EQ(user.researchTokens, std::int32_t(member(player, "researchTokens").asUnsigned().get()));
    EXPECT_EQ(user.mmr.mmr, std::int32_t(member(player, "mmr").asUnsigned().get()));
    EXPECT_EQ(user.characterGuid, guidOf(member(player, "character")));
    for (const JsonNode& unlocked : *member(player, "unlocked").asList())
        EXPECT_TRUE(isUnlocked(*loggedIn->gameState(), guidOf(unlocked))) << *unlocked.asText();
    // The client unlocks every normal weapon itself.
    for (const auto& weapon : config->weapons.normalWeapons)
        EXPECT_TRUE(isUnlocked(*loggedIn->gameState(), UpgradableGuid(weapon->link())));

    // The session keeps the very object that the login returned, and stores its token under the
    // key of this server's host and port. Later logins find the account through that entry.
    EXPECT_EQ(session->loggedIn(), loggedIn);
    EXPECT_EQ(tokens->get(session->serverKey()), some(loggedIn->loginToken()));
    EXPECT_EQ(session->serverKey().key, format("localhost:{0}", gamePort));
    // With a session already there, the outcome is complete when `signIn` returns and holds the
    // same object.
    const auto again = session->signIn(config, None, None);
    ASSERT_TRUE(again.isCompleted()) << "a kept session needs no request";
    EXPECT_EQ(again.value().get().unsafeGetC(), loggedIn);
}

TEST_F(OnlineServerTest, ASecondSignInDuringALoginJoinsItAndPostsNothing) {
    auto session = makeSession();
    const auto first = session->signIn(config, None, None);
    // Called while the first login is still out. It must join that login: a request of its own,
    // sent without a token, could create a second account.
    const auto second = session->signIn(config, None, None);
    EXPECT_TRUE(session->loginInFlight());
    const LoginOutcome a = await(first), b = await(second);
    ASSERT_TRUE(a.isC() && b.isC());
    EXPECT_EQ(a.unsafeGetC(), b.unsafeGetC()) << "one login, one session";
    EXPECT_FALSE(session->loginInFlight());

    // A later login with the stored token reaches the same account.
    session->signOut();
    // Signing out disposes the session but keeps the stored token, which is why the next login
    // finds the same user. `forget()` also drops the token, and the login after it gets a new
    // user.
    EXPECT_TRUE(a.unsafeGetC()->isDisposed());
    const LoggedInSessionPtr next = loggedIn(*session);
    EXPECT_EQ(next->userId(), a.unsafeGetC()->userId());
    session->forget();
    EXPECT_FALSE(session->hasLoginToken());
    EXPECT_NE(loggedIn(*session)->userId(), a.unsafeGetC()->userId()) << "without a token the server makes an account";
}

TEST_F(OnlineServerTest, AnotherAuthorityIsARequestErrorAndChangesNothing) {
    // Made for the same host name as the server's certificate, so that the only thing wrong is the
    // authority that the client is told to accept.
    const net::LoopbackCertificate stranger("localhost");
    auto session = makeSession(stranger.file());
    const LoginOutcome outcome = logIn(*session);
    ASSERT_TRUE(outcome.isA()) << toText(outcome);
    // A failed login leaves neither a session nor a stored token behind.
    EXPECT_FALSE(session->loggedIn());
    EXPECT_FALSE(session->hasLoginToken());
}

TEST_F(OnlineServerTest, ABadSessionTokenHaltsTheQueueAndReachesTheNextSubscriberOnce) {
    auto session = makeSession();
    const LoggedInSessionPtr real = loggedIn(*session);
    const SilentFriendService silent;
    // Shares the real session's connection, user and state and differs in its session token, a
    // fresh guid that the server never issued. The login itself is thus real, and the failure
    // comes from the first action sent.
    const auto impostor = LoggedInSession::create({
        .globalSession = session.get(),
        .userId = real->userId(),
        .loginToken = real->loginToken(),
        .serverApi = std::make_shared<ConnectedServerAPI>(
            real->serverApi()->sharedApi(), ConnectedServerAPI::SessionToken{Guid::NewGuid()}, Session::gameVersion()),
        .gameState = real->gameState(),
        .serverGameConfig = real->serverGameConfig(),
        .gameConfig = config,
        .serverStoredData = {},
    });
    bool waited = false;
    impostor->executeAfterPendingActionsDone([&waited] { waited = true; });
    impostor->queueAction(
        std::make_shared<SessionAction::CollectFeedback>(SessionAction::CollectFeedback::Rating::Meh, "x"));
    impostor->queueAction(std::make_shared<SessionAction::RegisterFCMToken>("never sent"));
    // Nobody listens meanwhile, as during a match.
    stepUntil([&] { return impostor->actionQueue().halted(); });
    // A few more frames after the halt, in which a queue that went on regardless would send the
    // second action or run the callback.
    for (int frame = 0; frame < 10; ++frame) step();
    EXPECT_FALSE(waited);
    // Two actions were queued. The first was sent and failed; the second is still held, unsent.
    EXPECT_EQ(impostor->actionQueue().pendingCount(), 1u);

    // The error came while nobody was subscribed, so it has to be held for the first subscriber,
    // who takes it: `heard` gets one entry, and `later`, subscribed right after, gets none.
    std::vector<ServerAPI::RequestError> heard, later;
    (void)impostor->connectionError().subscribe(tracker, [&](const ServerAPI::RequestError& e) { heard.push_back(e); });
    (void)impostor->connectionError().subscribe(tracker, [&](const ServerAPI::RequestError& e) { later.push_back(e); });
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0],
              ServerAPI::RequestError{ServerAPI::ExpectedError{ServerAPI::ExpectedErrorType::BadSessionToken}});
    EXPECT_TRUE(later.empty());
    impostor->Dispose();
}

TEST_F(OnlineServerTest, AnActionTheBalanceCannotPayHaltsTheQueueAndTheNextLoginRestoresTheServersState) {
    auto session = makeSession();
    const LoggedInSessionPtr s = loggedIn(*session);
    std::vector<ServerAPI::RequestError> errors;
    (void)s->connectionError().subscribe(tracker, [&](const ServerAPI::RequestError& e) { errors.push_back(e); });
    const std::int32_t hard = s->gameState()->user()->hardCurrency;
    // The test needs a price above the new account's balance; the assertion below stops it if the
    // content ever makes this doubler affordable.
    const ItemForHardCurrency dearest = s->serverGameConfig().hardCurrencyShopItems.doublers[1];
    ASSERT_GT(std::int64_t(dearest.hardCurrency), hard);
    s->queueAction(
        std::make_shared<SessionAction::PurchaseForHardCurrency>(PurchaseForHardCurrencyKind::Doubler, dearest));
    // Queued behind the refused purchase to show that a halt holds back actions that have nothing
    // wrong with them.
    s->queueAction(std::make_shared<SessionAction::CollectFeedback>(SessionAction::CollectFeedback::Rating::Good, "x"));
    // The local edit stands until the next login; the refusal halts the queue as any failed action does.
    EXPECT_EQ(s->gameState()->user()->hardCurrency, hard - std::int32_t(dearest.hardCurrency));
    stepUntil([&] { return s->actionQueue().halted(); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(toText(errors[0]), testing::HasSubstr("not-enough-currency"));
    EXPECT_EQ(s->actionQueue().pendingCount(), 1u);
    s->Dispose();
    session.reset();

    auto again = makeSession();
    // The refused purchase never reached the stored account, so a new login brings back the
    // balance from before it.
    EXPECT_EQ(loggedIn(*again)->gameState()->user()->hardCurrency, hard);
}

TEST_F(OnlineServerTest, AnArmoryUnlockOfAnOfferedItemLeavesTheShopWithAllItsOffers) {
    // The content directory has to be set while the server is down, because the new server takes
    // it at its start.
    stopServer();
    contentDir = wealthyPlayerContent(dataDir / "content");
    startServer();
    auto session = makeSession();
    const LoggedInSessionPtr s = loggedIn(*session);
    std::vector<ServerAPI::RequestError> errors;
    (void)s->connectionError().subscribe(tracker, [&](const ServerAPI::RequestError& e) { errors.push_back(e); });
    // Held by value: the unlock below replaces the session's offers, and the old ones are needed
    // for the comparison.
    const ImmutableArray<Option<ConcreteShopOffer>> before = s->shopOffersRx.value().offers;
    ASSERT_TRUE(std::ranges::all_of(before, [](const Option<ConcreteShopOffer>& offer) { return bool(offer); }));
    const UpgradableGuid pistol(config->tutorial.startingWeapon->link());

    // The armory's action for the first offered character or weapon, as its unlock button queues it.
    Option<ConcreteShopOffer> unlocked;
    SessionActionPtr action;
    // Takes the first offer that is a character or a weapon and builds the matching unlock. Offers
    // name their goods by guid, while the actions take the asset, hence the search through the
    // configuration.
    for (const Option<ConcreteShopOffer>& offer : before) {
        if (action) break;
        if (const auto* character = std::get_if<CharacterOffer>(&offer.get().value)) {
            for (const auto& each : config->charactersData.characters)
                if (each->guid == character->character)
                    action = std::make_shared<SessionAction::UnlockCharacter>(each, pistol);
        } else if (const auto* weapon = std::get_if<WeaponOffer>(&offer.get().value)) {
            for (const auto& each : config->weapons.orderedStartingWeapons())
                if (UpgradableGuid(each->link()) == weapon->weapon)
                    action = std::make_shared<SessionAction::UnlockStartingWeapon>(each);
        }
        // Remembered so that the check below can tell that exactly this offer is gone.
        if (action) unlocked = offer;
    }
    // With at most three offers of another kind in the pool, four filled slots leave at least one,
    // 4 - 3 = 1, for a character or a weapon.
    ASSERT_TRUE(action) << "four slots from a pool with three offers of neither kind hold a character or a weapon";
    s->queueAction(action);
    drain(*s);
    EXPECT_TRUE(errors.empty()) << toText(errors);

    const ImmutableArray<Option<ConcreteShopOffer>> after = s->shopOffersRx.value().offers;
    ASSERT_EQ(after.size(), before.size());
    // The freed slot must hold a new offer; an empty one would also keep the array's size.
    EXPECT_TRUE(std::ranges::all_of(after, [](const Option<ConcreteShopOffer>& offer) { return bool(offer); }))
        << s->shopOffersRx.value().ToString();
    EXPECT_EQ(std::ranges::count(after, unlocked), 0) << "the unlocked goods are offered no more";
    // What the next login brings: the row the server stored.
    s->Dispose();
    session.reset();
    auto again = makeSession();
    // Compares the client's offers after the unlock with those the server stored. Both sides
    // replace the offer on their own, so they must arrive at the same one, in the same slot.
    EXPECT_EQ(loggedIn(*again)->shopOffersRx.value().ToString(), ConcreteShopOffers{after}.ToString());
}

TEST_F(OnlineServerTest, EveryActionAndRouteIsAppliedAndSurvivesARestart) {
    // The server refuses an action that the balance cannot pay, and the shop's offer is drawn at random.
    stopServer();
    contentDir = wealthyPlayerContent(dataDir / "content");
    // Quests that one won match of Rook's completes: the server refuses more than the match gave.
    std::ofstream(contentDir / "quests.yaml")
        << "refreshHours: 24\nrewardKeys: {e: 5, m: 5, h: 5}\n"
           "easy: [[1, 6]]\nmedium: [[1, 6]]\nhard: [[1, [4, $characters/rook]]]\n";
    // The shipped configuration offers no ads, and the server refuses what a watched one pays; the stage of the won
    // match below takes no keys to launch, so that each try launches it whatever the tries before took from the pool.
    const auto configFile = contentDir / "config.yaml";
    // The temporary stream lives until the end of this declaration, long enough for the string to
    // be read from its buffer, and it is closed before the same file is written below.
    std::string configText{std::istreambuf_iterator<char>(std::ifstream(configFile).rdbuf()), {}};
    // Plain text replacement of the first match. If the shipped file words a setting differently,
    // the assertion stops the test here instead of letting a route fail later for no visible
    // reason.
    for (const auto& [from, to] : {std::pair{"adsEnabled: false", "adsEnabled: true"},
                                   {"tokensNeededToLaunchCampaign: 3", "tokensNeededToLaunchCampaign: 0"}}) {
        const auto at = configText.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        configText.replace(at, std::string_view(from).size(), to);
    }
    // Being a temporary, the stream flushes and closes at the end of this statement, so the file
    // is complete before the server starts.
    std::ofstream(configFile) << configText;
    // Short matches, so that one is played in a moment.
    matchmaking.timeLimitFrames = 30 * 60;
    startServer();
    auto session = makeSession();
    const LoggedInSessionPtr s = loggedIn(*session);
    ConnectedServerAPI& api = *s->serverApi();
    const auto rook = character("rook");
    const auto pip = character("pip");
    const auto ordered = config->weapons.orderedStartingWeapons();
    const auto pistol = config->tutorial.startingWeapon;
    const UpgradableGuid pistolGuid(pistol->link());
    // The first starting weapon other than the one the player already has, so that unlocking and
    // selecting it below changes something.
    Handle<RangedWeaponDataAsset> second;
    for (const auto& weapon : ordered)
        if (weapon != pistol && !second) second = weapon;
    ASSERT_TRUE(second);
    std::vector<ServerAPI::RequestError> errors;
    (void)s->connectionError().subscribe(tracker, [&](const ServerAPI::RequestError& e) { errors.push_back(e); });

    // A won match of the first campaign stage, played as the game plays it, that completes all three quests. A
    // launch draws its map, and on some a seed wins without Rook's knockouts: those launch again.
    std::int64_t now = std::time(nullptr);
    Option<MatchFinished::Response> won;
    // A won match alone is not enough: each of the three quests must be ready to claim, since the
    // easy one is claimed below and the others have to become an inbox message.
    const auto completesAll = [](const MatchFinished::Response& reply) {
        const auto& quests = reply.dailyQuests;
        return reply.winStatus == MatchFinished::WinStatus::Won && quests.easy.canClaimReward() &&
               quests.medium.canClaimReward() && quests.hard.canClaimReward();
    };
    // Tries seeds from 1 up to 24 and stops at the first match that fits. Each try is a full
    // launch, match and report, so the account also keeps the results of tries that did not fit.
    for (std::uint32_t seed = 1; !won && seed <= 24; ++seed) {
        server->setNow(now);
        const auto matched = right(await(api.launchCampaign({CampaignStage{0}})));
        // Plays the launched match in this process, with the player's current quests, and yields
        // what a client would report: results, inputs and quest counts.
        const auto played = server::testing::recordMatch(
            std::vector<server::testing::ReadJoined>{{s->userId().asString(), matched.matched}}, seed, {},
            {s->gameState()->user()->dailyQuests});
        // Moves the clock on by the match's length before the report goes out, so that for the
        // server as much time has passed since the launch as the match took.
        now += played.seconds();
        server->setNow(now);
        // As the game's quest handler counted them.
        auto progress = std::make_shared<DailyQuestsProgress>(s->gameState()->user()->dailyQuests);
        // One player joined, so the first entry is theirs.
        const JsonObject& counted = *played.questProgress.front().asObject();
        progress->easy.setProgress(float(counted.find("easy")->asUnsigned().get()));
        progress->medium.setProgress(float(counted.find("medium")->asUnsigned().get()));
        progress->hard.setProgress(float(counted.find("hard")->asUnsigned().get()));
        const MatchFinished::Response reply =
            right(await(api.matchFinished(MatchFinished::Request{.results = played.matchResults,
                                                                 .questProgress = progress,
                                                                 .map = MapGuid::fromString(matched.matched.map.guid),
                                                                 .inputs = played.inputs}
                                              .toJsonObj())));
        if (completesAll(reply)) won = some(reply);
    }
    ASSERT_TRUE(won) << "no won match of the first campaign stage completed the three quests";
    const MatchFinished::Response& finished = won.get();
    // The routes are called directly, past the session, so its local state does not learn of the
    // new quest progress. Without this edit the claim below would start from the old quests.
    s->editState([&](GameState& state) { state.user()->dailyQuests = finished.dailyQuests; });

    // The JSON routes, in an order that the new account can pay for.
    right(await(api.tutorialPassed({TutorialsPassed::Intro})));
    right(await(api.claimPromoCode({PromoCode("welcome")})));
    right(await(api.expandChestStorage()));
    right(await(api.purchaseLootBoxForHardCurrency({"small-box", 1})));
    right(await(api.setNickname("Tester")));
    // A watched ad pays a spin's keys, which the wheel takes from the spin keys alone.
    right(await(api.getChestKeysForAdWatched()));
    const auto spin = right(await(api.spinWheelOfFortune(false)));
    const auto doubled = await(api.doubleWheelOfFortuneReward());
    // Whether a spin may be doubled is up to the draw, so the test ties the reply to what the spin
    // announced instead of expecting a success.
    EXPECT_EQ(doubled.isRight(), spin.doublingAllowed);
    right(await(api.spinWheelOfFortune(true)));
    // The technology is drawn by the server. Its id is kept because the activation further down
    // needs one that the player owns.
    const QGuid researched = right(await(api.unlockRandomTechnology({UpgradableGuid(pistol->link())}))).technologyId;
    right(await(api.launchCampaign({CampaignStage{1}})));
    // Finds the first filled slot, since a slot may be empty.
    std::uint32_t offerSlot = 0;
    const auto& offers = s->shopOffersRx.value().offers;
    while (offerSlot < offers.size() && !offers[offerSlot]) ++offerSlot;
    ASSERT_LT(offerSlot, offers.size());
    // Paid for or refused by the server's own check of the balance: either way a reply of the route's form.
    const auto used = await(api.useShopOffer({offerSlot, pistol->link()}));
    if (used.isLeft()) {
        EXPECT_THAT(toText(used.unsafeGetLeft()), testing::HasSubstr("not-enough-currency"));
    }
    // The offers and the quests are drawn again once their time has come: a day after the account's first login.
    now = std::max({now, std::int64_t(s->gameState()->user()->nextOffersRefresh.secondsSinceEpoch),
                    std::int64_t(s->gameState()->user()->dailyQuestRefresh.secondsSinceEpoch)});
    server->setNow(now);
    right(await(api.refreshDailyOffers()));
    right(await(api.connectGoogleAccount({GoogleIdToken{"id-token"}})));
    EXPECT_FALSE(right(await(api.fetchLeaderboardCasual())).ToString().empty());
    EXPECT_FALSE(right(await(api.fetchLeaderboardRanked())).ToString().empty());
    EXPECT_TRUE(right(await(api.listFeaturedReplays())).replays.empty());

    // The actions. The quest is claimed before the others are turned into an inbox message.
    int completed = 0;
    const std::int32_t keys = std::int32_t(s->dailyQuestsReward.value());
    // The callback runs before `queueAction` returns, without waiting for the server; `drain` then
    // lets the request finish, so that the refresh below finds the easy quest claimed.
    s->queueAction(std::make_shared<SessionAction::ClaimDailyQuestReward>(DailyQuestId::Easy,
                                                                          SessionCallback([&] { ++completed; }), keys));
    EXPECT_EQ(completed, 1) << "inside queueAction";
    drain(*s);
    const auto refreshed = right(await(api.refreshDailyQuests()));
    ASSERT_TRUE(refreshed.maybeInboxMessage);
    const InboxMessage message = refreshed.maybeInboxMessage.get();
    // The refresh was a direct call too, so the message has to be added to the local state before
    // an action can use it.
    s->editState([&](GameState& state) { state.inboxMessages().addAll({message}); });

    const TechnologySlots& rookFloor = rook->technologies.levels.at(0);
    // The server activates only what the player owns: the technology that it drew above.
    const TechnologySlots* pistolFloor = nullptr;
    const TechnologySlot* pistolResearched = nullptr;
    for (const TechnologySlots& slots : pistol->technologies.levels) {
        for (const TechnologySlot* slot : slots.slots()) {
            if (slot->guid == researched) std::tie(pistolFloor, pistolResearched) = std::pair(&slots, slot);
        }
    }
    ASSERT_NE(pistolResearched, nullptr);
    const auto init = GameConfigAsset::Init(config);
    const auto rookInit = *std::ranges::find(init.characters, rook, &CharacterDataAsset::Init::asset);
    // A part that every player owns, numbered by the client's own rules.
    const SkinItem& hat = rookInit.animationCfg->byType.find(SkinItemType::Hat)->defaultItem;
    // The reward with id 1, the one looked for among the claimed rewards after the restart.
    const LevelReward reward =
        *std::ranges::find(s->serverGameConfig().gameProgress.levelRewards, std::int16_t{1}, &LevelReward::id);
    const auto doubler = s->serverGameConfig().hardCurrencyShopItems.doublers[0];
    // The order matters, since the server applies the actions one after another and a refusal
    // halts the rest. An item is unlocked before it is used: Rook's technology before its
    // activation, and Pip and the second weapon before they are selected.
    const SessionActionPtr actions[] = {
        std::make_shared<SessionAction::UnlockTechnology>(rook->guid, rookFloor.slot2,
                                                          s->serverGameConfig().technologyCostLadder.costFor({0})),
        std::make_shared<SessionAction::ActivateTechnology>(rookFloor, TechRow::_1),
        std::make_shared<SessionAction::ActivateTechnologyV2>(
            *pistolFloor, SerializableGUID(Guid::parseOrThrow(pistolResearched->guid.asString()))),
        std::make_shared<SessionAction::UnlockCharacter>(pip, pistolGuid),
        std::make_shared<SessionAction::UnlockStartingWeapon>(second),
        std::make_shared<SessionAction::SelectStartingWeapon>(pip->guid, UpgradableGuid(second->link())),
        std::make_shared<SessionAction::SelectCharacter>(pip->guid),
        std::make_shared<SessionAction::SelectSkinPart>(rookInit, SkinItemType::Hat, hat.guid),
        std::make_shared<SessionAction::ClaimLevelReward>(reward, pistolGuid),
        std::make_shared<SessionAction::CollectFeedback>(SessionAction::CollectFeedback::Rating::Good, "Fun!"),
        std::make_shared<SessionAction::PurchaseForHardCurrency>(PurchaseForHardCurrencyKind::Doubler, doubler),
        std::make_shared<SessionAction::RegisterFCMToken>("push-token"),
        std::make_shared<SessionAction::UseInboxMsgs>(ImmutableArray<InboxMessageId>({message.id}),
                                                      SessionCallback([&] { ++completed; }), 4),
    };
    // All of them are queued before the first reply, so each local edit builds on edits that the
    // server has not confirmed yet.
    for (const auto& action : actions) s->queueAction(action);
    drain(*s);
    EXPECT_TRUE(errors.empty()) << toText(errors);
    EXPECT_FALSE(s->actionQueue().halted());

    // Preferences that live on the server.
    s->matchesStarted.setValue(2);
    s->prefVal().str("test:text", "").setValue("kept on the server");
    s->prefValBackend()->save();
    // Saving only starts the upload. The server may be stopped once nothing is in flight and
    // nothing is pending; stopping earlier could lose the values.
    stepUntil([&] { return !s->prefValBackend()->isStoreInFlight() && s->prefValBackend()->pending().isEmpty(); });

    // `s` still holds the logged-in session after `session` is reset, so this reference stays
    // valid and serves as the client's own view for the comparison below.
    const GameState& local = *s->gameState();
    session.reset();
    stopServer();
    // The same ports as before. The login token is stored under host and port, so another port
    // would find no token and get a new account.
    startServer(gamePort, replayPort);

    auto again = makeSession();
    const LoggedInSessionPtr t = loggedIn(*again);
    EXPECT_EQ(t->userId(), s->userId());
    const GameState& stored = *t->gameState();
    const UserState& user = *stored.user();
    EXPECT_EQ(user.characterGuid, pip->guid);
    EXPECT_EQ(user.nickname, some(std::string("Tester")));
    EXPECT_TRUE(isUnlocked(stored, pip->guid));
    EXPECT_TRUE(isUnlocked(stored, UpgradableGuid(second->link())));
    EXPECT_EQ(stored.selectedStartingWeapons().find(pip->guid)->asString(), UpgradableGuid(second->link()).asString());
    // Row `_1` was activated on this level, and the slot it selects is `slot2`, the one unlocked
    // just before.
    EXPECT_EQ(stored.technologyStateWoDefaultTechs(rookFloor.slot2), TechnologyStateKind::Active);
    EXPECT_EQ(stored.technologyStateWoDefaultTechs(*pistolResearched), TechnologyStateKind::Active);
    // The hat was selected for Rook although Pip is the current character: skin parts are kept per
    // character.
    EXPECT_TRUE(stored.skinParts().find(rook->guid)->get()->active.contains(hat.guid));
    EXPECT_TRUE(user.claimedRewards.contains(1));
    EXPECT_TRUE(std::ranges::none_of(stored.inboxMessages().list(), [&](const InboxMessage& m) {
        return m.id == message.id;
    })) << "a used message leaves the inbox";
    EXPECT_EQ(completed, 2);
    // The local edits are what the server stored.
    for (const UpgradableGuid& guid : {rook->guid, pip->guid, pistolGuid, UpgradableGuid(second->link())})
        EXPECT_EQ(isUnlocked(stored, guid), isUnlocked(local, guid)) << guid.asString();
    EXPECT_EQ(user.characterGuid, local.user()->characterGuid);
    EXPECT_EQ(t->matchesStarted.value(), 2);
    EXPECT_EQ(t->prefVal().str("test:text", "").value(), "kept on the server");
}

} // namespace
} // namespace online
