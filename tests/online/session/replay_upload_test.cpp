// A match recorded by the logged-in session's recorder reaches the replay sink, is listed as featured, comes back
// through the game server and plays to the checksum that it ended with.
#include <gmock/gmock.h>

#include "core/binary/gzip.h"
#include "game/match/session/match_stand_ins.h"
#include "game/match/session/replay_recorder.h"
#include "game/match/session/session_fixture.h"
#include "online/session/test_server.h"
#include "records/replays/replay_parser.h"

namespace online {
namespace {

// Fixture that adds a local server to the match fixture, so one test can play a match, upload it
// and play it back.
class ReplayUploadTest : public game::SessionTest {
protected:
    // Steps the engine one tick at a time until the future completes, and only then unwraps the
    // value, which is an option until that point.
    template <class A>
    A await(const Future<A>& future) {
        stepInRealTime([&] { return future.isCompleted(); }, [] { step(1, tick); });
        return future.value().get();
    }

    // As a member it outlives the session that the test body makes from it.
    TestServer local;
};

TEST_F(ReplayUploadTest, AnUploadedMatchIsFeaturedAndPlaysToItsChecksum) {
    const auto session = local.makeSession();
    const LoginOutcome login = await(session->signIn(GameConfigAsset::instance(), None, None));
    ASSERT_TRUE(login.isC()) << toText(login);
    const LoggedInSessionPtr s = login.unsafeGetC();
    ASSERT_TRUE(s->serverGameConfig().replaySenderConfig) << "the local server names its sink";

    // A team match: the featured list shows only those.
    const GameMode mode = GameMode::TeamDeathmatch;
    const ReplayId replayId = ReplayId::random();
    // The recorder carries the random id that the featured list is searched for below.
    const auto recorder = s->createReplayRecorder(replayId, "test_range", mode, Log::d());
    const auto config =
        Local::createRandomLocal(me, map, mode, 3, None, None, some(recorder), Rng(Rng::Seed(7)), false, false);
    const auto controller = spawn("name: Controller").get()->addComponent<game::ControllerStandIn>();
    controller->recorder = recorder;
    controller->me = me;
    DetrixSession match(config, [] { return std::make_shared<game::RestlessInput>(); });
    // The node owns the component, so this pointer has a deleter that does nothing. It has to stay
    // in scope during the match, because the match gets only a weak reference to it.
    const auto controllerRef = std::shared_ptr<const ISessionGameController>(controller.get(), [](auto*) {});
    match.gameControllerRef = some(std::weak_ptr<const ISessionGameController>(controllerRef));
    const auto runner = DetrixRunner::Default();
    ASSERT_TRUE(stepUntil([&] { return verified() && FrameExts::matchEnded(*verified()); }, 30 * 60 * 12));
    // Both values are read while the match still exists; the playback is measured against them.
    const std::int32_t lastTick = verified()->Number();
    const std::uint64_t lastChecksum = verified()->CalculateChecksum();
    // The recorder is handed the runner's game, so this comes before the match is disposed and the
    // runner shut down.
    recorder->onMatchEnd(runner->Game());
    match.Dispose();
    runner->Shutdown();
    destroy(&controller->node());
    step();

    // The sink stores it once the gzip stream is whole.
    ConnectedServerAPI& api = *s->serverApi();
    ASSERT_TRUE(stepUntil(
        [&] {
            const auto listed = await(api.listFeaturedReplays()).rightOrThrow().replays;
            return std::ranges::any_of(listed, [&](const ListFeaturedReplays::Replay& r) { return r.id == replayId; });
        },
        200));
    const auto fetched = await(api.getFeaturedReplay({replayId})).rightOrThrow();
    // The cast gives null for any other kind of response. The pointer looks into `fetched`, which
    // must stay alive while the data is parsed.
    const auto* found = dynamic_cast<const GetFeaturedReplay::Found*>(fetched.get());
    ASSERT_TRUE(found) << fetched->ToString();
    const auto replayed = qel::replays::ReplayParser::parseReplay(found->data);
    ASSERT_TRUE(replayed.isRight()) << toText(replayed.leftValue());

    DetrixSession playback(std::make_shared<Replay>(replayed.unsafeGetRight()), nullptr);
    // Waiting for at least the last tick ends the wait even if playback runs past it; the equality
    // below then fails.
    ASSERT_TRUE(stepUntil([&] { return verified() && verified()->Number() >= lastTick; }, 30 * 60 * 12));
    EXPECT_EQ(verified()->Number(), lastTick);
    EXPECT_EQ(verified()->CalculateChecksum(), lastChecksum);
}

} // namespace
} // namespace online
