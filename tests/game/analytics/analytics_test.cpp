/*
 * Checks how game events become names, ordered parameters and log text, and how an analytics sink
 * hands them on to three services. An event is either written into Written, which turns its
 * parameters into lines of text, or logged through a GameAnalytics sink whose three services are
 * one shared Recorded object. A test sets the answer or the failure on that object, logs an event,
 * then reads what arrived and which errors the recording log holds. A sink keeps state between
 * events, so the order of the steps within a test matters.
 */
#include "game/analytics/game_analytics.h"
#include "game/support/game_test.h"
#include "reactive/futures/promise.h"
#include "reactive/support/recording_log.h"

namespace game {
namespace {

using namespace analytics_services;
using testing::ElementsAre;
using testing::HasSubstr;
using E = GameEvent;

/// Each parameter as "name=value", a text in quotes.
class Written final : public IGameAnalyticsParams {
public:
    // The mark tells which overload was called: the integer 12 becomes 12i, the double 0.75
    // becomes 0.75d, a text gets quotes and a bool is a bare True or False. An event that passes a
    // value as another type therefore changes its line, even where the value is the same.
    void add(std::string_view name, std::string_view value) override { note(name, format("\"{0}\"", value)); }
    void add(std::string_view name, std::int32_t value) override { note(name, format("{0}i", value)); }
    void add(std::string_view name, double value) override { note(name, format("{0}d", value)); }
    void add(std::string_view name, bool value) override { note(name, toText(value)); }
    using IGameAnalyticsParams::add;

    // Lines stay in the order of the calls and a repeated name is kept, so tests can check both
    // order and duplicates.
    std::vector<std::string> lines;

private:
    void note(std::string_view name, const std::string& value) { lines.push_back(std::string(name) + '=' + value); }
};

// Takes a concrete event such as E::MatchFinished as well as a GameEvent. Each call starts with an
// empty Written, so results of two calls can be compared.
std::vector<std::string> written(const GameEvent& event) {
    Written params;
    event.parameters(params);
    return params.lines;
}

class Events : public DatabaseTest {
protected:
    // The lookups run in the constructor, before SetUp, so the database has to be ready once the
    // base class is constructed. It must hold at least one map and one character, since front() of
    // an empty list is undefined.
    Events() {
        map = KestrumDB::AllOf<MapAsset>().front();
        character = KestrumDB::AllOf<CharacterDataAsset>().front();
        weapon = Resources::require<RangedWeaponDataAsset>("db/weapons/pistol");
    }

    Handle<MapAsset> map;
    Handle<CharacterDataAsset> character;
    Handle<RangedWeaponDataAsset> weapon;
};

TEST_F(Events, WriteTheirParametersInTheirOrder) {
    // Expected texts are read from the assets themselves, quoted as Written quotes them, so the
    // test doesn't depend on which map or character comes first in the database.
    const auto text = [](const Handle<auto>& asset) { return format("\"{0}\"", asset->analyticsName); };
    // The fields are given in another order than they are written: here the map stands before the
    // online flag, while the event writes online first and then map.
    const E::MatchFinished finished{character, weapon, true, 12, map, false, GameMode::CaptureTheFlag};
    EXPECT_EQ(E(finished).name(), "match_finished");
    EXPECT_THAT(written(finished), ElementsAre("character=" + text(character), "weapon=" + text(weapon), "won=True",
                                               "score=12i", "online=False", "map=" + text(map), "game_mode=\"CTF\""));
    E::MatchFinished inCampaign = finished;
    // The stage is unsigned but is written as a 32-bit signed integer. 4000000000 is above the
    // largest such value, so it is held at 2147483647 and does not wrap to a negative number.
    inCampaign.maybeCampaignStage = some(CampaignStage{4'000'000'000u});
    // Seven parameters without a stage, eight with one: the stage is left out when there is none,
    // and comes last when there is.
    EXPECT_EQ(written(inCampaign).size(), 8u);
    EXPECT_EQ(written(inCampaign).back(), "campaign_stage=2147483647i");

    EXPECT_THAT(written(E::TutorialProgress{map, false}), ElementsAre("name=" + text(map), "stage=\"started\""));
    EXPECT_THAT(written(E::TutorialProgress{map, true}), ElementsAre("name=" + text(map), "stage=\"finished\""));
    EXPECT_THAT(written(E::TechnologyFloorReachedFirstTime{UpgradableType::StartingWeapon, 3}),
                ElementsAre("type=\"starter_weapon\"", "floor=3i"));
    // 0.75 has an exact binary form, so widening the float to a double still prints 0.75. A value
    // such as 0.1f could print further digits.
    EXPECT_THAT(written(E::ResolutionDrop{{1280, 720}, 0.75f, 24, map, true, 6}),
                ElementsAre("original_resolution_x=1280i", "original_resolution_y=720i", "dropped_to=0.75d",
                            "framerate=24i", "map=" + text(map), "online=True", "characters=6i"));
    const E::MatchStartedParameters started{5, character, weapon, map, true, GameMode::Conquest};
    // Both events are built from the same MatchStartedParameters and must write the same list, so
    // a parameter added to one has to show up in the other.
    EXPECT_EQ(written(E::MatchMapLoaded{started}), written(E::MatchStarted{started}));
    EXPECT_THAT(written(E::MatchStarted{started}),
                ElementsAre("count=5i", "character=" + text(character), "weapon=" + text(weapon), "map=" + text(map),
                            "online=True", "game_mode=\"CQ\""));
    E::MatchStartedParameters staged = started;
    staged.maybeCampaignStage = some(CampaignStage{9});
    EXPECT_EQ(written(E::MatchMapLoaded{staged}).back(), "campaign_stage=9i");
    EXPECT_EQ(E(E::WeaponUnlocked{2}).name(), "starter_weapon_unlocked");
    EXPECT_EQ(E(E::PlayerLevelReached{2}).name(), "player_level_reached_v2");

    // Wraps a default-made offer of the given kind, as what is written depends here on the count
    // and on which alternative the offer's value holds.
    const auto boughtAs = [](auto kind) {
        ConcreteShopOffer offer;
        offer.value = kind;
        return written(E::ShopOfferBought{3, offer});
    };
    EXPECT_THAT(boughtAs(SkinPartOffer{}), ElementsAre("count=3i", "type=\"skin_part\""));
    EXPECT_THAT(boughtAs(CharacterOffer{}), ElementsAre("count=3i", "type=\"character\""));
    EXPECT_THAT(boughtAs(WeaponOffer{}), ElementsAre("count=3i", "type=\"weapon\""));
    EXPECT_THAT(boughtAs(SkinTokensOffer{}), ElementsAre("count=3i", "type=\"skin_tokens\""));
    EXPECT_THAT(boughtAs(ResearchTokensOffer{}), ElementsAre("count=3i", "type=\"research_tokens\""));
    EXPECT_THAT(boughtAs(SoftCurrencyOffer{}), ElementsAre("count=3i", "type=\"soft_currency\""));
    EXPECT_EQ(E(E::ShopOfferBought{3, {}}).name(), "shop_offer_bought");
}

TEST(GameEvents, ServerDefinedEventsWriteEveryEntryEvenTwice) {
    // The name is not a parameter: an event with a name and no dictionaries writes nothing.
    EXPECT_TRUE(written(E::ServerGameConfigEvent{.name = "x"}).empty());
    // The key a stands in both the integers and the texts. Written gets both entries, since the
    // groups are written one after the other without merging their keys.
    const E::ServerGameConfigEvent event{.intParams = {std::make_shared<const Dictionary<std::string, std::int32_t>>(
                                             Dictionary<std::string, std::int32_t>{{"a", 1}, {"b", 2}})},
                                         .stringParams = {std::make_shared<const Dictionary<std::string, std::string>>(
                                             Dictionary<std::string, std::string>{{"a", "z"}})},
                                         .name = "level_up_5"};
    EXPECT_EQ(E(event).name(), "level_up_5");
    EXPECT_THAT(written(event), ElementsAre("a=1i", "b=2i", "a=\"z\""));
    // One entry of each kind fixes the order of the groups: integers, doubles, texts, bools.
    const E::ServerGameConfigEvent everyKind{
        .intParams = {std::make_shared<const Dictionary<std::string, std::int32_t>>(
            Dictionary<std::string, std::int32_t>{{"i", 1}})},
        .doubleParams = {std::make_shared<const Dictionary<std::string, double>>(
            Dictionary<std::string, double>{{"d", 0.5}})},
        .stringParams = {std::make_shared<const Dictionary<std::string, std::string>>(
            Dictionary<std::string, std::string>{{"s", "z"}})},
        .boolParams = {std::make_shared<const Dictionary<std::string, bool>>(
            Dictionary<std::string, bool>{{"b", true}})},
        .name = "every_kind"};
    EXPECT_THAT(written(everyKind), ElementsAre("i=1i", "d=0.5d", "s=\"z\"", "b=True"));
    EXPECT_EQ(toText(event),
              "ServerGameConfigEvent(intParams: [[a, 1], [b, 2]], doubleParams: [], stringParams: "
              "[[a, z]], boolParams: [], name: level_up_5)");
    // Copies of one event are equal, while the same name with other parameters is not.
    EXPECT_EQ(E(event), E(event));
    EXPECT_NE(E(event), E(E::ServerGameConfigEvent{.name = "level_up_5"}));
}

TEST(GameEvents, EqualityAndTextFollowTheFields) {
    EXPECT_EQ(E(E::RewardedAd{"started", "SpinWheel"}), E(E::RewardedAd{"started", "SpinWheel"}));
    EXPECT_EQ(E(E::RewardedAd{"started", "SpinWheel"}).GetHashCode(),
              E(E::RewardedAd{"started", "SpinWheel"}).GetHashCode());
    EXPECT_NE(E(E::RewardedAd{"started", "SpinWheel"}), E(E::RewardedAd{"finished", "SpinWheel"}));
    // Two separately made DevelopmentBuild events differ although nothing tells them apart, while
    // the event below equals itself. Equal construction is thus not enough for equality here,
    // unlike for RewardedAd above.
    EXPECT_NE(E(E::DevelopmentBuild{}), E(E::DevelopmentBuild{}));
    const E itself{E::UsernameSelected{}};
    EXPECT_EQ(itself, itself);
    // The constructor takes the name first, but the text puts the count first.
    EXPECT_EQ(toText(E(E::SimpleCounterEvent("x", 5))), "SimpleCounterEvent(count: 5, name: x)");
    EXPECT_EQ(toText(E(E::Retention{3})), "Retention(day: 3)");
    EXPECT_EQ(toText(E(E::RewardedAd{"started", "SpinWheel"})), "RewardedAd(stage: started, placement: SpinWheel)");
    EXPECT_EQ(toText(E(E::GoogleSignInStarted{true, false})), "GoogleSignInStarted(isSilent: True, manual: False)");
}

/// Each service as a list of what it got.
struct Recorded final : IFacebookAppEvents, IKestrumAnalytics, IFirebaseEvents {
    std::vector<std::string> facebook, kestrum, firebase;
    std::vector<FirebaseAnalyticsParams::Parameter> firebaseParameters;
    std::string userId;
    // What customEvent returns for the events that follow; a test changes it between events to see
    // how the sink reacts.
    AnalyticsResult answer = AnalyticsResult::Ok;
    bool firebaseFails = false;

    void logAppEvent(std::string_view name, Option<float> valueToSum, const GameAnalyticsDict& parameters) override {
        // Fails the running test if an event is ever sent with a value to sum.
        EXPECT_TRUE(valueToSum.isNone());
        facebook.push_back(format("{0} {1}", name, parameters));
    }
    void setUserId(std::string_view id) override { userId = id; }
    AnalyticsResult customEvent(std::string_view name, const GameAnalyticsDict& parameters) override {
        kestrum.push_back(format("{0} {1}", name, parameters));
        return answer;
    }
    void logEvent(std::string_view name, std::span<const FirebaseAnalyticsParams::Parameter> parameters) override {
        // Throws before anything is noted, so a failed event leaves both the names and the last
        // parameters as they were.
        if (firebaseFails) throw std::runtime_error("offline");
        firebase.emplace_back(name);
        // Replaces the parameters of the event before, while the names pile up. The span doesn't
        // own its elements, so they are copied.
        firebaseParameters.assign(parameters.begin(), parameters.end());
    }

    // Puts one object into all three slots of the services and returns it, so a test can steer and
    // read it while the sink uses it.
    static std::shared_ptr<Recorded> services(Services& into) {
        auto recorded = std::make_shared<Recorded>();
        into = {recorded, recorded, recorded};
        return recorded;
    }
};

class Sinks : public testing::Test {
protected:
    support::RecordingLog log;
};

TEST_F(Sinks, EachServiceGetsTheEventInItsOwnForm) {
    Services services;
    const auto recorded = Recorded::services(services);
    // The start has already succeeded, so events reach the social network within the logEvent call
    // and can be checked right after it.
    GameAnalytics sink(some(vrk::Future<Unit>::successful({})), services);
    sink.setUserId({QGuid(1, 2)});
    EXPECT_EQ(recorded->userId, QGuid(1, 2).asString());

    sink.logEvent(E::GoogleSignInCompleted{true, false, true});
    sink.logEvent(E::SimpleEvent{"x_google_"});
    EXPECT_THAT(
        recorded->facebook,
        ElementsAre("google_signin_completed {signed_in: True, is_silent: False, manual: True}", "x_google_ {}"));
    EXPECT_EQ(recorded->kestrum, recorded->facebook);
    // Firebase reserves names that begin with google_, so such a name gets a prefix. In x_google_
    // the same text comes later, and the name stays as it is.
    EXPECT_THAT(recorded->firebase, ElementsAre("qel_google_signin_completed", "x_google_"));

    sink.logEvent(E::SessionStarted{7});
    EXPECT_THAT(recorded->firebaseParameters, ElementsAre(FirebaseAnalyticsParams::Parameter{"session_number", 7ll}));
    sink.logEvent(E::AutoMoveToggled{true});
    // A bool reaches Firebase as the lowercase text true, where the dictionaries above print True;
    // the session number before it arrives as a long long.
    EXPECT_THAT(recorded->firebaseParameters, ElementsAre(FirebaseAnalyticsParams::Parameter{"is_on", "true"}));
    EXPECT_TRUE(log.takeErrors().empty());
}

TEST_F(Sinks, TheEngineServiceFallsSilentWhenItHasTooManyRequests) {
    Services services;
    const auto recorded = Recorded::services(services);
    GameAnalytics sink(None, services);
    // This answer is passed over without an error.
    recorded->answer = AnalyticsResult::UnsupportedPlatform;
    sink.logEvent(E::Retention{1});
    EXPECT_TRUE(log.takeErrors().empty());

    // A rejected event logs an error but doesn't silence the service: the next event is still sent
    // to it.
    recorded->answer = AnalyticsResult::InvalidData;
    sink.logEvent(E::Retention{2});
    EXPECT_THAT(log.takeErrors(),
                ElementsAre("Kestrum analytics error 'InvalidData' name: 'retention' params: {day: 2}"));

    // Day 3 is sent, gets this answer and logs the one error; day 4 is then not sent. So the
    // engine service has days 1, 2 and 3, while Firebase has all four.
    recorded->answer = AnalyticsResult::TooManyRequests;
    sink.logEvent(E::Retention{3});
    sink.logEvent(E::Retention{4});
    EXPECT_EQ(log.takeErrors().size(), 1u);
    EXPECT_EQ(recorded->kestrum.size(), 3u);
    EXPECT_EQ(recorded->firebase.size(), 4u);
    EXPECT_TRUE(recorded->facebook.empty()) << "there is no social network without its start";

    // The first sink no longer calls the engine service, so a new one is needed to see this
    // answer. A value without a name in the enum is reported by its number.
    recorded->answer = static_cast<AnalyticsResult>(9);
    GameAnalytics fresh(None, services);
    fresh.logEvent(E::Retention{5});
    EXPECT_THAT(log.takeErrors(), ElementsAre("Unknown kestrum analytics event result '9'"));
}

TEST_F(Sinks, TheSocialNetworkGetsWhatWaitedInOrderAndFailuresStayInTheirStep) {
    Services services;
    const auto recorded = Recorded::services(services);
    vrk::Promise<Unit> started;
    // The start is still pending until the promise is completed, so the events logged meanwhile
    // have to wait in the sink.
    GameAnalytics sink(some(vrk::Future<Unit>::async(started)), services);
    for (const int day : {1, 2, 3}) sink.logEventToFb(E::Retention{day});
    EXPECT_TRUE(recorded->facebook.empty());
    // The waiting events are delivered before this call returns, oldest first.
    started.complete({});
    EXPECT_THAT(recorded->facebook, ElementsAre("retention {day: 1}", "retention {day: 2}", "retention {day: 3}"));
    // logEventToFb goes to the social network alone.
    EXPECT_TRUE(recorded->kestrum.empty());

    // The key a occurs twice, as an integer and as a bool. The two services that take a dictionary
    // each end in a logged error, while Firebase takes a list and gets both parameters.
    const E twice{E::ServerGameConfigEvent{.intParams = {std::make_shared<const Dictionary<std::string, std::int32_t>>(
                                               Dictionary<std::string, std::int32_t>{{"a", 1}})},
                                           .boolParams = {std::make_shared<const Dictionary<std::string, bool>>(
                                               Dictionary<std::string, bool>{{"a", true}})},
                                           .name = "twice"}};
    sink.logEvent(twice);
    const auto errors = log.takeErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], HasSubstr("to facebook"));
    EXPECT_THAT(errors[1], HasSubstr("to kestrum"));
    EXPECT_EQ(recorded->firebaseParameters.size(), 2u);

    recorded->firebaseFails = true;
    // The exception from Firebase is caught in the sink and logged with the event's text. The
    // other two services still get day 4.
    EXPECT_NO_THROW(sink.logEvent(E::Retention{4}));
    EXPECT_THAT(log.takeErrors(), ElementsAre(HasSubstr("Error while logging Retention(day: 4) to firebase")));
    EXPECT_EQ(recorded->facebook.back(), "retention {day: 4}");
    EXPECT_EQ(recorded->kestrum.back(), "retention {day: 4}");
}

TEST_F(Sinks, TheSilentSinkOnlyLogsAtDebug) {
    // At INFO the debug line is dropped, so an empty log shows the level the sink writes at.
    log.setLevel(vrk::LogLevel::INFO);
    NoOpGameAnalytics sink;
    sink.logEvent(E::Retention{3});
    EXPECT_TRUE(log.lines().empty());
    log.setLevel(vrk::LogLevel::DEBUG);
    sink.logEvent(E::Retention{3});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], HasSubstr("NoOpGameAnalytics logEvent(Retention(day: 3))"));
    sink.logEventToFb(E::Retention{4});
    sink.setUserId({QGuid(1, 2)});
    // Reading the lines doesn't clear them, so the first one still counts among the three.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_THAT(log.lines()[1], HasSubstr("NoOpGameAnalytics logEventToFb(Retention(day: 4))"));
    EXPECT_THAT(log.lines()[2], HasSubstr(format("NoOpGameAnalytics setUserId({0})", UserId{QGuid(1, 2)})));
}

} // namespace
} // namespace game
