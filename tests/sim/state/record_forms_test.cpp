/*
 * Pins how state records are written to a BitStream, hashed, compared and turned into text, down
 * to the order and width of their fields. expectStream and bitCount both go through writeRecord:
 * one reads the bits back field by field, the other gives just the total. The tests of
 * BitStreamExts::Serialize run one lambda over a writer and then over a reader, so both directions
 * make the same calls in the same order. Input has a short form as well, which needs
 * setInputMode(true) on the writer and the reader alike.
 */
#include <cstring>

#include <gmock/gmock.h>

#include "sim/state/entities/entity_slots.h"
#include "sim/state/events/event_types.h"
#include "sim/state/fields/field_hash.h"
#include "sim/state/fields/field_stream.h"
#include "sim/state/globals.h"
#include "sim/state/helpers/bit_stream_exts.h"
#include "support/log_capture.h"

namespace detrix {
namespace {

// One expected field: its raw bits as an unsigned number, and how many bits it takes in the
// stream.
struct Bits {
    uint64_t value;
    int count;
};

// Writes the record, then reads it back in the widths given by the list. A wrong width shifts what
// follows, so the first failure is the one to look at.
template <class Record>
void expectStream(const Record& record, std::initializer_list<Bits> expected) {
    BitStream out = BitStream::writer();
    writeRecord(out, record);
    BitStream in = BitStream::reader(out.written());
    // The message is built after the read, so the position it prints is the end of the failing
    // field.
    for (const Bits& bits : expected) EXPECT_EQ(in.readBits(bits.count), bits.value) << "before bit " << in.position();
    // Without this check, extra bits at the end of the record would go unnoticed.
    EXPECT_EQ(in.position(), out.position());
}

// Gives the size of a default record; options are unset there and count just for their flag.
template <class Record>
size_t bitCount() {
    BitStream out = BitStream::writer();
    writeRecord(out, Record());
    return out.position();
}

TEST(RecordStream, PlainFieldsComeBeforeNestedOnes) {
    const auto weapon = AssetRefRangedWeaponData::fromId(7);
    // FP keeps 16 fraction bits, so an xp of 2 is written as 2 << 16. It comes before the weapon,
    // which is a nested record.
    expectStream(WeaponXP{.weapon = weapon, .xp = 2}, {{2 << 16, 64}, {7, 32}});
    // After the presence bit come the plain fields, frame 5 and damage type 4, and then the nested
    // character and weapon, although the character is set before the type.
    expectStream(LastDamagedByOption(
                     {.damageFrame = 5, .character = {1, 2}, .weaponHeld = weapon, .damageType = DamageType::Fire}),
                 {{1, 1}, {5, 32}, {4, 32}, {1, 32}, {2, 32}, {7, 32}});
    expectStream(NullableTeam(Team::B), {{1, 1}, {1, 8}});
    // An unset option is a single zero bit, with nothing after it.
    expectStream(NullableInt(), {{0, 1}});

    // Each field its own value, so that two fields in each other's place show.
    const auto fp = [](int value) { return Bits{uint64_t(FP(value).raw), 64}; };
    TurretState turret(3, true);
    turret.lockedTo = TurretLock::mob({5, 6});
    // The mob reference 5, 6 is set once but comes out three times.
    expectStream(turret, {fp(3), {1, 1}, {0, 1}, {3, 32}, {5, 32}, {6, 32}, {5, 32}, {6, 32}, {5, 32}, {6, 32}});
    MobFields mob;
    mob.touchingGround = true;
    mob.spawnedAt = 2;
    mob.stunnedUntil = 3;
    mob.lastTriggerActionId = 4;
    mob.jumpStartedAt = 5;
    mob.lastPositionRecordedAt = 6;
    mob.lastPosition = {7, 8};
    mob.moveTarget = {9, 10};
    mob.level = 11;
    mob.mobsToSpawn = 12;
    mob.spawnNextMobTimer = 13;
    mob.isFacingRight = true;
    mob.data = AssetRefMobData::fromId(14);
    // The flyer's view reads the same bytes: path 18 of node 0, dashing.
    mob.typeState.walker() = {.nextJump = 18, .state = WalkerState::Charging, .nextStateSwitch = 19};
    mob.speedMultiplier = 15;
    mob.aim = 16;
    mob.attackingStateEndsAt = 17;
    mob.attackingState = MobShootingState::During;
    // The type state ends the list twice. The walker's view gives 18, 2 and 19 as 32-bit numbers;
    // the flyer's view of the same bytes splits 18 into the 16-bit halves 18 and 0, low half
    // first, then repeats 2 and 19 and adds a clear flag.
    expectStream(mob, {{1, 1},   {2, 32},  {3, 32},  {4, 32},  {5, 32},  {6, 32}, fp(7),   fp(8),    fp(9),
                       fp(10),   {11, 8},  {12, 16}, {13, 16}, {1, 1},   fp(15),  fp(16),  {17, 32}, {2, 32},
                       {14, 32}, {18, 32}, {2, 32},  {19, 32}, {18, 16}, {0, 16}, {2, 32}, {19, 32}, {0, 1}});
    const ProjectileFields shot{.percentageTravelled = 1,
                                .range = 2,
                                .velocity = {3, 4},
                                .chainData = {.chainsBounced = 8, .lastChainHitEntityRef = {9, 10, EntityTypes::Mob}},
                                .frameSpawned = 5,
                                .id = 6,
                                .timesBounced = 7};
    // The chain data is nested and so comes last, after the id and the bounce count. Its reference
    // ends with 9, the number of EntityTypes::Mob, not with a repeated index.
    expectStream(shot, {fp(1), fp(2), fp(3), fp(4), {5, 32}, {6, 32}, {7, 8}, {8, 32}, {9, 32}, {10, 32}, {9, 32}});
    const MovingPlatformFields platform{.unitPosition = 1,
                                        .frozenUntilFrame = 5,
                                        .idx = 6,
                                        .state = MovingPlatformState::MovingBackwards,
                                        .triggeredToStart = true};
    // The state, 2 for MovingBackwards, and the two flags come before the frame and the 16-bit
    // index.
    expectStream(platform, {fp(1), {2, 32}, {1, 1}, {0, 1}, {5, 32}, {6, 16}});
}

TEST(RecordStream, AUnionWritesEveryView) {
    // After the kind, 1, the spawner's view gives 5, and the entity's view reads the same bytes as
    // index 5, version 0 and type 0.
    expectStream(ItemSourceReference::itemSpawner(5), {{1, 32}, {5, 32}, {5, 32}, {0, 32}, {0, 32}});
    // The leading bit says that the target is an entity. The place's view comes first: index 3 and
    // version 0 together read as a raw x of 3, and type 9 as a raw y of 9. The entity's own three
    // numbers follow.
    expectStream(BotMovementTarget(EntityRef{3, 0, EntityTypes::Mob}),
                 {{1, 1}, {3, 64}, {9, 64}, {3, 32}, {0, 32}, {9, 32}});
}

TEST(RecordUnion, APlaceAndAnEntityNeverCompareEqualThoughTheirBytesMatch) {
    const EntityRef mob{3, 0, EntityTypes::Mob};
    const BotMovementTarget entity(mob);
    const BotMovementTarget place(FPVector2(FP::fromRaw(3), FP::fromRaw(9)));
    // The comparison below proves something only if the bytes really are the same, so the test
    // stops here when they are not.
    ASSERT_EQ(std::memcmp(&entity.union_, &place.union_, sizeof place.union_), 0);
    EXPECT_FALSE(entity == place);
    EXPECT_TRUE(entity == BotMovementTarget(mob));
}

TEST(RecordUnion, AMapColliderPlatformAndAnEntityPlatformNeverCompareEqual) {
    const OneWayPlatformIds collider = OneWayPlatformIds::staticCollider(5);
    const OneWayPlatformIds entity = OneWayPlatformIds::dynamicEntity({5, 0, EntityTypes::MovingPlatform});
    EXPECT_TRUE(collider == OneWayPlatformIds::staticCollider(5));
    EXPECT_FALSE(collider == OneWayPlatformIds::staticCollider(6));
    // Both hold the number 5, so only the kind tells them apart; both directions are asked to show
    // that the order of operands does not matter.
    EXPECT_FALSE(collider == entity);
    EXPECT_FALSE(entity == collider);
    EXPECT_TRUE(entity == OneWayPlatformIds::dynamicEntity({5, 0, EntityTypes::MovingPlatform}));
}

TEST(ConquestOutpostRecord, ProgressLeansTowardsTheTeamCapturingItAndReadsTheSameForBoth) {
    // Negative progress belongs to team A and positive to team B. At 0 neither is capturing, and
    // the normalized value is the distance from 0.
    const std::tuple<FP, bool, bool, FP> cases[] = {
        {-0.5_fp, true, false, 0.5_fp}, {0, false, false, 0}, {0.5_fp, false, true, 0.5_fp}, {-1, true, false, 1}};
    for (const auto& [progress, byA, byB, normalized] : cases) {
        SCOPED_TRACE(progress.asDouble());
        const ConquestOutpostState outpost{.progress = progress};
        EXPECT_EQ(outpost.progressByTeam(Team::A), byA);
        EXPECT_EQ(outpost.progressByTeam(Team::B), byB);
        EXPECT_EQ(outpost.normalizedProgress(), normalized);
    }
}

// Spells each width as a sum of its fields, so a changed total points to the part that moved.
// MovingPlatformFields, for one, is position, state, two flags, frame and index: 64 + 32 + 2 + 32
// + 16 = 146 bits.
TEST(RecordStream, Widths) {
    EXPECT_EQ(bitCount<Input>(), 688);
    EXPECT_EQ(bitCount<BitSet8>(), 32);
    EXPECT_EQ(bitCount<PartialChecksum>(), 32 + 64);
    EXPECT_EQ(bitCount<PlayerStats>(), 4 * 16 + 64 + 27 * 96);
    EXPECT_EQ(bitCount<Health>(), 32 + 16 + 3 * 64 + 1);
    EXPECT_EQ(bitCount<MovingPlatformFields>(), 64 + 32 + 2 + 32 + 16);
    EXPECT_EQ(bitCount<CharacterType>(), 1 + 128 + 32 + 688);
    // The width of one outpost, 114 bits, which the game mode's state holds once and then five
    // times more.
    constexpr size_t outpost = 16 + 64 + 32 + 2;
    EXPECT_EQ(bitCount<GameModeState>(), 64 + 240 + 80 + 10 * 80 + 114 + outpost + 112 + 5 * outpost);
}

TEST(RecordHash, SeedTimes31PlusEachField) {
    // Zero fields still multiply the seed: 37 * 31 * 31 = 35557 for an item with index 0 and
    // version 0.
    EXPECT_EQ(GetHashCode(EntityRefItem()), 35557);
    // The mob's seed is 71: 71 * 31 * 31 = 68231, then index 1 times 31, plus version 2.
    EXPECT_EQ(GetHashCode(EntityRefMob(1, 2)), 68231 + 31 + 2);
    EXPECT_EQ(GetHashCode(EntityRef::None), 17 * 31 * 31 * 31);
    EXPECT_EQ(GetHashCode(EventTutorialStepStarted{3}), 131 * 31 + 3);
    // Options do not follow the seed rule: the set flag, 1, is combined with the value's hash by
    // exclusive or, giving 7.
    EXPECT_EQ(GetHashCode(NullableInt(6)), 1 ^ 6);
    // The negative heat enters as its low 16 bits, 65535, not as -1.
    EXPECT_EQ(GetHashCode(WeaponHeat{-1}), 337 * 31 + 0xFFFF);
    // The union hashes both views in turn: the collider's number 5, then the same bytes as an
    // entity with index 5. The outer record adds its own seed, 397, and a zero field before it.
    const int32_t either = (389 * 31 + 5) * 31 + GetHashCode(EntityRef{5});
    EXPECT_EQ(GetHashCode(OneWayPlatformIds::staticCollider(5)), 397 * 31 * 31 + either);
}

// The result alone tells whether the value counts: an unset option returns false but still
// overwrites the caller's variable, so whatever was there before is lost.
TEST(RecordOptions, AnUnsetOptionStillWritesOutItsStoredValue) {
    // Starts with values unlike the default, so that a variable left alone would fail the next
    // check.
    WaitState out(WeaponType::Ranged, WaitType::AfterAttacks, 10, 20);
    EXPECT_FALSE(WaitStateOption().valueOut(out));
    EXPECT_EQ(out, WaitState());
    const WaitState held(WeaponType::Melee, WaitType::BetweenAttacks, 3, 4);
    EXPECT_TRUE(WaitStateOption(held).valueOut(out));
    EXPECT_EQ(out, held);
}

TEST(RecordText, Forms) {
    // The forms are exact, down to the comma and space before the closing bracket of WaitState.
    const std::pair<std::string, const char*> cases[] = {
        {toText(EntityRef{4, 9, EntityTypes::Mob}), "[EntityRef Type:Mob Index:4]"},
        {toText(WaitState(WeaponType::Ranged, WaitType::WeaponSwitch, 10, 20)),
         "WaitState[weaponType: Ranged, type: WeaponSwitch, startedAt: 10, endsAt: 20, ]"},
        {toText(NullableTeam(Team::B)), "Some(Team: B)"},
        {toText(LastDamagedByOption()), "None(LastDamagedBy)"},
        {toText(OneWayPlatformIds::None()), "OneWayPlatformIds(static=none)"},
        {toText(ShooterRef(EntityRefTurret(3, 2))), "ShooterRef[[EntityRef Type:Turret Index:3]]"},
        {toText(DamageSourceWithType::environment()),
         "DamageSourceWithType[Environment, DamageSourceRef[Environment]]"},
        {toText(PartialChecksum(ChecksumStep::MovementSystem, 42)), "step: MovementSystem, checksum: 42"},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);

    const QGuid id(0, 4);
    CharacterType player = CharacterType::user(id);
    // A user with an assigned player shows the slot behind the id, while a bot shows its id alone.
    player.assignPlayer(2);
    EXPECT_EQ(toText(CharacterType::bot(id)), "CharacterType[bot=" + id.ToString() + "]");
    EXPECT_EQ(toText(player), "CharacterType[id=" + id.ToString() + ", CharacterTypePlayer[2]]");
}

TEST(BitSets, BitsOutsideTheWordsThrow) {
    BitSet64 set;
    set.Set(31);
    set.Toggle(32);
    // Bit 31 is the top bit of the first word and bit 32 the lowest of the second.
    EXPECT_THAT(set.bits.elements, testing::ElementsAre(1u << 31, 1u));
    EXPECT_THROW(set.Set(64), IndexOutOfRangeException);
    // In C++ -1 / 32 is 0, so a check of the word's index alone would let this one through.
    EXPECT_THROW(set.IsSet(-1), IndexOutOfRangeException);
    EXPECT_THROW(BitSet32().Clear(32), IndexOutOfRangeException);
}

// Sets each bit alone in a fresh set and also gathers them all in one. A failed ASSERT leaves just
// this function, so the caller goes on to the next size.
template <class Set>
void expectEachBitInItsOwnPlace() {
    SCOPED_TRACE(Set::BitsSize);
    Set all;
    for (int32_t bit = 0; bit < Set::BitsSize; ++bit) {
        Set lone;
        lone.Set(bit);
        all.Set(bit);
        for (int32_t word = 0; word < lone.bits.size(); ++word) {
            // Bit 70, for example, must be 1 << 6 in word 2 and leave every other word at zero.
            ASSERT_EQ(lone.bits[word], word == bit / 32 ? 1u << (bit % 32) : 0u) << "bit " << bit;
        }
        ASSERT_TRUE(lone.IsSet(bit));
    }
    // Each bit is set by now, so a word that the clearing skipped would show.
    all.ClearAll();
    EXPECT_EQ(all, Set());
    // The stream carries whole words, so BitSet8 still takes 32 bits.
    EXPECT_EQ(bitCount<Set>(), size_t(32 * all.bits.size()));
}

TEST(BitSets, EachBitHasItsOwnPlaceAndClearAllEmptiesEveryWord) {
    expectEachBitInItsOwnPlace<BitSet8>();
    expectEachBitInItsOwnPlace<BitSet32>();
    expectEachBitInItsOwnPlace<BitSet64>();
    expectEachBitInItsOwnPlace<BitSet256>();
    expectEachBitInItsOwnPlace<BitSet512>();
    expectEachBitInItsOwnPlace<BitSet1024>();
    expectEachBitInItsOwnPlace<BitSet2048>();
    expectEachBitInItsOwnPlace<BitSet4096>();
}

TEST(InputRecord, TravelsIn23Bits) {
    const Button held = Button::stillHeld();
    const Input input(Input::packPlayData(MovementType::Right, TargetingDirection::Left), 1, held, {}, held, {}, {}, {},
                      held);
    BitStream out = BitStream::writer();
    out.setInputMode(true);
    Input::Write(out, input);
    EXPECT_EQ(out.position(), 23);
    // The play data is 11: Right, 3, in the low three bits and Left, 1, in the two above, so 3 +
    // 8. An aim of 1 becomes 255. The last seven bits are the buttons from jump up to ability:
    // jump, ranged and ability are held.
    EXPECT_EQ(out.toBytes(), (Bytes{11, 255, 0b1000101}));

    BitStream in = BitStream::reader(out.written());
    in.setInputMode(true);
    const Input read = Input::Read(in);
    EXPECT_EQ(read.movementType(), MovementType::Right);
    EXPECT_EQ(read.targetingDirection(), TargetingDirection::Left);
    EXPECT_TRUE(read.IsDown(InputButtons::ability));
    EXPECT_FALSE(read.IsDown(InputButtons::melee));
    // Both buttons are down, yet the answer is false: IsDown takes one name at a time, and a
    // combination matches none.
    EXPECT_FALSE(read.IsDown(InputButtons::jump | InputButtons::ranged));

    // Two bytes hold 16 of the 23 bits, so the buttons are missing.
    BitStream cut = BitStream::reader(out.written().first(2));
    cut.setInputMode(true);
    EXPECT_THROW(Input::Read(cut), FormatException);
}

TEST(InputRecord, EachButtonIsAskedByItsOwnName) {
    // Must stay in the order of the button parameters of Input's constructor, since the position
    // of a held button is compared with that of the name.
    const InputButtons names[] = {InputButtons::jump,         InputButtons::melee, InputButtons::ranged,
                                  InputButtons::pickUpWeapon, InputButtons::down,  InputButtons::up,
                                  InputButtons::ability};
    for (size_t held = 0; held < std::size(names); ++held) {
        Button buttons[std::size(names)] = {};
        buttons[held] = Button::fromHeld(true);
        Input next(0, 0, buttons[0], buttons[1], buttons[2], buttons[3], buttons[4], buttons[5], buttons[6]);
        Input stored;
        // WasPressed is asked of the stored input, which has gone from nothing held to the new
        // buttons in this call; the incoming input is asked only what is down.
        stored.advance(4, next);
        for (size_t asked = 0; asked < std::size(names); ++asked) {
            EXPECT_EQ(next.IsDown(names[asked]), held == asked) << held << " held, " << asked << " asked";
            EXPECT_EQ(stored.WasPressed(names[asked]), held == asked) << held << " held, " << asked << " asked";
        }
    }
}

TEST(InputRecord, AimAndUnknownBits) {
    // Zero sits at 128 with 127 steps to either side. Aims beyond ±1 are clamped before packing,
    // so 5 also gives 255.
    for (const auto& [aim, byte] : {std::pair(-1, 1), std::pair(0, 128), std::pair(1, 255)}) {
        EXPECT_EQ(Input::packAim(aim), byte);
        EXPECT_EQ(Input::packAim(aim * 5), byte);
        EXPECT_EQ(Input::unpackAim(static_cast<uint8_t>(byte)), aim);
    }
    // (0 - 128) / 127 is slightly below -1.
    EXPECT_LT(Input::unpackAim(0), -1) << "a byte that no pack gives is not clamped";

    const support::LogCapture log;
    Input input;
    // The low three bits are 5 and the next two are 3; neither names a known value.
    input.packedData = 0b11101;
    EXPECT_EQ(input.movementType(), MovementType::Still);
    input.setMovementType(MovementType::Left);
    // The setter packs both parts anew: the unknown direction is read, logged and replaced by its
    // default, so only Left, 1, remains.
    EXPECT_EQ(input.packedData, 1);
    EXPECT_THAT(log.errors(), testing::ElementsAre("Unknown movement bits: 5, returning still.",
                                                   "Unknown targeting direction bits: 3, returning default."));
}

TEST(BitStreamHelpers, APresentNumberAndMappedElementsComeBackAsTheyWere) {
    Option<uint16_t> number = some(uint16_t{0x1234});
    std::vector<Team> teams{Team::B, Team::A};
    const auto serializeAll = [&](BitStream& stream) {
        BitStreamExts::Serialize(stream, number);
        BitStreamExts::Serialize(
            stream, teams, [](Team team) { return toText(team); },
            [](const std::string& text) { return parseEnum<Team>(text).get(); });
    };
    BitStream out = BitStream::writer();
    serializeAll(out);
    // A flag and 16 bits for the number, a 32-bit count, and for each one-letter text a flag, a
    // 16-bit length and 8 bits.
    EXPECT_EQ(out.position(), 1 + 16 + 32 + 2 * 25);

    // The same variables now take what is read, so they first get other values; leftovers would
    // fail the checks.
    number = None;
    teams = {Team::A};
    BitStream in = BitStream::reader(out.written());
    serializeAll(in);
    EXPECT_EQ(number, some(uint16_t{0x1234}));
    EXPECT_THAT(teams, testing::ElementsAre(Team::B, Team::A)) << "the read elements replace the old";
}

TEST(BitStreamHelpers, OptionsAndTextsComeBackAndHugeCountsAreRefused) {
    Option<Duration> duration = some(Duration(10));
    Option<uint16_t> number;
    std::vector<std::string> texts{"", "a"};
    const auto serializeAll = [&](BitStream& stream) {
        BitStreamExts::Serialize(stream, duration);
        BitStreamExts::Serialize(stream, number);
        BitStreamExts::Serialize(stream, texts);
    };
    BitStream out = BitStream::writer();
    serializeAll(out);
    // The duration takes a flag and 32 bits, the unset number one bit, the count 32, the empty
    // text 17 and "a" 25.
    EXPECT_EQ(out.position(), 33 + 1 + 32 + 17 + 25) << "the empty text is present";

    duration = None;
    // Set before reading, to show that an absent option clears the old value.
    number = some(uint16_t{1});
    texts.clear();
    BitStream in = BitStream::reader(out.written());
    serializeAll(in);
    EXPECT_EQ(duration, some(Duration(10)));
    EXPECT_TRUE(number.isNone());
    EXPECT_THAT(texts, testing::ElementsAre("", "a"));

    // The first 32 bits are the count, all ones, with a single byte behind them. The read has to
    // end in an exception rather than try to make room for so many texts.
    const Bytes huge(5, 0xFF);
    BitStream hostile = BitStream::reader(huge);
    EXPECT_THROW(BitStreamExts::Serialize(hostile, texts), FormatException);
}

} // namespace
} // namespace detrix
