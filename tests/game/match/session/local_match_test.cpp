/*
 * Plays a local match against bots to its end with a quest handler and a replay recorder attached,
 * then parses the bytes the recorder sent and simulates them again. The last tick and checksum of
 * the live run are kept, because the playback has to arrive at the same pair. Both runs are read
 * through the default runner, so the first session is shut down and its controller destroyed
 * before the playback session is created.
 */
#include "core/binary/gzip.h"
#include "game/match/session/match_stand_ins.h"
#include "game/match/session/replay_recorder.h"
#include "game/match/session/session_fixture.h"
#include "progression/support/parsed.h"
#include "records/game_events.h"
#include "records/quests/daily_quest_handler.h"
#include "records/replays/replay_parser.h"

namespace game {
namespace {

using namespace qel::replays::daily_quests;

TEST_F(SessionTest, ALocalMatchIsPlayedToItsEndCountsQuestsAndItsUploadedReplayPlaysToTheSameChecksum) {
    const auto sender = std::make_shared<MemorySender>();
    const auto recorder = control::ReplayRecorder::withSender(some<std::shared_ptr<IReplaySender>>(sender), Log::d());
    const auto config = localMatch(some(recorder));
    const auto users = config->serverData()->users();
    const auto& [myId, myData] = users.at(0);
    ASSERT_EQ(myId, me);
    const std::string character = myData->skinnedCharacter.character.guid;

    // Deal damage, and play with this character.
    const auto progress = std::make_shared<DailyQuestsProgress>(
        parsed(DailyQuests::parser(),
               format(R"({{"e": [0, 1000000, 2], "m": [0, 5, [4, "{0}"]], "h": [0, 1, 1]}})", character)));
    qel::replays::ThreadSafeGameEventsDispatcher dispatcher;

    const auto controller = spawn("name: Controller").get()->addComponent<ControllerStandIn>();
    controller->recorder = recorder;
    controller->me = me;
    DetrixSession session(config, [] { return std::make_shared<RestlessInput>(); });
    // The empty deleter leaves ownership with the node. The session gets only a weak reference, so
    // `controllerRef` has to stay in scope for as long as the match runs.
    const auto controllerRef = std::shared_ptr<const ISessionGameController>(controller.get(), [](auto*) {});
    session.gameControllerRef = some(std::weak_ptr<const ISessionGameController>(controllerRef));
    const auto runner = DetrixRunner::Default();
    const auto handler = std::make_shared<DailyQuestHandler>(me, progress);
    dispatcher.register_(runner->Game(), handler);

    ASSERT_TRUE(stepUntil([&] { return verified() && FrameExts::matchEnded(*verified()); }, 30 * 60 * 12));
    const Frame& last = *verified();
    // Copied out as plain numbers, since the frame belongs to the session that is disposed of
    // before the playback.
    const std::int32_t lastTick = last.Number();
    const std::uint64_t lastChecksum = last.CalculateChecksum();
    handler->onMatchEndQuests(false, config->serverData()->gameMode(), UpgradableGuid::fromString(character));
    recorder->onMatchEnd(runner->Game());

    EXPECT_GT(progress->easy.current, 0) << "no damage dealt in " << lastTick << " ticks";
    EXPECT_EQ(progress->medium.current, 1);
    EXPECT_TRUE(sender->closed);
    EXPECT_FALSE(recorder->localRecorder().base64String().empty());
    EXPECT_EQ(recorder->lastRecordedVerifiedFrameNo(), lastTick);

    const auto replayed = qel::replays::ReplayParser::parseReplay(GZip::compress(sender->bytes));
    ASSERT_TRUE(replayed.isRight()) << toText(replayed.leftValue());
    EXPECT_FALSE(replayed.unsafeGetRight().maybeError.isSome()) << toText(replayed.unsafeGetRight().maybeError);
    EXPECT_EQ(replayed.unsafeGetRight().runData.matchStart.localPlayerId, me);

    // As the match's clean-up does.
    session.Dispose();
    runner->Shutdown();
    destroy(&controller->node());
    step();
    const auto replay = std::make_shared<Replay>(replayed.unsafeGetRight());
    DetrixSession playback(replay, nullptr);
    // The wait also accepts a later tick, so a playback that runs past the end fails on the
    // equality below instead of timing out.
    ASSERT_TRUE(stepUntil([&] { return verified() && verified()->Number() >= lastTick; }, 30 * 60 * 12));
    EXPECT_EQ(verified()->Number(), lastTick);
    EXPECT_EQ(verified()->CalculateChecksum(), lastChecksum);
    EXPECT_TRUE(FrameExts::matchEnded(*verified()));
}

} // namespace
} // namespace game
