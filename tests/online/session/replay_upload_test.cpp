// A match recorded by the logged-in session's recorder reaches the replay sink, is listed as featured, comes back
// through the game server and plays to the checksum that it ended with.
#include <gmock/gmock.h>

#include "core/binary/gzip.h"
#include "core/exts/encodings.h"
#include "game/match/session/match_stand_ins.h"
#include "game/match/session/replay_recorder.h"
#include "game/match/session/session_fixture.h"
#include "online/session/test_server.h"
#include "records/replays/replay_parser.h"

namespace online {
namespace {

class ReplayUploadTest : public game::SessionTest {
protected:
    template <class A>
    A await(const Future<A>& future) {
        stepInRealTime([&] { return future.isCompleted(); }, [] { step(1, tick); });
        return future.value().get();
    }
    Config post(ConnectedServerAPI& api, std::string_view route, JsonObject body) {
        const auto reply = await(api.post(route, Config::configParser(), body));
        if (reply.isLeft()) throw std::runtime_error(toText(reply.unsafeGetLeft()));
        return reply.unsafeGetRight();
    }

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
    const auto recorder = s->createReplayRecorder(replayId, "test_range", mode, Log::d());
    const auto config =
        Local::createRandomLocal(me, map, mode, 3, None, None, some(recorder), Rng(Rng::Seed(7)), false, false);
    const auto controller = spawn("name: Controller").get()->addComponent<game::ControllerStandIn>();
    controller->recorder = recorder;
    controller->me = me;
    DetrixSession match(config, [] { return std::make_shared<game::RestlessInput>(); });
    const auto controllerRef = std::shared_ptr<const ISessionGameController>(controller.get(), [](auto*) {});
    match.gameControllerRef = some(std::weak_ptr<const ISessionGameController>(controllerRef));
    const auto runner = DetrixRunner::Default();
    ASSERT_TRUE(stepUntil([&] { return verified() && FrameExts::matchEnded(*verified()); }, 30 * 60 * 12));
    const std::int32_t lastTick = verified()->Number();
    const std::uint64_t lastChecksum = verified()->CalculateChecksum();
    recorder->onMatchEnd(runner->Game());
    match.Dispose();
    runner->Shutdown();
    destroy(&controller->node());
    step();

    // The sink stores it once the gzip stream is whole.
    ConnectedServerAPI& api = *s->serverApi();
    ASSERT_TRUE(stepUntil(
        [&] { return toText(post(api, "list-featured-replays", {})).find(replayId.asString()) != std::string::npos; },
        200));
    const Config found = post(api, "get-featured-replay", {{"id", replayId.asString()}});
    ASSERT_EQ(found.getString("type"), "found");
    const auto replayed = qel::replays::ReplayParser::parseReplay(Base64::decode(found.getString("data")));
    ASSERT_TRUE(replayed.isRight()) << toText(replayed.leftValue());

    DetrixSession playback(std::make_shared<Replay>(replayed.unsafeGetRight()), nullptr);
    ASSERT_TRUE(stepUntil([&] { return verified() && verified()->Number() >= lastTick; }, 30 * 60 * 12));
    EXPECT_EQ(verified()->Number(), lastTick);
    EXPECT_EQ(verified()->CalculateChecksum(), lastChecksum);
}

} // namespace
} // namespace online
