/*
 * Checks the values that describe a match and its participants: who plays, with which limits and
 * technologies, and how that is turned into text, JSON and bytes. Expected bytes and strings are
 * spelled out in full, so a change of layout, key or order shows up even where writing and reading
 * still agree with each other. The later tests follow technology values on their way from relative
 * changes, through addition and bot overrides, to resolved multipliers. The last group does this
 * through a cache that is built from a match description and the map's settings and is then asked
 * by participant and weapon.
 */
#include <gmock/gmock.h>

#include "core/binary/serialized_rw.h"
#include "core/json/config.h"
#include "core/json/json.h"
#include "platform/lockstep/stream/bit_stream.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/loading/asset_catalog.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/data/match/match_results.h"
#include "sim/data/match/runtime_config.h"
#include "sim/data/match/runtime_player.h"
#include "sim/data/match/server_game_data.h"
#include "sim/data/match/technologies_cache.h"
#include "support/allocations.h"

namespace detrix {
namespace {

using ServerGameData::NonTeamBased;
using ServerGameData::TeamBased;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

// The number goes into the least significant half, from which the order tests read it back.
QGuid id(int number) { return {0, number}; }

// Participants get default data and are added in the given order. One number must not stand for
// two participants of a match, a case tried on purpose at the end.
ServerTeamComposition side(std::vector<int> users, std::vector<int> bots) {
    ServerTeamComposition composition;
    for (const int user : users) composition.users.add(id(user), {});
    for (const int bot : bots) composition.bots.add(id(bot), {});
    return composition;
}

TEST(ServerGameData, ListsTeamAFirstAndUsersBeforeBots) {
    // The ids are unsorted within each list, so a container that sorted them would fail the order
    // checks below.
    const TeamBased match(TeamGameMode::Harvest, side({9}, {1}), side({5, 4}, {8, 2}));
    std::vector<std::int64_t> order;
    for (const auto& entry : match.characters()) order.push_back(entry.first.leastSigBits);
    EXPECT_THAT(order, ElementsAre(9, 1, 5, 4, 8, 2));
    order.clear();
    for (const auto& entry : match.users()) order.push_back(entry.first.leastSigBits);
    EXPECT_THAT(order, ElementsAre(9, 5, 4));
    EXPECT_EQ(match.gameMode(), GameMode::Harvest);
    EXPECT_EQ(match.userCount(), 3);
    // Team A has 2 participants and team B has 4. The first value follows A alone, while the
    // second gives the 4 of the larger side.
    EXPECT_EQ(match.playersInTeam(), PlayersInTeam::_2);
    EXPECT_EQ(match.teamSize(), TeamSize::_4);

    EXPECT_EQ(match.tryUser(id(8)), nullptr);
    // Equal addresses show that the general lookup falls through from users to bots and returns
    // the stored entry, not a copy.
    EXPECT_EQ(&match.character(id(8)), &match.bot(id(8)));
    EXPECT_THAT([&] { match.character(id(7)); },
                ThrowsMessage<ArgumentOutOfRangeException>(StrEq("unknown user and bot")));
}

TEST(ServerGameData, TeamASizeChoosesThePlayersInTeam) {
    // Indexed by the number of participants: 0 to 2 give the smallest size, 3 and 4 their own, and
    // 5 is held at the largest.
    const PlayersInTeam expected[] = {PlayersInTeam::_2, PlayersInTeam::_2, PlayersInTeam::_2,
                                      PlayersInTeam::_3, PlayersInTeam::_4, PlayersInTeam::_4};
    for (int count = 0; count < 6; ++count) {
        std::vector<int> bots;
        // Ids from 10 upwards keep the bots clear of users 1 to 4 on the other side.
        for (int bot = 0; bot < count; ++bot) bots.push_back(10 + bot);
        // Team B always has four users here, so a size taken from B, or from the larger side,
        // would be 4 for every count.
        EXPECT_EQ(TeamBased(TeamGameMode::Conquest, side({}, bots), side({1, 2, 3, 4}, {})).playersInTeam(),
                  expected[count])
            << count;
        EXPECT_EQ(NonTeamBased(NonTeamGameMode::Deathmatch, side({}, bots)).playersInTeam(), expected[count]) << count;
    }
}

TEST(ServerGameData, OneUserPlaysAloneWithoutBotsOrInTheTutorial) {
    EXPECT_TRUE(NonTeamBased(NonTeamGameMode::Defender, side({1}, {})).useSinglePlayerUI());
    // The tutorial is the exception: it counts as playing alone even with a bot in the match.
    EXPECT_TRUE(NonTeamBased(NonTeamGameMode::Tutorial, side({1}, {2})).useSinglePlayerUI());
    EXPECT_FALSE(NonTeamBased(NonTeamGameMode::Deathmatch, side({1}, {2})).useSinglePlayerUI());
    EXPECT_FALSE(NonTeamBased(NonTeamGameMode::Defender, side({1}, {2, 3, 4})).useSinglePlayerUI());
    // A team match does not qualify although it also has a single user.
    EXPECT_FALSE(TeamBased(TeamGameMode::Payload, side({1}, {}), side({}, {2})).useSinglePlayerUI());
}

TEST(ServerGameData, EditsMakeACopyThatKeepsTheLimitsButNotTheSizeOverride) {
    // The match lives in a shared pointer because an edit that finds nothing to change hands back
    // the same object, which is compared by pointer below.
    const auto match = std::make_shared<TeamBased>(TeamGameMode::Payload, side({1}, {}), side({}, {2, 3}),
                                                   some<std::uint16_t>(5), None, some(PlayersInTeam::_4));
    const auto harder = [](const ServerBotData& bot) { return bot.copy(some(BotDifficulty(4))); };

    // The edit reaches the bot in team B and leaves bot 3 as well as the original match untouched.
    const auto edited = match->editorModBot(id(2), harder);
    EXPECT_EQ(edited->bot(id(2)).userVisibleLevel(), 4);
    EXPECT_EQ(edited->bot(id(3)).userVisibleLevel(), 0);
    EXPECT_EQ(match->bot(id(2)).userVisibleLevel(), 0);
    EXPECT_EQ(edited->botDifficulty(id(2)), BotDifficulty(4));
    EXPECT_EQ(match->botDifficulty(id(2)), BotDifficulty(0));
    // Participant 1 exists but is a user, and asking for its difficulty as a bot throws.
    EXPECT_THAT([&] { match->botDifficulty(id(1)); }, ThrowsMessage<ArgumentOutOfRangeException>(StrEq("unknown bot")));
    EXPECT_EQ(edited->pointsLimitOverride().get(), 5);
    // The override of 4 holds for the original only. In the copy the size is worked out again from
    // team A, whose single user gives 2.
    EXPECT_EQ(match->playersInTeam(), PlayersInTeam::_4);
    EXPECT_EQ(edited->playersInTeam(), PlayersInTeam::_2);
    // Id 1 belongs to a user, so no bot matches and the original pointer comes back.
    EXPECT_EQ(match->editorModBot(id(1), harder), match);
    EXPECT_EQ(match->editorModAllBots(harder)->bot(id(3)).userVisibleLevel(), 4);

    const auto renamed = match->editorModUser(id(1), [](const ServerPlayerData& user) {
        ServerPlayerData copy = user.copy();
        copy.name = "renamed";
        return copy;
    });
    EXPECT_EQ(renamed->user(id(1)).name, "renamed");
    EXPECT_EQ(match->user(id(1)).name, "");
    // The same rule from the other side: id 2 is a bot and no user is edited.
    EXPECT_EQ(match->editorModUser(id(2), [](const ServerPlayerData& user) { return user; }), match);

    const auto alone =
        std::make_shared<NonTeamBased>(NonTeamGameMode::Defender, side({1}, {2, 3, 4}), some<std::uint16_t>(7),
                                       some(Duration(90)), some(PlayersInTeam::_2));
    const auto editedAlone = alone->editorModAllBots(harder);
    EXPECT_EQ(editedAlone->bot(id(4)).userVisibleLevel(), 4);
    EXPECT_EQ(editedAlone->gameMode(), GameMode::Defender);
    EXPECT_EQ(editedAlone->pointsLimitOverride().get(), 7);
    EXPECT_EQ(editedAlone->timeLimitOverride().get(), Duration(90));
    // One user and three bots make 4 once the override is gone.
    EXPECT_EQ(editedAlone->playersInTeam(), PlayersInTeam::_4);
}

TEST(ServerGameData, CopyingAUserEmptiesOnlyAnOmittedCharacterTechnology) {
    ServerPlayerData user;
    // Any value other than the default will do here, because a copy that kept it would differ from
    // the empty technology.
    user.characterTechnology.homingEffect = true;
    user.weaponTechnologies.add(AssetRefRangedWeaponData::fromId(1), {});
    EXPECT_EQ(user.copy().characterTechnology, TechnologyValues::empty);
    // The weapon technologies are kept, so the character's technology is lost only because no
    // argument was passed for it. Code that copies a user in order to edit it has to pass it on.
    EXPECT_EQ(user.copy().weaponTechnologies.size(), 1u);
}

TEST(ServerGameData, HasATextForm) {
    // A limit that is not set prints as nothing after its colon, and an empty composition as empty
    // brackets.
    EXPECT_EQ(toText(NonTeamBased(NonTeamGameMode::Defender, {}, some<std::uint16_t>(3))),
              "NonTeamBased[gameMode: Defender,pointsLimitOverride: 3,timeLimitOverride: ,composition: "
              "ServerTeamComposition[users: [], bots: []]]");

    ServerPlayerData user;
    // The hash prints as decimal bytes, 1 and 200, not as hexadecimal digits.
    user.nonceHash = {1, 200};
    user.name = "ann";
    user.level = Level(3);
    user.mmr = MMR{1500};
    user.startingWeapon = AssetRefRangedWeaponData::fromId(6);
    ServerBotData bot;
    bot.name = "bob";
    bot.botDifficulty = BotDifficulty(2);
    // Weapon technologies appear in the text as a count, 1 for this bot and 0 for the user, and a
    // starting weapon as its id, which is 0 when none was chosen.
    bot.weaponTechnologies.add(AssetRefRangedWeaponData::fromId(1), {});
    EXPECT_EQ(toText(TeamBased(TeamGameMode::Harvest, side({}, {}).withUser(id(1), user),
                               side({}, {}).withBot(id(2), bot), None, some(Duration(60)))),
              "TeamBased[gameMode: Harvest,pointsLimitOverride: ,timeLimitOverride: Duration(frames: 60),teamA: "
              "ServerTeamComposition[users: [[00000000-0000-0000-0000-000000000001, ServerPlayerData[nonceHash: [1, "
              "200], botDifficulty: BotDifficulty(0), SkinData[character: ,skinItems: []], name: ann, level: Level(3), "
              "mmr: MMR(1500), weaponTechnologies: 0, startingWeapon: 6]]], bots: []],teamB: "
              "ServerTeamComposition[users: [], bots: [[00000000-0000-0000-0000-000000000002, "
              "ServerBotData[botDifficulty: BotDifficulty(2), SkinData[character: ,skinItems: []], name: bob, "
              "weaponTechnologies: 1, startingWeapon: 0]]]]]");
}

TEST(MatchValues, ConvertAndParse) {
    // The conversion to a signed number stops at the largest value instead of wrapping round to
    // -1.
    EXPECT_EQ(std::int32_t{Level(UINT32_MAX)}, INT32_MAX);
    EXPECT_EQ(Level(UINT32_MAX).min(Level(INT32_MAX)).level, std::uint32_t{INT32_MAX});
    std::int32_t lowest = INT32_MAX, highest = INT32_MIN;
    // Each pass draws twice, once for each bound. The check is that no draw leaves the range from
    // 1250 to 1749, not that either end is reached.
    for (int draw = 0; draw < 5000; ++draw) {
        lowest = std::min(lowest, MMR::random().mmr);
        highest = std::max(highest, MMR::random().mmr);
    }
    EXPECT_GE(lowest, 1250);
    EXPECT_LE(highest, 1749);
    // The inner nonce holds three bytes and the outer one wraps their hash, so that it prints as
    // 64 hexadecimal digits for 32 bytes.
    EXPECT_EQ(toText(Nonce{Nonce{{'a', 'b', 'c'}}.hash()}),
              "Nonce(ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad)");
    // Groups may be shorter than in the full form and are read as hexadecimal, so A becomes 10.
    EXPECT_EQ(UpgradableGuid(CharacterDataLink("0-0-0-0-A")).asString(), id(10).asString());
    EXPECT_EQ(toText(RngSeed{42}), "RngSeed(42)");
    // The stored level counts from zero.
    EXPECT_EQ(Level(4).oneBased(), 5u);
    // The two differ in the low half alone, so a comparison that looked only at the high half
    // would fail here.
    EXPECT_NE(UpgradableGuid(QGuid{1, 2}), UpgradableGuid(QGuid{1, 3}));
    EXPECT_EQ(UpgradableGuid(QGuid{1, 2}), UpgradableGuid::fromString(QGuid{1, 2}.asString()));
    EXPECT_THAT([] { UpgradableGuid::fromString("x"); },
                ThrowsMessage<Exception>(StrEq("Guid is a string 'x' instead of guid!")));
}

TEST(MatchValues, AreTheirNumbersInJsonAndBytes) {
    EXPECT_EQ(MMR::parser().a({{}, Json::Deserialize("-5")}), MMR{-5});
    EXPECT_EQ(ThreeAType_::parser().a({{}, Json::Deserialize("3")}), ThreeAType{3});
    // 65536 is one more than 16 bits can hold. The parser reports it as a left value rather than
    // cutting it down to 0.
    EXPECT_TRUE(BotDifficulty::parser()({}, Json::Deserialize("65536")).isLeft());
    // The kind takes one byte and the difficulty two with the low byte first: 0x102 becomes 2,
    // then 1.
    EXPECT_THAT(ThreeAType_::rw().toBytes(ThreeAType::C), ElementsAre(2));
    EXPECT_THAT(BotDifficulty::rw().toBytes(BotDifficulty(0x102)), ElementsAre(2, 1));
}

TEST(MatchResults, JsonKeepsTheOrderOfInsertionAndOnlyTheLeadersWin) {
    MatchResults results{{.score = 5}, {.score = -1}};
    // The weapon names are added as z before a, so sorted output would show. The negative duration
    // is there to be written as 0, whereas the negative score of team B is kept.
    results.teamA.map.add(id(1), {7, "hero", Duration(-10), {{{"z", 2}, {"a", 3}}}});
    EXPECT_EQ(Json::Serialize(results.toJsonObj()),
              R"({"teamA":{"score":5,"map":{"00000000-0000-0000-0000-000000000001":)"
              R"({"teamPoints":7,"character":"hero","timeInMatchFrames":0,"weaponXps":{"z":2,"a":3}}}},)"
              R"("teamB":{"score":-1,"map":{}}})");
    EXPECT_TRUE(results.isWinner(id(1)));
    // An id that is in neither team is no winner and does not cause an exception.
    EXPECT_FALSE(results.isWinner(id(2)));
    EXPECT_EQ(results.getPlayerStats(id(1)).get().teamPoints, 7u);

    // Level scores make a draw, and then the former leader's players have not won either.
    results.teamB.score = 5;
    EXPECT_FALSE(results.isWinner(id(1)));
    EXPECT_TRUE(results.isDraw());
}

TEST(JoinData, IsTheIdThenAPresenceBitALengthAndTheNonce) {
    const RuntimePlayer player{{1, 2}, {{0xFF}}};
    const Bytes bytes = RuntimePlayer::ToByteArray(player);
    // Both halves of the id come first, 8 bytes each with the low byte first. The bits after them
    // are packed from the lowest up: the presence bit and the length 1 give 0b11, and the 17 bits
    // used so far push the nonce one bit along. 0xFF therefore appears as 0xFE with its last bit
    // in the next byte.
    EXPECT_THAT(bytes, ElementsAre(1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0b11, 0, 0xFE, 1));
    EXPECT_EQ(RuntimePlayer::FromByteArray(bytes), player);
    // Without a nonce only the cleared presence bit follows the id: 129 bits, rounded up to 17
    // bytes.
    EXPECT_EQ(RuntimePlayer::ToByteArray({}).size(), 17u);
    // Every proper prefix, the empty one included, has to be refused as malformed rather than read
    // as a shorter record.
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_THROW(RuntimePlayer::FromByteArray(ByteView(bytes).first(size)), FormatException);
}

TEST(JoinData, TheUserDataFormIsTheRecordsOwn) {
    const RuntimePlayer player{{1, 2}, Nonce{Bytes(16, 7)}};
    const Bytes bytes = RuntimePlayer::ToByteArray(player);
    // 128 bits of id, a presence bit, 16 of length and 16 bytes of nonce.
    EXPECT_EQ(bytes.size(), 35u);
    BitStream written = BitStream::writer();
    // One method both writes and reads, depending on the stream, so it needs an object that it may
    // change; the constant player cannot be used.
    RuntimePlayer copy = player;
    copy.SerializeUserData(written);
    EXPECT_EQ(written.toBytes(), bytes);
    BitStream reader = BitStream::reader(bytes);
    RuntimePlayer read;
    read.SerializeUserData(reader);
    EXPECT_EQ(read, player);
}

TEST(RuntimeConfig, TakesAtMost1024BytesUnlessDevelopersSwitchesComeWithIt) {
    const std::string guid = "0123456789abcdef0123456789abcdef0123";
    // 32 + (1 + 16 + 288) + 1 + 32 bits.
    EXPECT_EQ(RuntimeConfig::ToByteArray({7, guid}).size(), 47u);
    // The numbers, the presence bits and the map's length take 82 bits: 1,013 bytes of text fit in the rest.
    const auto mapOf = [](std::size_t bytes) { return RuntimeConfig{7, std::string(bytes, 'm')}; };
    // 82 bits and 1,013 times 8 make 8,186, which fits into the 8,192 bits of 1,024 bytes. One
    // more character makes 8,194 and spills into byte 1,025.
    EXPECT_EQ(RuntimeConfig::ToByteArray(mapOf(1013)).size(), 1024u);
    EXPECT_THROW(RuntimeConfig::ToByteArray(mapOf(1014)), OverflowException);
    RuntimeConfig switched = mapOf(1014);
    // The same map that was refused above passes once any switch is set, and it must also survive
    // reading.
    switched.Switches.BotsDriveEveryone = true;
    EXPECT_EQ(RuntimeConfig::FromByteArray(RuntimeConfig::ToByteArray(switched)), switched);
}

TEST(RuntimeConfig, MarksAMissingTextWithASetBit) {
    const RuntimeConfig config{7, "m", {}, RecordingFlags::Input};
    const Bytes bytes = RuntimeConfig::ToByteArray(config);
    // After the seed, bit 0 of the fifth byte is clear because the map is there, and the length 1
    // starts at bit 1. These 17 bits shift the letter left by one. In 0b110 the lower set bit
    // marks the missing simulation configuration and the upper one begins the 32 bits of the
    // flags. In the player's record above, a set bit means the opposite, that the value is there.
    EXPECT_THAT(bytes, ElementsAre(7, 0, 0, 0, 0b10, 0, 'm' << 1, 0b110, 0, 0, 0, 0));
    EXPECT_EQ(RuntimeConfig::FromByteArray(bytes), config);
    EXPECT_EQ(toText(config), "RuntimeConfig[Seed: 7, Map: m, SimulationConfig: , RecordingFlags: Input]");
}

TEST(RuntimeConfig, CarriesTheDevelopersSwitchesAfterTheFieldsOfOlderBuilds) {
    const RuntimeConfig plain{7, "m", {}, RecordingFlags::Input};
    const Bytes plainBytes = RuntimeConfig::ToByteArray(plain);
    MoveTo weights;
    // Raw values of -3 and 1 are the finest steps of the fixed-point number, so any rounding or
    // loss of sign on the way would show.
    weights.health.wouldHealHp = FP::fromRaw(-3);
    // The entry with an empty name checks that a text of length zero is kept apart from a missing
    // entry.
    weights.hostileCharacter.targetWeaponScores.entries = {{"rifle", 2}, {"", FP::fromRaw(1)}};
    const DeveloperSwitches cases[] = {
        {.BotsDriveEveryone = true},
        {.ForcedTarget = some(FPVector2{FP::fromRaw(-5), 9})},
        {.TeamBMoveTo = some(MoveTo())},
        {.BotsDriveEveryone = true, .ForcedTarget = some(FPVector2{1, 2}), .TeamBMoveTo = some(weights)},
    };
    for (const DeveloperSwitches& switches : cases) {
        SCOPED_TRACE(switches.ToString());
        RuntimeConfig config = plain;
        config.Switches = switches;
        // The last byte of the plain form is left out of the comparison. Its 90 bits fill 11 bytes
        // and 2 bits of the twelfth, and the switches start in the 6 bits that are left there.
        const Bytes bytes = RuntimeConfig::ToByteArray(config);
        // The plain fields come first, as an older build writes them.
        EXPECT_TRUE(std::equal(plainBytes.begin(), plainBytes.end() - 1, bytes.begin()));
        const RuntimeConfig read = RuntimeConfig::FromByteArray(bytes);
        EXPECT_EQ(read, config);
        // Guards against an equality that ignores the switches, which would make the check above
        // pass for nothing.
        EXPECT_NE(read, plain);
        // Cut inside the switches' values.
        if (switches.ForcedTarget || switches.TeamBMoveTo) {
            // Only a forced target or weights put values behind the switches' own byte; a plain on
            // and off switch has none to cut.
            EXPECT_THROW(RuntimeConfig::FromByteArray(ByteView(bytes).first(bytes.size() - 2)), FormatException);
        }
    }
    // Bytes without the part for the switches leave 6 padding bits, too few for the switches'
    // byte, and read as switches at their defaults.
    EXPECT_TRUE(RuntimeConfig::FromByteArray(plainBytes).Switches == DeveloperSwitches{});

    RuntimeConfig config = plain;
    config.Switches.TeamBMoveTo = some(weights);
    // The copy differs in one score deep inside a list, so equality has to compare the weights
    // themselves and not just whether they are set.
    MoveTo other = weights;
    other.hostileCharacter.targetWeaponScores.entries[0].score = 3;
    EXPECT_NE(config.Switches, DeveloperSwitches{.TeamBMoveTo = some(other)});
    // The switches join the text only when one is set, as the shorter text of the test before
    // shows. The weights are reduced to the word set.
    EXPECT_EQ(toText(config),
              "RuntimeConfig[Seed: 7, Map: m, SimulationConfig: , RecordingFlags: Input, Switches: "
              "DeveloperSwitches[BotsDriveEveryone: False, ForcedTarget: None, TeamBMoveTo: set]]");

    config.Switches = {.BotsDriveEveryone = true};
    Bytes unknown = RuntimeConfig::ToByteArray(config);
    // The switches' byte follows the 90 bits of the plain fields; its bit 3 is no switch.
    constexpr std::size_t unknownBit = 90 + 3;
    // 93 divided by 8 is 11 with remainder 5, so this sets bit 5 of the twelfth byte. A reader
    // that ignored the bit would silently drop a setting it does not know.
    unknown.at(unknownBit / 8) |= 1 << (unknownBit % 8);
    EXPECT_THROW(RuntimeConfig::FromByteArray(unknown), FormatException);
}

TEST(TechnologyValues, KeysAndTheirOrderAreThoseOfStoredRecords) {
    std::string keys;
    // Keys are joined in the order of the table, which is ascending. Adding, renaming or moving a
    // value changes this string, and records already stored depend on the keys.
    for (const IValue* value : technologyMetaValues()) keys += std::string(value->name) + ' ';
    EXPECT_EQ(keys,
              "afamc amc armc armc1 bhesmc bi cacmc cadmc casmc crmc ddmc ddmc1 demc dmc eaopu ema ema1 emh eo "
              "ep esmc fladmc flhmc flrmc frmc garmc ghpoohoaa gmrmc gphmc he hmc hpmc hpoyhpok hpsmc hsmc "
              "ibermc iwesmc jhmc kose kote ls lsgmmc mdmc msmc plc psmc psmc1 rcokmc rdmc rdmc1 rmc rs rsmc "
              "rsmcoc rwi rwp srmc tdmc tmhmc tpdmc tpsmc trtmc vdmc wjmc wxgmc ");
}

TEST(TechnologyValues, EveryValueAddsUpByItsKind) {
    // Builds two sets of values that differ from the defaults in one field, adds them and reads
    // that field back as JSON. Running it over the whole table catches a field that the addition
    // forgets.
    const auto sum = [](const auto& meta, auto left, auto right) {
        return meta.toJson(meta.update({}, left) + meta.update({}, right));
    };
    for (const IValue* value : technologyMetaValues()) {
        SCOPED_TRACE(value->description);
        // The handler is chosen by the kind of the value, so each kind has its own pair of
        // operands and its own rule for adding.
        ValueExts::match(
            *value, [&](const auto& meta) { EXPECT_EQ(sum(meta, Percentage(-0.5_fp), Percentage(0.25_fp)), "-0.25"); },
            [&](const auto& meta) { EXPECT_EQ(sum(meta, 65000, 1000), "65535"); },
            [&](const auto& meta) { EXPECT_EQ(sum(meta, true, false) + sum(meta, false, false), "truefalse"); },
            [&](const auto& meta) {
                using enum ThreeAType;
                // The right operand wins unless it is A, which gives way to the left one: A and B,
                // B and A, and C and B all end as B.
                EXPECT_EQ(sum(meta, A, B) + sum(meta, B, A) + sum(meta, C, B), "BBB");
            });
    }
}

TEST(Technologies, ResolveChangesIntoMultipliers) {
    TechnologyValues values;
    // One minus 1.5 would be negative; the spread stops at 0.
    values.reduceSpread = Percentage(1.5_fp);
    // The two reload changes come from different fields and multiply: 0.5 times 0.5 is 0.25, where
    // adding them first would give 0.
    values.reloadSpeedMultiplierChange = values.reloadSpeedMultiplierChangeOnCharacter = Percentage(0.5_fp);
    values.damageMultiplierChange = values.receivedDamageMultiplierChange = Percentage(0.25_fp);
    values.meleeDamageMultiplierChange = Percentage(0.5_fp);
    values.rangedDamageMultiplierChange = Percentage(0.125_fp);
    const Technologies techs{values};
    EXPECT_EQ(techs.rangedSpread, 0);
    EXPECT_EQ(techs.reloadSpeedMultiplier, 0.25_fp);
    EXPECT_EQ(techs.receivedDamageMultiplier, 0.75_fp);
    // Damage changes are added before they are applied: 1 + 0.25 + 0.5 is 1.75 for melee, while
    // multiplying would give 1.875. Ranged is 1 + 0.25 + 0.125, and other sources take the general
    // change alone.
    EXPECT_EQ(techs.damageMultiplier(DamageSourceRefCharacterType::Melee), 1.75_fp);
    EXPECT_EQ(techs.damageMultiplier(DamageSourceRefCharacterType::Ranged), 1.375_fp);
    EXPECT_EQ(techs.damageMultiplier(DamageSourceRefCharacterType::Other), 1.25_fp);
}

TEST(Technologies, EachChangeResolvesWithItsOwnSign) {
    using Change = Percentage TechnologyValues::*;
    using Resolved = FP Technologies::*;
    // These resolve to one plus the change. The pairs are spelled out because the two names do not
    // always match, as with the armoring from abilities.
    const std::pair<Change, Resolved> raised[] = {
        {&TechnologyValues::projectileSizeMultiplierChange, &Technologies::projectileSizeMultiplier},
        {&TechnologyValues::effectStrengthMultiplierChange, &Technologies::effectStrengthMultiplier},
        {&TechnologyValues::moveSpeedMultiplierChange, &Technologies::moveSpeedMultiplier},
        {&TechnologyValues::jumpHeightMultiplierChange, &Technologies::jumpHeightMultiplier},
        {&TechnologyValues::wallJumpMultiplierChange, &Technologies::wallJumpMultiplier},
        {&TechnologyValues::healthPickupMultiplierChange, &Technologies::healthPickupMultiplier},
        {&TechnologyValues::healingMultiplierChange, &Technologies::healingMultiplier},
        {&TechnologyValues::armoringMultiplierChange, &Technologies::armoringMultiplier},
        {&TechnologyValues::rangeMultiplierChange, &Technologies::rangeMultiplier},
        {&TechnologyValues::aoeRadiusMultiplierChange, &Technologies::aoeRadiusMultiplier},
        {&TechnologyValues::projectileSpeedMultiplierChange, &Technologies::projectileSpeedMultiplier},
        {&TechnologyValues::characterAbilityDurationMultiplierChange,
         &Technologies::characterAbilityDurationMultiplier},
        {&TechnologyValues::characterAbilityStrengthMultiplierChange,
         &Technologies::characterAbilityStrengthMultiplier},
        {&TechnologyValues::weaponXpGainMultiplierChange, &Technologies::weaponXpGainMultiplier},
        {&TechnologyValues::headShotMultiplierChange, &Technologies::headShotMultiplier},
        {&TechnologyValues::viewDistanceMultiplierChange, &Technologies::viewDistanceMultiplier},
        {&TechnologyValues::projectileLifetimeChange, &Technologies::projectileLifetimeChange},
        {&TechnologyValues::armoringFromAbilityMultiplierChange, &Technologies::abilityArmoringMultiplier},
        {&TechnologyValues::iceBlockExplosionRangeMultiplierChange, &Technologies::iceBlockExplosionRangeMultiplier},
        {&TechnologyValues::iceWeaponEffectStrengthMultiplierChange, &Technologies::iceWeaponEffectStrengthMultiplier},
        {&TechnologyValues::ghostAbilityRangeMultiplierChange, &Technologies::ghostAbilityRangeMultiplier},
        {&TechnologyValues::ghostPassiveHealingMultiplierChange, &Technologies::ghostPassiveHealingMultiplier},
        {&TechnologyValues::ghostMeleeRangeMultiplierChange, &Technologies::ghostMeleeRangeMultiplier},
        {&TechnologyValues::turretMaxHealthMultiplierChange, &Technologies::turretMaxHealthMultiplier},
        {&TechnologyValues::turretProjectileDamageMultiplierChange, &Technologies::turretProjectileDamageMultiplier},
        {&TechnologyValues::turretProjectileSpeedMultiplierChange, &Technologies::turretProjectileSpeedMultiplier},
        {&TechnologyValues::dashDamageMultiplierChange, &Technologies::dashDamageMultiplier},
        {&TechnologyValues::dashDurationMultiplierChange, &Technologies::dashDurationMultiplier},
        {&TechnologyValues::teleportDistanceMultiplierChange, &Technologies::teleportDistanceMultiplier},
        {&TechnologyValues::blackHoleEffectStrengthMultiplierChange, &Technologies::blackHoleEffectStrengthMultiplier},
        {&TechnologyValues::activationRangeMultiplierChange, &Technologies::activationRangeMultiplier},
        {&TechnologyValues::fireLizardAbilityDamageMultiplierChange, &Technologies::fireLizardAbilityDamageMultiplier},
        {&TechnologyValues::fireLizardHealMultiplierChange, &Technologies::fireLizardHealMultiplier},
        {&TechnologyValues::fireLizardRangeMultiplierChange, &Technologies::fireLizardRangeMultiplier},
    };
    // These resolve to one minus the change, so a positive change means less damage received, less
    // heat or a shorter wait.
    const std::pair<Change, Resolved> lowered[] = {
        {&TechnologyValues::receivedDamageMultiplierChange, &Technologies::receivedDamageMultiplier},
        {&TechnologyValues::characterAbilityCooldownMultiplierChange,
         &Technologies::characterAbilityCooldownMultiplier},
        {&TechnologyValues::turretReloadTimeMultiplierChange, &Technologies::turretReloadSpeedMultiplier},
        {&TechnologyValues::heatPerShotMultiplierChange, &Technologies::heatPerShotMultiplier},
        {&TechnologyValues::dashEnergyMultiplierChange, &Technologies::dashEnergyMultiplier},
        {&TechnologyValues::fireResistanceMultiplierChange, &Technologies::fireResistanceMultiplier},
        {&TechnologyValues::shockResistanceMultiplierChange, &Technologies::shockResistanceMultiplier},
        {&TechnologyValues::coldResistanceMultiplierChange, &Technologies::coldResistanceMultiplier},
        {&TechnologyValues::reduceSpread, &Technologies::rangedSpread},
    };
    // These pass through as they are. The three damage changes stay apart because they are only
    // added up once the source of the damage is known.
    const std::pair<Change, Resolved> unchanged[] = {
        {&TechnologyValues::damageMultiplierChange, &Technologies::bothDamageMultiplierChange},
        {&TechnologyValues::meleeDamageMultiplierChange, &Technologies::meleeDamageMultiplierChange},
        {&TechnologyValues::rangedDamageMultiplierChange, &Technologies::rangedDamageMultiplierChange},
        {&TechnologyValues::lifeSteal, &Technologies::lifeSteal},
        {&TechnologyValues::healPercentageOfYourHPOnKill, &Technologies::healPercentageOfYourHPOnKill},
        {&TechnologyValues::bouncynessIncrease, &Technologies::bouncynessIncrease},
        {&TechnologyValues::lifeStealGhostMeleeMultiplierChange, &Technologies::lifeStealGhostMeleeMultiplier},
        {&TechnologyValues::ghostHealPercentOfOwnHealthOnAbilityActivate,
         &Technologies::ghostHealPercentOfOwnHealthOnAbilityActivate},
        {&TechnologyValues::reduceCooldownOnKillMultiplierChange, &Technologies::reduceCooldownOnKill},
    };
    // Sets a single change to 0.25 and leaves the others at zero, so a result that took its value
    // from the wrong field would come out as 1 or 0.
    const auto resolve = [](Change change) {
        TechnologyValues values;
        values.*change = Percentage(0.25_fp);
        return Technologies{values};
    };
    for (const auto& [change, resolved] : raised) EXPECT_EQ(resolve(change).*resolved, 1.25_fp);
    for (const auto& [change, resolved] : lowered) EXPECT_EQ(resolve(change).*resolved, 0.75_fp);
    for (const auto& [change, resolved] : unchanged) EXPECT_EQ(resolve(change).*resolved, 0.25_fp);
}

TEST(OverridenTechValues, EachOverrideTakesThePlaceOfItsChange) {
    // An override states the final multiplier, whereas a change is relative to 1. The two sets
    // overlap in three fields to show that the left one wins there.
    OverridenTechValues own;
    own.moveSpeedMultiplier = some(Percentage(1.25_fp));
    own.effectStrengthMultiplier = some(Percentage(0.5_fp));
    own.receivedDamageMultiplier = some(Percentage(0.6_fp));
    OverridenTechValues fallback;
    fallback.projectileSpeedMultiplier = some(Percentage(2));
    fallback.damageMultiplier = some(Percentage(1.5_fp));
    fallback.meleeDamageMultiplier = some(Percentage(1.25_fp));
    fallback.effectStrengthMultiplier = some(Percentage(3));
    fallback.moveSpeedMultiplier = some(Percentage(3));
    fallback.receivedDamageMultiplier = some(Percentage(3));

    TechnologyValues values;
    // The large changes of 7 would dominate every result if an override were added to them instead
    // of replacing them.
    values.moveSpeedMultiplierChange = values.effectStrengthMultiplierChange = Percentage(7);
    values.damageMultiplierChange = values.receivedDamageMultiplierChange = Percentage(7);
    (own | fallback).overrideTechs(values);
    const Technologies techs{values};
    EXPECT_EQ(techs.moveSpeedMultiplier, 1.25_fp);
    EXPECT_EQ(techs.effectStrengthMultiplier, 0.5_fp);
    // This multiplier is lowered by its change, so the override of 0.6 has to be turned into a
    // change of 0.4 to come out as 0.6 again.
    EXPECT_EQ(techs.receivedDamageMultiplier, 0.6_fp);
    EXPECT_EQ(techs.projectileSpeedMultiplier, 2);
    EXPECT_EQ(techs.damageMultiplier(DamageSourceRefCharacterType::Other), 1.5_fp);
    // The overrides 1.5 and 1.25 stand for changes of 0.5 and 0.25, which add up to 1.75 as
    // ordinary changes do.
    EXPECT_EQ(techs.damageMultiplier(DamageSourceRefCharacterType::Melee), 1.75_fp);
}

// Gives bots two difficulty lists: the game's default has plain and then easy, while the map gives
// team B a list with plain alone. Only easy carries overrides, so a received damage multiplier of
// 2 shows that a bot was given easy and 1 that it was not.
class TechnologiesCacheTest : public testing::Test {
protected:
    TechnologiesCacheTest() {
        assets.addYaml(R"(
            gun: {type: RangedWeaponData}
            easy: {type: BotData, Settings: {configuration: {overridenValues: {damageMultiplier: 0.5, receivedDamageMultiplier: 2}}}}
            plain: {type: BotData}
            both: {type: BotDifficultyData, Settings: [plain, easy]}
            onlyPlain: {type: BotDifficultyData, Settings: [plain]}
            config: {type: GameConfig, Settings: {defaultBotData: both}}
            map: {type: MapExtraData, Settings: {kestrumConfigureable: {gameConfig: config, botLinkTeamB: onlyPlain}}}
        )");
        assets.install();
        gun = &assets.get<RangedWeaponData>("gun");
    }

    // Callers pass a temporary match and query the cache after it is gone, so the cache has to
    // take what it needs while it is being built.
    TechnologiesCache cacheOf(const IServerGameData& match) { return {match, assets.get<MapExtraData>("map")}; }

    AssetCatalog assets;
    AssetRefRangedWeaponData gun;
};

TEST_F(TechnologiesCacheTest, AWeaponAddsItsValuesAndTheCharactersSwitchesWin) {
    ServerPlayerData user;
    user.characterTechnology.extraMaxAmmo = 1;
    user.characterTechnology.rangedWeaponImpact = ThreeAType::C;
    // The weapon sets both switches to B and the character only one, to C, so one result can show
    // the weapon's value and the other the character's.
    user.weaponTechnologies.add(
        gun, {.extraMaxAmmo = 2, .rangedWeaponProjectile = ThreeAType::B, .rangedWeaponImpact = ThreeAType::B});
    const TechnologiesCache cache =
        cacheOf(NonTeamBased(NonTeamGameMode::Deathmatch, side({}, {}).withUser(id(1), user)));

    // Starts after the cache is built, so that only the lookup is counted; it has to return a
    // stored result without allocating.
    const support::AllocationCounter allocations;
    const Technologies& armed = cache.get(id(1), gun);
    EXPECT_EQ(allocations.count(), 0u);
    // Numbers add up, 1 from the character and 2 from the weapon. Without a weapon, as below, the
    // character's 1 stands alone.
    EXPECT_EQ(armed.extraMaxAmmo, 3);
    EXPECT_EQ(armed.rangedWeaponProjectile, ThreeAType::B);
    EXPECT_EQ(armed.rangedWeaponImpact, ThreeAType::C);
    EXPECT_EQ(cache.get(id(1)).extraMaxAmmo, 1);
    EXPECT_THROW(cache.get(id(2)), Exception);
}

TEST_F(TechnologiesCacheTest, ABotsOwnOverridesGoBeforeThoseOfItsSideAndDifficulty) {
    ServerBotData bot;
    // Difficulty 9 lies beyond both lists, and the last entry is used: easy for team A and plain
    // for team B.
    bot.botDifficulty = BotDifficulty(9);
    bot.overridenTechValues.damageMultiplier = some(Percentage(1.5_fp));
    // Left to itself this change would give 1 + 3 = 4, so 1.5 below shows that the bot's override
    // beats it as well as the 0.5 of easy.
    bot.weaponTechnologies.add(gun, {.damageMultiplierChange = Percentage(3)});
    ServerPlayerData user;
    // The user has the same difficulty on the same side as the first bot, yet gets no overrides,
    // because these are for bots only.
    user.botDifficulty = bot.botDifficulty;
    const TechnologiesCache cache =
        cacheOf(TeamBased(TeamGameMode::Conquest, side({}, {}).withBot(id(1), bot).withUser(id(3), user),
                          side({}, {}).withBot(id(2), bot)));

    EXPECT_EQ(cache.get(id(1), gun).damageMultiplier(DamageSourceRefCharacterType::Other), 1.5_fp);
    EXPECT_EQ(cache.get(id(1)).receivedDamageMultiplier, 2);
    EXPECT_EQ(cache.get(id(2)).receivedDamageMultiplier, 1);
    EXPECT_EQ(cache.get(id(3)).receivedDamageMultiplier, 1);
}

TEST_F(TechnologiesCacheTest, ABotWithoutTeamsTakesTheOverridesOfTeamA) {
    ServerBotData bot;
    bot.botDifficulty = BotDifficulty(1);
    const TechnologiesCache cache =
        cacheOf(NonTeamBased(NonTeamGameMode::Deathmatch, side({}, {}).withBot(id(1), bot)));
    // Index 1 of the default list is easy. Under team B's list the answer would be 1.
    EXPECT_EQ(cache.get(id(1)).receivedDamageMultiplier, 2);
}

TEST_F(TechnologiesCacheTest, ANewDescriptionReplacesTheParticipants) {
    TechnologiesCache cache = cacheOf(NonTeamBased(NonTeamGameMode::Deathmatch, side({1}, {2})));
    // Recalculating starts from nothing: the earlier user and bot are gone afterwards and asking
    // for them throws, as it does for an id that was never known.
    cache.recalculate(NonTeamBased(NonTeamGameMode::Deathmatch, side({3}, {})), assets.get<MapExtraData>("map"));
    EXPECT_EQ(cache.get(id(3)).receivedDamageMultiplier, 1);
    EXPECT_THROW(cache.get(id(1)), Exception);
    EXPECT_THROW(cache.get(id(2)), Exception);
}

TEST_F(TechnologiesCacheTest, RefusesTwoParticipantsWithOneId) {
    // Results are stored by id across both teams, so the second user 1 cannot be added and
    // building the cache fails.
    EXPECT_THROW(cacheOf(TeamBased(TeamGameMode::Conquest, side({1}, {}), side({1}, {}))), ArgumentException);
}

} // namespace
} // namespace detrix
