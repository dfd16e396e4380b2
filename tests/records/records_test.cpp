/*
 * Follows match data through its readers: a matched message in JSON becomes server game data, that
 * data becomes the header of a replay, and a stream of header, steps and statistics is compressed
 * and parsed again. Other cases count quest progress from game events and route events to the game
 * that raised them. The fixture builds the JSON and the header, so a change to its text reaches
 * the parser, replay and damage cases alike. The damage cases accept a refusal or a partial
 * result, but not more steps than were written.
 */
#include <random>

#include <gmock/gmock.h>

#include "core/binary/gzip.h"
#include "core/json/config.h"
#include "core/json/json.h"
#include "platform/lockstep/session/game.h"
#include "records/matched/matched.h"
#include "records/quests/daily_quest_handler.h"
#include "records/replays/replay_parser.h"
#include "records/replays/rws.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/loading/asset_catalog.h"
#include "support/log_capture.h"

namespace qel::replays {
namespace {

using namespace daily_quests;
using namespace ReplayRecorder;
using matched::Matched;
using testing::HasSubstr;
using testing::StartsWith;

const QGuid me(1, 2);

// Only the first occurrence changes, and from has to occur: otherwise find gives npos and replace
// throws std::out_of_range.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    return text.replace(text.find(from), from.size(), to);
}

// Wraps the value in an object because eitherGet looks it up by key. Text that is no JSON throws
// here, while a value that the parser refuses comes back as a left result.
template <class A>
ConfigResult<A> parse(const std::string& json, const ConfigParser<A>& parser) {
    return Config::parseJson("{\"it\": " + json + "}").rightOrThrow().eitherGet("it", parser);
}

class Records : public testing::Test {
protected:
    // The catalogue has to be installed before a message is read, since weapons appear there only
    // by guid and have to be found. gun points to an asset got from assets_ and is meant for use
    // only while the fixture lives.
    Records() {
        assets_.addYaml("gun: {type: RangedWeaponData}");
        assets_.install();
        gun = &assets_.get<RangedWeaponData>("gun");
    }

    // Builds the object from the list of meta values, so a value added there is covered without a
    // change here as long as it is of one of the four kinds. match picks the literal by kind, so
    // the order of the arguments matters. A comma stays before the closing brace, which the parser
    // accepts.
    static std::string technologies() {
        std::string json;
        const auto is = [](const char* text) { return [text](const auto&) { return text; }; };
        for (const IValue* meta : technologyMetaValues()) {
            json += format("\"{0}\": {1},", meta->name,
                           ValueExts::match(*meta, is("\"0.25\""), is("3"), is("true"), is("2")));
        }
        return '{' + json + '}';
    }

    /// A user against a bot.
    std::string matchedJson() const {
        const std::string character = format(
            R"("skinnedCharacter": {{"character": "c", "skinItems": ["{2}", "{2}"]}}, "name": "Ada", "botDifficulty": 4,
               "characterTechnologies": {1}, "weaponTechnologies": {{"{0}": {1}}}, "startingWeapon": "{0}")",
            gun->guid, technologies(), me);
        return format(
            R"({{"gameModeWithTeams": {{"type": "teamBased", "gameMode": "payload",
                  "teamA": {{"bots": {{}}, "users": {{"{1}": {{"nonceHash": "AQI=", {0}, "level": 7,
                             "pastSeasonFrame": 2, "glicko": {{"ranking": 1600}}}}}}}},
                  "teamB": {{"users": {{}}, "bots": {{"{2}": {{{0}, "pastSeasonFrame": null, "mmr": 9,
                     "overridenTechValues": {{"psm": null, "dmg": "1.5", "md": null, "es": null, "ms": null, "rd": null}}}}}}}}}},
                "nonce": "AwQ=", "map": "m", "rngSeed": -5, "pointsLimitOverride": null, "timeLimitOverride": 600}})",
            character, me, QGuid(3, 4));
    }

    MatchStart matchStart() const {
        const auto data = parse(matchedJson(), Matched::parser()).rightOrThrow().toServerData().rightOrThrow();
        return {{.PlayerCount = 1}, {.Seed = -5}, data, me};
    }

    // A step is the byte t followed by its tick block. The default of one player agrees with the
    // PlayerCount in matchStart.
    static void addTick(Bytes& stream, int tick, int players = 1) {
        stream.push_back('t');
        appendTickBlock(stream, DeterministicTickInputSet::blank(tick, players, 3));
    }

    const RangedWeaponData* gun = nullptr;

private:
    AssetCatalog assets_;
};

TEST_F(Records, AMatchedMessageBecomesServerGameData) {
    const Matched message = parse(matchedJson(), Matched::parser()).rightOrThrow();
    EXPECT_EQ(message.gameMode(), GameMode::Payload);
    EXPECT_EQ(message.users(), 1);
    EXPECT_EQ(message.nonce.bytes, (Bytes{3, 4}));

    const auto data = message.toServerData().rightOrThrow();
    EXPECT_EQ(data->timeLimitOverride(), some(Duration(600)));
    const ServerPlayerData& user = data->user(me);
    EXPECT_EQ(user.mmr, MMR{1600});
    EXPECT_EQ(user.skinnedCharacter.skinItems, std::vector{me});
    // The JSON names the weapon by guid, while the data is keyed by the asset's address, so the
    // lookup needs the installed gun.
    EXPECT_EQ(user.weaponTechnologies.at(gun).lifeSteal, Percentage(0.25_fp));
    EXPECT_EQ(data->bot({3, 4}).overridenTechValues.damageMultiplier, some(Percentage(1.5_fp)));
    // The frame that the loading screen and the scores show beside each one.
    EXPECT_EQ(user.pastSeasonFrame, some(2));
    EXPECT_EQ(data->bot({3, 4}).pastSeasonFrame, IntOption());
}

TEST_F(Records, AFaultyMatchedMessageSaysWhatIsWrong) {
    // Each row spoils one place. Names are compared with their case, as Payload shows, and
    // deathmatch is refused in a team mode with a different error than an unknown word.
    const struct {
        std::string from, to, error;
    } cases[] = {
        {"teamBased", "ffa", "Could not recognize GameModeWithTeams type 'ffa'"},
        {"payload", "Payload", "unknown value"},
        {"payload", "deathmatch", "WRONG_TYPE"},
        {"\"rd\"", "\"xx\"", "KEY_NOT_FOUND"},
        {"AwQ=", "!", "EXCEPTION"},
        {"\"pointsLimitOverride\": null", "\"pointsLimitOverride\": 70000", "WRONG_TYPE"},
        {"\"startingWeapon\": \"", "\"startingWeapon\": \"x", "can't find starting weapon x"},
        {"\"weaponTechnologies\": {\"", "\"weaponTechnologies\": {\"x", "Unknown weapon data asset x"},
    };
    const support::LogCapture unknownGuids;
    for (const auto& [from, to, error] : cases) {
        const auto message = parse(replaced(matchedJson(), from, to), Matched::parser());
        // A fault may show up in the parser or only in toServerData, so the text comes from the
        // stage that refused. leftOrThrow fails the case if neither did.
        EXPECT_THAT(message.isLeft() ? toText(message) : message.unsafeGetRight().toServerData().leftOrThrow(),
                    HasSubstr(error));
    }
}

TEST_F(Records, AReplayComesBackWithItsHeaderTicksAndStatistics) {
    const MatchStart start = matchStart();
    Bytes stream = MatchStart::rw().toBytes(start);
    addTick(stream, 1);
    // Written with three players although the session has one; reading the inputs back below gives
    // the block for one.
    addTick(stream, 2, 3);
    // After u come fps 60, ping 25 and the resolution factor, where 128 stands for 0.5. After s
    // come three numbers of two bytes, high byte first: 1, 2 is 258. x is no known record and
    // needs the byte after it to count as a record at all.
    stream.insert(stream.end(), {'u', 60, 25, 128, 's', 1, 2, 0, 30, 0, 4, 'x', 0});

    const auto [run, statistics, error, cutOff] = ReplayParser::parseReplay(GZip::compress(stream)).rightOrThrow();
    EXPECT_THAT(error.get(), HasSubstr("Unknown discriminator '120'"));
    EXPECT_FALSE(cutOff);
    // Compared as bytes, which leave out the bot's rating, as that is drawn anew on reading.
    EXPECT_EQ(MatchStart::rw().toBytes(run.matchStart), MatchStart::rw().toBytes(start));
    EXPECT_EQ(run.matchStart.serverGameData->user(me).characterTechnology,
              start.serverGameData->user(me).characterTechnology);
    EXPECT_EQ(run.numberOfFrames(), start.sessionConfig.rollbackWindow + 2);
    EXPECT_EQ(*run.createInputProvider()->find(2), DeterministicTickInputSet::blank(2, 1, 3));

    const UpdateData update{.ping = 25, .fps = 60, .resolutionFactorEncoded = UpdateData::encodeResolutionFactor(0.5f)};
    EXPECT_EQ(statistics->forFrame(2), std::pair(update, UpdateEverySecondData{258, 30, 4}));
    // Frame 3 lies past the statistics of step 2. Going back to frame 1 afterwards does not bring
    // them back, so the order of these calls matters.
    EXPECT_EQ(statistics->forFrame(3).first, UpdateData{.fps = 255});
    EXPECT_EQ(statistics->forFrame(1).first, UpdateData{.fps = 255});
}

// Statistics belong to the step read before them and are served in step order; one trailing byte is no record.
TEST_F(Records, StatisticsFollowTheirStepsAndALastLoneByteIsNoRecord) {
    Bytes stream = MatchStart::rw().toBytes(matchStart());
    addTick(stream, 5);
    stream.insert(stream.end(), {'u', 50, 5, 0});
    addTick(stream, 3);
    stream.insert(stream.end(), {'u', 30, 3, 0, 'x'});

    const auto replay = ReplayParser::parseReplay(GZip::compress(stream)).rightOrThrow();
    EXPECT_TRUE(replay.maybeError.isNone()) << replay.maybeError.getOrElse("");
    EXPECT_EQ(replay.runData.inputSets.size(), 2u);
    // A frame gets the statistics of the first step that is not before it: 1 and 3 take those of
    // step 3, 4 and 5 those of step 5. After 6 nothing is left, so 2 gets 255, although it would
    // have had 30 if asked earlier.
    const struct {
        std::int32_t frame;
        std::uint8_t fps;
    } frames[] = {{1, 30}, {3, 30}, {4, 50}, {5, 50}, {6, 255}, {2, 255}};
    for (const auto& [frame, fps] : frames)
        EXPECT_EQ(replay.replayDataProvider->forFrame(frame).first.fps, fps) << frame;
}

// Replays written earlier must still read: the header keeps its byte layout.
TEST_F(Records, AReplayHeaderKeepsItsByteLayout) {
    EXPECT_EQ(RWs::qGuid().toBytes(QGuid(1, 2)), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    const IServerGameData::Ptr empty = std::make_shared<ServerGameData::TeamBased>(
        TeamGameMode::Payload, ServerTeamComposition{}, ServerTeamComposition{});
    Bytes expected{'l', static_cast<std::uint8_t>(TeamGameMode::Payload)};
    // resize adds zeros: each of the two empty teams writes a count of users and one of bots, four
    // bytes each.
    expected.resize(expected.size() + 16);
    expected.insert(expected.end(), {'n', 'n'});
    EXPECT_EQ(RWs::serverGameData().toBytes(empty), expected);

    // A bot's rating is not kept: each reading draws one anew.
    const auto read = MatchStart::rw().deserialize(MatchStart::rw().toBytes(matchStart())).rightOrThrow().value;
    const MMR rating = read.serverGameData->bot({3, 4}).mmr;
    EXPECT_TRUE(rating.mmr >= 1250 && rating.mmr <= 1749) << rating.mmr;
    EXPECT_EQ(read.serverGameData->user(me).mmr, MMR{1600});
    // The users come first, then the bots: team B holds one bot and no user.
    const Bytes teamB = RWs::serverTeamComposition().toBytes(read.serverGameData->asTeamBased()->teamB());
    EXPECT_EQ(Bytes(teamB.begin(), teamB.begin() + 8), (Bytes{0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(Records, ADamagedReplayIsReadInPartOrRefused) {
    const Bytes header = MatchStart::rw().toBytes(matchStart());
    const auto read = [](const Bytes& stream) { return ReplayParser::parseReplay(GZip::compress(stream)); };
    // A header with no step after it is refused, not read as an empty replay.
    EXPECT_THAT(read(header).leftOrThrow(), StartsWith("Error while deserializing: "));
    EXPECT_THAT(
        read({header.begin(), header.end() - 30}).leftOrThrow(),
        testing::AllOf(StartsWith("Data deserialization failed: MatchStart: "), HasSubstr("IServerGameData: ")));
    EXPECT_TRUE(RWs::teamGameMode().deserialize(Bytes{6}).isLeft());
    MatchStart crowded = matchStart();
    // Writing accepts the count of 9; the check is made when the header is read.
    crowded.sessionConfig.PlayerCount = 9;
    EXPECT_THAT(read(MatchStart::rw().toBytes(crowded)).leftOrThrow(),
                testing::AllOf(StartsWith("Data deserialization failed: MatchStart: "),
                               HasSubstr("DeterministicSessionConfig: "), HasSubstr("PlayerCount is 9")));
    // The first block begins with a length that is negative as a signed number. The second has a
    // length that fits its 8 bytes, so its fault is found in the contents. Both are reported at
    // offset 4, just after the length.
    for (const Bytes& block : {Bytes{255, 255, 255, 252, 0}, Bytes{0, 0, 0, 8, 1, 0, 0, 0, 255, 255, 255, 127}}) {
        EXPECT_THAT(deserialize(block, true).maybeError.get(), StartsWith("Data ended abruptly at offset 4: "));
    }

    // A length one byte past the end, over an otherwise sound block.
    Bytes overlong;
    appendTickBlock(overlong, DeterministicTickInputSet::blank(1, 0, 3));
    ASSERT_EQ(overlong.size(), 12u);
    // The length is written high byte first in the first four bytes, so this is its lowest byte: 9
    // where 8 bytes follow.
    overlong[3] = 9;
    const auto records = deserialize(overlong, true);
    EXPECT_EQ(records.maybeError.get(),
              "Data ended abruptly at offset 4: qel.lib.FormatException: A tick block of 9 bytes does not fit in the 8 "
              "that remain.");
    EXPECT_TRUE(records.inputSets.empty());

    Bytes whole = header;
    for (int tick = 1; tick <= 40; ++tick) addTick(whole, tick);
    const support::LogCapture refusals;
    // A fixed seed repeats the same damage each time the program runs, so a failure can be
    // reproduced.
    std::mt19937 random(1);
    for (int run = 0; run < 300; ++run) {
        Bytes stream = whole;
        for (int i = 0; i < 4; ++i) stream[random() % stream.size()] = static_cast<std::uint8_t>(random());
        if (run % 4 == 0) stream.resize(random() % stream.size());
        // rightValue is empty for a refused stream, so the loop body runs only for a replay that
        // was read. Damage may lose steps but must not add to the 40 written.
        for (const auto& replay : read(stream).rightValue()) {
            EXPECT_LE(replay.runData.inputSets.size(), 40u);
            EXPECT_NO_THROW(replay.runData.createInputProvider());
        }
    }
}

TEST_F(Records, EveryCutAndFlipOfAReplayReadsOrFails) {
    Bytes whole = MatchStart::rw().toBytes(matchStart());
    for (int tick = 1; tick <= 3; ++tick) addTick(whole, tick);
    whole.insert(whole.end(), {'u', 60, 25, 128, 's', 1, 2, 0, 30, 0, 4});
    const support::LogCapture refusals;
    // The damaged bytes are compressed afresh, so the gzip stream itself is whole and the replay
    // reader meets the damage. The statistics are asked for too, since a flipped byte may have hit
    // them.
    const auto check = [](const Bytes& stream) {
        for (const auto& replay : ReplayParser::parseReplay(GZip::compress(stream)).rightValue()) {
            EXPECT_LE(replay.runData.inputSets.size(), 3u);
            EXPECT_NO_THROW(replay.runData.createInputProvider());
            EXPECT_NO_THROW(replay.replayDataProvider->forFrame(2));
        }
    };
    for (std::size_t size = 0; size < whole.size(); ++size) check({whole.begin(), whole.begin() + size});
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (const std::uint8_t mask : {0x01, 0x80, 0xFF}) {
            Bytes stream = whole;
            stream[at] ^= mask;
            check(stream);
        }
    }
    // A gzip stream cut short is refused, or read in part and said to be cut off; never taken as whole.
    const Bytes gzipped = GZip::compress(whole);
    for (std::size_t size = 0; size < gzipped.size(); ++size) {
        for (const auto& replay : ReplayParser::parseReplay(ByteSpan(gzipped).first(size)).rightValue()) {
            EXPECT_TRUE(replay.cutOff) << size;
            EXPECT_LE(replay.runData.inputSets.size(), 3u);
        }
    }
}

/// Written as the match goes, each step flushed, and never finished: the program was killed.
TEST_F(Records, AReplayCutOffByAKillIsReadUpToItsLastWholeStepAndSaysSo) {
    GZip::Compressor compressor;
    // The parts have to be joined in the order they come out. write may hold data back, and the
    // flush after each step makes that step readable from the bytes so far.
    Bytes gzipped = compressor.write(MatchStart::rw().toBytes(matchStart()));
    // Entry i is the size after step i + 1: cutting at stepEnds[2] leaves three whole steps, and
    // one byte past stepEnds[3] leaves four.
    std::vector<std::size_t> stepEnds;
    for (int tick = 1; tick <= 5; ++tick) {
        Bytes step;
        addTick(step, tick);
        for (const Bytes& part : {compressor.write(step), compressor.flush()})
            gzipped.insert(gzipped.end(), part.begin(), part.end());
        stepEnds.push_back(gzipped.size());
    }
    struct Case {
        std::size_t size;
        std::size_t steps;
    };
    // At the end, a byte into the last step's deflate block, and just after the third step's flush.
    for (const auto& [size, steps] : {Case{gzipped.size(), 5}, Case{stepEnds[3] + 1, 4}, Case{stepEnds[2], 3}}) {
        SCOPED_TRACE(size);
        const auto replay = ReplayParser::parseReplay(ByteSpan(gzipped).first(size)).rightOrThrow();
        // Also true for the case with all five steps, because the end of the gzip stream was not
        // written.
        EXPECT_TRUE(replay.cutOff);
        ASSERT_EQ(replay.runData.inputSets.size(), steps);
        EXPECT_EQ(replay.runData.inputSets.back().tick, static_cast<std::int32_t>(steps));
        EXPECT_THAT(replay.maybeError.get(), StartsWith(format("The replay is cut off after step {0}", steps)));
    }
    // A whole one is not; damage inside the stream is still refused.
    Bytes finished = gzipped;
    const Bytes end = compressor.finish();
    finished.insert(finished.end(), end.begin(), end.end());
    EXPECT_FALSE(ReplayParser::parseReplay(finished).rightOrThrow().cutOff);
    // Inverts two neighbouring bytes in the middle; unlike a cut, this gives an error and no
    // partial replay.
    finished[finished.size() / 2] ^= 0xFF;
    finished[finished.size() / 2 + 1] ^= 0xFF;
    EXPECT_THAT(ReplayParser::parseReplay(finished).leftValue().getOrElse(""), StartsWith("Error while deserializing"));
}

TEST_F(Records, EveryCutAndFlipOfAMatchedMessageReadsOrFails) {
    const std::string whole = matchedJson();
    const auto check = [](const std::string& json) {
        // Does not use parse above, which throws on malformed JSON; here that is one of the
        // accepted outcomes.
        const auto parsed = Config::parseJson("{\"it\": " + json + "}");
        if (parsed.isLeft()) return;
        for (const auto& message : parsed.unsafeGetRight().eitherGet("it", Matched::parser()).rightValue()) {
            for (const auto& data : message.toServerData().rightValue()) EXPECT_GE(data->botCount(), 0);
        }
    };
    const support::LogCapture refusals;
    for (std::size_t size = 0; size < whole.size(); ++size) check(whole.substr(0, size));
    for (std::size_t at = 0; at < whole.size(); ++at) {
        std::string json = whole;
        // Picks one of five characters by position, so each place is tried with one of them only.
        json[at] = "\"}9-x"[at % 5];
        check(json);
    }
}

TEST(DailyQuests, AreReadByTheirCodes) {
    const auto quest = [](const char* json) { return parse(json, DailyQuest::parser()); };
    // The first entry is the progress, and null stands for a quest already claimed. The kind is a
    // bare number or a list with its argument, so 3 without one is unknown, and deathmatch is not
    // a mode that 3 takes.
    EXPECT_TRUE(quest("[12, 10, [3, \"team-deathmatch\"]]").rightOrThrow().canClaimReward());
    EXPECT_FALSE(quest("[null, 10, 25]").rightOrThrow().canClaimReward());
    EXPECT_TRUE(quest("[0, 1, [3, \"deathmatch\"]]").isLeft());
    EXPECT_THAT(toText(quest("[0, 1, 3]")), HasSubstr("Unknown quest discriminator 3"));
    EXPECT_THAT(toText(quest("[0, 1]")), HasSubstr("expected list of 3, got"));
}

TEST(DailyQuests, AClaimEndsItsOwnQuestAndNoOther) {
    const auto quests =
        parse(R"({"e": [1, 5, 0], "m": [2, 5, 1], "h": [3, 5, 2]})", DailyQuests::parser()).rightOrThrow();
    // Each id is claimed in turn on the same quests, which stay unchanged, as withQuestProgress
    // returns a changed copy. The progress values 1, 2 and 3 differ, so a mix-up between quests
    // shows.
    for (const DailyQuestId claimed : {DailyQuestId::Easy, DailyQuestId::Medium, DailyQuestId::Hard}) {
        const DailyQuests after = quests.withQuestProgress(claimed, None);
        for (const DailyQuestId id : {DailyQuestId::Easy, DailyQuestId::Medium, DailyQuestId::Hard}) {
            EXPECT_EQ(after.get(id).progress, id == claimed ? Option<QuestProgress>() : quests.get(id).progress)
                << DailyQuestId_::str(claimed) << " claimed, " << DailyQuestId_::str(id) << " read";
        }
    }
}

TEST_F(Records, QuestsCountOnlyWhatTheyAskOfTheLocalPlayer) {
    const std::string weapon = '"' + gun->guid + '"';
    // The events below decide the numbers: 30 is both hits, 20 the melee hit alone, and 10 the
    // ranged hit alone although both name the gun. 16 gives 3, the higher token count and not the
    // sum of 5. The kill by QGuid(9, 9) counts nowhere.
    const std::pair<std::string, float> cases[] = {
        {"0", 2},
        {"1", 0},
        {"2", 30},
        {"6", 1},
        {"16", 3},
        {"17", 2.5f},
        {"21", 0},
        {"22", 1},
        {"25", 20},
        {"[7, " + weapon + "]", 1},
        {"[11, " + weapon + "]", 10},
        {"[3, \"harvest\"]", 2},
        {"[13, \"harvest\"]", 1},
        {"[13, \"payload\"]", 0},
        {format("[4, \"{0}\"]", me), 2},
    };
    for (const auto& [kind, expected] : cases) {
        // The same kind in three states: e starts at 0, m is already claimed and must stay at 0, h
        // starts at 1.
        const auto quests = parse(format(R"({{"e": [0, 1, {0}], "m": [null, 1, {0}], "h": [1, 1, {0}]}})", kind),
                                  DailyQuests::parser());
        const auto progress = std::make_shared<DailyQuestsProgress>(quests.rightOrThrow());
        ThreadSafeGameEvents events;
        const auto handler = std::make_shared<DailyQuestHandler>(me, progress);
        events.delegateTo = {handler};
        events.onEnemyKilled({me, EnemyKilledModifier::HoldingFlag, gun});
        events.onEnemyKilled({me});
        events.onEnemyKilled({QGuid(9, 9), EnemyKilledModifier::HoldingBomb, gun});
        events.onEnemyDamaged({me, 10, DamageType::Ranged, gun});
        events.onEnemyDamaged({me, 20, DamageType::Melee, gun});
        events.onHarvestTokensHeld({me, 3});
        events.onHarvestTokensHeld({me, 2});
        events.onStandardQuest({me, StandardQuestType::MovePayload, 2.5_fp});
        // The end of a match goes to the handler itself and not through events. Both calls name
        // Harvest and me, so the kinds that ask for these count 2, except 13, which counts only
        // one of the two results.
        for (const bool won : {true, false}) handler->onMatchEndQuests(won, GameMode::Harvest, UpgradableGuid(me));

        EXPECT_EQ(progress->easy.current, expected) << kind;
        EXPECT_EQ(progress->medium.current, 0) << "a claimed quest changed: " << kind;
        if (kind == "17") {
            // Halves go to the even number: easy holds 2.5 and is written as 2, hard holds 1 + 2.5
            // = 3.5 and is written as 4.
            EXPECT_EQ(Json::Serialize(progress->toJsonObj()), R"({"easy":2,"medium":0,"hard":4})");
        }
    }

    // The quests of a match without them count nothing.
    const auto none = DailyQuestsProgress::createEmpty();
    DailyQuestHandler handler(me, none);
    handler.onEnemyDamaged({me, 10, DamageType::Ranged, gun});
    EXPECT_EQ(Json::Serialize(none->toJsonObj()), R"({"easy":0,"medium":0,"hard":0})");
}

/// Only a game to tell apart from another.
class SilentGame final : public IDeterministicGame {
public:
    void attach(DeterministicSession&) override {}
    std::size_t inputSize() const override { return 0; }
    std::unique_ptr<FrameBase> createFrame() override { return nullptr; }
    void initFrame(FrameBase&) override {}
    InputFlags pollInput(std::int32_t, int, BitStream&) override { return {}; }
    void simulate(FrameBase&) override {}
};

TEST(GameEvents, EachEventReachesTheSetOfItsOwnGameOnly) {
    struct Heard {
        int matchEnded = 0, tokens = 0, damaged = 0, killed = 0, standard = 0;
        auto all() const { return std::tuple{matchEnded, tokens, damaged, killed, standard}; }
    };
    // The callbacks hold the counters by reference, so a Heard has to outlive the set that counts
    // into it.
    const auto listener = [](Heard& heard) {
        auto events = std::make_shared<ThreadSafeGameEvents>();
        events->OnMatchEnded = [&](const auto&) { ++heard.matchEnded; };
        events->OnHarvestTokensHeld = [&](const auto&) { ++heard.tokens; };
        events->OnEnemyDamaged = [&](const auto&) { ++heard.damaged; };
        events->OnEnemyKilled = [&](const auto&) { ++heard.killed; };
        events->OnStandardQuest = [&](const auto&) { ++heard.standard; };
        return events;
    };
    SilentGame one, other;
    const auto raiseAll = [](IDeterministicGame& game) {
        const EventMatchEnded ended{};
        const EventHarvestTokensHeld tokens{me, 2};
        const EventEnemyDamaged damaged{me, 10, DamageType::Melee, {}};
        const EventEnemyKilled killed{me};
        const EventStandardQuest standard{me, StandardQuestType::MovePayload, 1_fp};
        EventHandler::Raise({EventMatchEnded::Id, true, &ended}, game);
        EventHandler::Raise({EventHarvestTokensHeld::Id, true, &tokens}, game);
        EventHandler::Raise({EventEnemyDamaged::Id, true, &damaged}, game);
        EventHandler::Raise({EventEnemyKilled::Id, true, &killed}, game);
        EventHandler::Raise({EventStandardQuest::Id, true, &standard}, game);
    };
    Heard first, second, replacing;
    ThreadSafeGameEventsDispatcher dispatcher;
    dispatcher.register_(one, listener(first));
    dispatcher.register_(other, listener(second));
    raiseAll(one);
    EXPECT_EQ(first.all(), std::tuple(1, 1, 1, 1, 1));
    EXPECT_EQ(second.all(), std::tuple(0, 0, 0, 0, 0));

    // A second registration under the same game takes the place of the first; it does not add to
    // it.
    dispatcher.register_(one, listener(replacing));
    raiseAll(one);
    EXPECT_EQ(first.all(), std::tuple(1, 1, 1, 1, 1)) << "the set replaced still hears";
    EXPECT_EQ(replacing.all(), std::tuple(1, 1, 1, 1, 1));

    dispatcher.unregister(one);
    raiseAll(one);
    raiseAll(other);
    EXPECT_EQ(replacing.all(), std::tuple(1, 1, 1, 1, 1)) << "an unregistered game is still heard";
    EXPECT_EQ(second.all(), std::tuple(1, 1, 1, 1, 1));

    // other is still registered at this point, so silence afterwards comes from Dispose alone.
    dispatcher.Dispose();
    raiseAll(other);
    EXPECT_EQ(second.all(), std::tuple(1, 1, 1, 1, 1)) << "a disposed dispatcher still routes";
}

} // namespace
} // namespace qel::replays
