/*
 * Tests that a Frame's whole state survives copying and snapshots, that spoiled snapshots are
 * refused without touching the target, and that the written form stays as it is. startSmallMatch
 * makes a valid frame, and Scrambler fills it with random values while keeping the rules that
 * Deserialize checks. Serialize, Deserialize and CalculateChecksum are then compared, partly block
 * by block for players, globals and entities. Frames in a test share one context, so a change to
 * its checksum setting applies to all of them at once.
 */
#include <random>

#include "platform/lockstep/stream/blocks.h"
#include "platform/lockstep/stream/crc64.h"
#include "sim/data/match/runtime_player.h"
#include "sim/state/fields/field_stream.h"
#include "sim/state/signals/physics_system_base.h"
#include "sim/state/state_test.h"

namespace detrix {
namespace {

/// Fills zeroed records with any values that the rules could store in them.
class Scrambler {
public:
    // Equal seeds fill equal records with equal values; the pinned checksum below depends on that.
    explicit Scrambler(uint32_t seed) : random_(seed) {}

    // Picks by type how to fill a value and descends into arrays and records. The order of the
    // branches matters: bool has to come before the integers, which include it. Padding matches no
    // branch and keeps its zeros.
    template <class Value>
    void fill(Value& value) {
        if constexpr (std::same_as<Value, bool>) {
            value = random_() % 2;
        } else if constexpr (std::is_integral_v<Value> || std::is_enum_v<Value>) {
            value = static_cast<Value>(random_());
        } else if constexpr (std::same_as<Value, FP>) {
            fill(value.raw);
        } else if constexpr (std::same_as<Value, FPVector2>) {
            fill(value.x);
            fill(value.y);
        } else if constexpr (ArrayField<Value>) {
            for (auto& element : value) fill(element);
        } else if constexpr (isFlatOption<Value>) {
            // An absent option's value stays zero, because the stream writes just the flag for it
            // and any other value would be lost on the way.
            value.visitStorage([&](uint8_t& isSome, auto& held) {
                isSome = random_() % 2;
                if (isSome) fill(held);
            });
        } else if constexpr (std::same_as<Value, GameModeState>) {
            // The mode picks the view.
        } else if constexpr (OverlayField<Value>) {
            fillOneView(value);
        } else if constexpr (!PaddingField<Value>) {
            // The comma fold visits the fields from left to right, so their order decides which
            // random number each one gets.
            FieldsOf<Value>::visit(value, [&](auto&... fields) { (fill(fields), ...); });
        }
    }

    // Fills every slot and the globals, then puts back what a snapshot must have right to be
    // accepted. The entity's version stays random; its index and type must match the slot.
    void fill(Frame& f, GameMode mode) {
        f.Entities().forEachSlot([&](auto& slot) {
            const EntityRef identity = slot.ref;
            fill(slot);
            slot.ref.index = identity.index;
            slot.ref.type = identity.type;
        });
        Globals& globals = f.Global();
        // The map is kept because Deserialize refuses an id that is not a map's.
        const AssetRef<Map> map = globals.map;
        fill(globals);
        globals.map = map;
        // Random counts would almost surely be out of range. 100 is accepted, whereas 101 and -1
        // are refused in a test below.
        globals.oneWayContactsCount = globals.DOTContactsCount = globals.entityConnectionsCount = 100;

        // The general fill leaves this record out, so just the view of the running mode gets
        // values. Data under another mode's view makes a snapshot invalid.
        GameModeState& state = globals.gameModeState;
        if (mode == GameMode::BombingRun) fill(state.bombingRun());
        if (mode == GameMode::Payload) fill(state.payload());
        if (mode == GameMode::Defender) fill(state.defender());
        if (mode == GameMode::Tutorial) fill(state.tutorial());
        if (mode == GameMode::Harvest) fill(state.harvest());
        if (mode == GameMode::Conquest) fill(state.conquest());
    }

private:
    // Fills a single view, since the views share their bytes. The count runs down to 0 at the
    // chosen view and then wraps to the largest size_t, so no later view matches. With three views
    // and a choice of 1, the second is filled.
    template <class... Views>
    void fillOneView(Overlay<Views...>& overlay) {
        size_t chosen = random_() % sizeof...(Views);
        ((chosen-- == 0 ? fill(overlay.template as<Views>()) : void()), ...);
    }

    // One generator serves all nested fills, so a new field changes the values of everything
    // filled after it.
    std::mt19937_64 random_;
};

class Snapshot : public StateTest {
protected:
    /// A few entities that touch each other, and one player's join data.
    Frame& startSmallMatch(GameMode mode = GameMode::Tutorial) {
        Frame& f = start(mode);
        spawn(1).dynamicBody.initDynamic(DynamicShape::createBox({1, 1}), 1);
        f.CreateItem()->dynamicBody.initDynamic(DynamicShape::createCircle(1), 1);
        // Gives player 1 the record of user 1 with actor number 5. UpdatePlayerData has to come
        // after it, as it takes the join data of the current tick into the frame.
        beginTick(1, true, {{1, joinData(1, 5)}});
        f.UpdatePlayerData();
        return f;
    }

    // Checks that the snapshot throws and that the target, which holds a mob so that it is not
    // empty, writes the same bytes afterwards.
    void expectRefused(const Bytes& snapshot) {
        Frame target(context);
        target.CreateMob();
        const Bytes before = target.Serialize();
        EXPECT_THROW(target.Deserialize(snapshot), FormatException);
        EXPECT_TRUE(target.Serialize() == before);
    }

    // Builds a snapshot from separate blocks in the order players, globals, entities, so a test
    // can spoil one of them and keep the others whole.
    static Bytes join(const Bytes& players, const Bytes& globals, const Bytes& entities) {
        Bytes snapshot;
        for (const Bytes* block : {&players, &globals, &entities}) appendBlock(snapshot, *block);
        return snapshot;
    }
};

TEST_F(Snapshot, AnyStateOfAnyModeSurvivesCopyAndSnapshotWithBothChecksums) {
    for (const EnumEntry& entry : enumEntries<GameMode>()) {
        SCOPED_TRACE(entry.name);
        const auto mode = static_cast<GameMode>(entry.value);
        Frame& original = startSmallMatch(mode);
        Scrambler(static_cast<uint32_t>(entry.value)).fill(original, mode);

        Frame copied(context), restored(context);
        copied.CopyFrom(original);
        // Gives the target unrelated values first, so that anything Deserialize fails to overwrite
        // shows in the checksum.
        Scrambler(99).fill(restored, GameMode::Defender);
        restored.Deserialize(original.Serialize());
        for (const bool crossPlatform : {false, true}) {
            context->sessionConfig.crossPlatformChecksum = crossPlatform;
            EXPECT_EQ(copied.CalculateChecksum(), original.CalculateChecksum());
            EXPECT_EQ(restored.CalculateChecksum(), original.CalculateChecksum());
            // An empty frame must differ; otherwise a checksum that ignores the state would pass
            // the two checks above.
            EXPECT_NE(Frame(context).CalculateChecksum(), original.CalculateChecksum());
        }
        EXPECT_EQ(restored.PlayerToActorId(1), some(5));
    }
}

// Peers of other builds and the late joiners' snapshots read this order: first the numbers and the two arrays of
// numbers, then each record.
TEST_F(Snapshot, TheGlobalsAreWrittenInTheirOrder) {
    Frame& f = startSmallMatch(GameMode::Conquest);
    // Random values make two fields in each other's place visible, where zeros would look alike.
    Scrambler(7).fill(f, GameMode::Conquest);
    const Globals& g = f.Global();
    BitStream expected = BitStream::writer();
    // Writes its arguments strictly from left to right, so the lists below are the order of the
    // format. A field added to the written globals needs its place here too.
    const auto write = [&](const auto&... fields) { (writeRecord(expected, fields), ...); };
    write(g.deltaTime, g.shotsFiredByEnvironment, g.activeProjectilesFromMobs, g.delayedEffectState,
          g.entityConnectionsCount, g.firstFrameNumber, g.preGameStarted, g.gameStarted, g.runningGameFrameNumber,
          g.teamAScore, g.teamBScore, g.characterDestroyedFrame, g.matchEnded, g.timescale, g.staticTriggerState,
          g.oneWayContactsCount, g.DOTContactsCount);
    write(g.input, g.physicsSettings, g.rngSession, g.map, g.systems, g.rngItems, g.rngFire, g.spawnPointEnabled,
          g.staticColliderEnabled, g.itemSpawnerState, g.entityConnections, g.runtimePlayerDataValidated,
          g.performanceStabilized, g.gameModeState, g.frameMatchEnded, g.teamAFlagOwner, g.teamBFlagOwner,
          g.systemFirstOnEnabledRan, g.stepChecksums, g.playerStats, g.characterDead, g.rngSpawnPoints, g.rngGameMode,
          g.staticTriggerTriggered, g.playArea, g.emptyInput, g.oneWayContacts, g.DOTContacts, g.lootBoxExists,
          g.lootBoxOpened);
    EXPECT_TRUE(std::ranges::equal(f.SerializeGlobals(), expected.written()));
}

// A change of the wire's form must change this number on purpose: peers of other versions and stored snapshots would
// no longer read it.
TEST_F(Snapshot, AKnownFrameHasAPinnedForm) {
    // The numbers below also depend on startSmallMatch and on the order in which Scrambler draws.
    // A change to either moves them even when the wire's form is the same.
    Frame& f = startSmallMatch(GameMode::Conquest);
    Scrambler(7).fill(f, GameMode::Conquest);
    const Bytes snapshot = f.Serialize();
    EXPECT_EQ(snapshot.size(), 113'927u);
    EXPECT_EQ(crc64(snapshot), 0x309bf938108cfadeu) << std::hex << crc64(snapshot);
    context->sessionConfig.crossPlatformChecksum = true;
    // With the cross-platform setting the checksum is the CRC-64 of the snapshot's bytes, so the
    // two can be compared directly.
    EXPECT_EQ(f.CalculateChecksum(), crc64(snapshot));
}

// A block's writer starts in room for its usual size and grows past it: three players' join data of 4,000 bytes
// each take more than the 10,240 bytes of the players' room, and the snapshot holds them whole.
TEST_F(Snapshot, JoinDataBeyondThePlayersUsualRoomIsWrittenWhole) {
    Frame& f = startSmallMatch(GameMode::Conquest);
    Scrambler(3).fill(f, GameMode::Conquest);
    std::map<int, Bytes> joins;
    for (int player = 0; player < 3; ++player) {
        // The player's record, bytes that its reader leaves, and the actor number last.
        Bytes join = joinData(player + 1, player + 10);
        // The last four bytes are the actor number, so the filler goes in front of them. Its value
        // differs from player to player, which would reveal mixed-up data.
        join.insert(join.end() - 4, 4'000, std::uint8_t(player + 7));
        joins[player] = std::move(join);
    }
    beginTick(2, true, joins);
    f.UpdatePlayerData();
    const Bytes blocks[] = {f.SerializeRuntimePlayers(), f.SerializeGlobals(), f.SerializeEntities()};
    // Makes sure that the block really is larger than 12,000 bytes and so past its usual room;
    // without that the test would show nothing.
    ASSERT_GT(blocks[0].size(), 3 * 4'000u);

    Frame restored(context);
    restored.Deserialize(f.Serialize());
    EXPECT_TRUE(restored.SerializeRuntimePlayers() == blocks[0]);
    EXPECT_TRUE(restored.SerializeGlobals() == blocks[1]);
    EXPECT_TRUE(restored.SerializeEntities() == blocks[2]);
    for (int player = 0; player < 3; ++player) {
        // Slot 1 had actor 5 from the small match and must now have 11, as the second tick's join
        // data takes its place.
        EXPECT_EQ(restored.PlayerToActorId(player), some(player + 10));
        ASSERT_NE(restored.GetUnvalidatedPlayerData(player), nullptr);
        EXPECT_EQ(restored.GetUnvalidatedPlayerData(player)->userId, id(player + 1));
    }
    context->sessionConfig.crossPlatformChecksum = true;
    EXPECT_EQ(restored.CalculateChecksum(), f.CalculateChecksum());
}

// All views are written, also those that are not in use, and a flag takes one bit. A number's byte
// of 6 seen as another view's flag cannot come back from that bit alone, so reading must not let
// the flag overwrite the number.
TEST(GameModeStateStream, ANumberUnderAnotherViewsFlagKeepsItsValue) {
    const auto roundTrip = [](const GameModeState& state) {
        BitStream out = BitStream::writer();
        writeRecord(out, state);
        BitStream in = BitStream::reader(out.written());
        return readRecord<GameModeState>(in);
    };
    // Whether a number's byte falls under a flag with a value other than 0 or 1 depends on the
    // draw, hence the many seeds.
    for (uint32_t seed = 0; seed < 50; ++seed) {
        GameModeState payload, defender, conquest;
        Scrambler scrambler(seed);
        scrambler.fill(payload.payload());
        scrambler.fill(defender.defender());
        scrambler.fill(conquest.conquest());
        for (const GameModeState& state : {payload, defender, conquest}) EXPECT_TRUE(roundTrip(state) == state);
    }
}

TEST_F(Snapshot, ReplacesTheOldJoinData) {
    Frame& f = startSmallMatch();
    const Frame empty(context);
    // Without players the block is just the count, four zero bytes.
    EXPECT_EQ(empty.SerializeRuntimePlayers(), Bytes(4, 0));
    f.Deserialize(empty.Serialize());
    EXPECT_EQ(f.GetUnvalidatedPlayerData(1), nullptr);
}

TEST_F(Snapshot, ACutOneIsRefusedAndChangesNothing) {
    Frame& f = startSmallMatch();
    const Bytes whole = f.Serialize();
    // The cuts fall before the first number, inside it, further in, and one byte before the end.
    for (const size_t size : {size_t{0}, size_t{3}, size_t{20}, size_t{5000}, whole.size() - 1}) {
        expectRefused(Bytes(whole.begin(), whole.begin() + size));
    }
    for (size_t cut = 0; cut < 3; ++cut) {
        // Made anew in each round, so exactly one block is a byte short.
        Bytes blocks[] = {f.SerializeRuntimePlayers(), f.SerializeGlobals(), f.SerializeEntities()};
        blocks[cut].pop_back();
        expectRefused(join(blocks[0], blocks[1], blocks[2]));
    }
}

TEST_F(Snapshot, AnImpossibleOneIsRefusedAndChangesNothing) {
    // Byte 0 is the count of players, byte 4 the first one's slot.
    for (const auto& [offset, value] : {std::pair(0, 9), std::pair(3, 0x80), std::pair(4, 8), std::pair(7, 0x80)}) {
        Frame& f = startSmallMatch();
        Bytes players = f.SerializeRuntimePlayers();
        // The numbers are little-endian, so 0x80 in the fourth byte of the count or of the slot
        // sets the sign bit. The other two pairs give a count of 9 and a slot of 8.
        players[offset] = static_cast<uint8_t>(value);
        expectRefused(join(players, f.SerializeGlobals(), f.SerializeEntities()));
    }

    // Each one breaks a rule that Scrambler keeps: a slot's own type and index, counts from 0 to
    // 100, a real map, and mode data only under the running mode, here Tutorial.
    const std::function<void(Frame&)> corruptions[] = {
        [](Frame& f) { f.Entities().mobs[0].ref.type = EntityTypes::Character; },
        [](Frame& f) { f.Entities().characters[0].ref.index = 9; },
        [](Frame& f) { f.Global().DOTContactsCount = 101; },
        [](Frame& f) { f.Global().entityConnectionsCount = -1; },
        [&](Frame& f) { f.Global().map.id = hero.id; },
        [](Frame& f) { f.Global().gameModeState.bombingRun().ballSpawnFrame = 7; },
    };
    for (const auto& corrupt : corruptions) {
        // The reference is the fixture's own frame, so the next line writes out the spoiled state.
        corrupt(startSmallMatch());
        expectRefused(frame->Serialize());
    }
}

// Flips random bits and demands one of two outcomes: the snapshot is refused with an Exception, or
// the frame it gives can go through physics, removal of its entities and cleanup.
TEST_F(Snapshot, AMutatedOneIsRefusedOrCanBeStepped) {
    auto& physics = addSystem<PhysicsSystemBase>();
    Frame& f = startSmallMatch();
    const Bytes whole = f.Serialize();
    // The join data, the globals and the first item: most of what follows is free slots.
    const size_t dense = f.SerializeRuntimePlayers().size() + f.SerializeGlobals().size() + 200;
    std::mt19937 random(1);
    int accepted = 0;
    for (int round = 0; round < 60; ++round) {
        Bytes mutated = whole;
        // Flips one bit in each of 20 draws: 18 in the dense part and 2 anywhere. The shift is
        // drawn before the position, because C++17 evaluates the right side of an assignment
        // first.
        for (int i = 0; i < 20; ++i) mutated[random() % (i < 18 ? dense : whole.size())] ^= 1 << random() % 8;
        try {
            f.Deserialize(mutated);
            // Counted before the steps, so a frame whose physics throws still counts as accepted.
            ++accepted;
            physics.Update(f);
            for (const auto [entity, header] : GetAllEntities(f)) f.DestroyEntity(entity);
            f.PostSimulateCleanup();
        } catch (const Exception&) {
            // As the guard around every system does.
        }
    }
    // Both outcomes must occur, or one half of the test would never have run.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 60);
}

TEST_F(Snapshot, TheDumpNamesEveryField) {
    Frame& f = start();
    spawn(1).jumpState = JumpState::InAir;
    f.Global().preGameStarted = true;
    f.Global().delayedEffectState[0] = 12;
    const std::string dump = f.DumpFrame();
    // The two neighbouring lines pin the order of the fields as well as the spelling of True and
    // False.
    EXPECT_NE(dump.find("\n  preGameStarted: True\n  gameStarted: False\n"), std::string::npos);
    // Elements of a number array all have the same label, so 12 is found here because it is the
    // first.
    EXPECT_NE(dump.find("\n  delayedEffectState\n    FixedElementField: 12\n"), std::string::npos);
    EXPECT_TRUE(dump.starts_with("Globals\n  input0\n    packedData: 0\n"));
    EXPECT_NE(dump.find("\nEntities\n"), std::string::npos);
    EXPECT_NE(dump.find("\n      jumpState: InAir\n"), std::string::npos);
    // Padding is no field of the state and must stay out of the dump.
    EXPECT_EQ(dump.find("padding"), std::string::npos);
}

} // namespace
} // namespace detrix
