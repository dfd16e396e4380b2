/*
 * Feeds random and broken input to the simulation in each listed mode and checks that it keeps
 * stepping. HostilePeers edits one input set in place from step to step, and the first test hands
 * that set straight to the frame and the game instead of going through the session. The second
 * test plays sound random controls through the scenario and watches heap allocations. The seeds
 * are fixed, so a failure comes back on the next run.
 */
#include <random>

#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"
#include "sim/systems/modes/mode_scenario.h"

namespace detrix {
namespace {

/// Sends what no honest client would, among enough sound input for the match to get somewhere.
class HostilePeers {
public:
    // Keeps the serializer by reference, so the session it comes from has to outlive this object.
    // Both lists need entries, as below() takes a remainder by their size.
    HostilePeers(uint32_t seed, const CommandSerializer& commands, std::vector<std::string> guids,
                 std::vector<RuntimePlayer> joinData)
        : random_(seed), commands_(commands), guids_(std::move(guids)), joinData_(std::move(joinData)) {}

    /// Inputs are held for a while, or nobody would get anywhere.
    void advance(DeterministicTickInputSet& set) {
        ++set.tick;
        for (int player = 0; player < set.playerCount; ++player) {
            DeterministicTickInput& input = set.inputs[player];
            // Three bytes is the usual length; about one replacement in thirty gets a length from
            // 0 to maxInputSize instead.
            if (oneIn(8)) input.data = InputData(bytes(oneIn(30) ? below(maxInputSize + 1) : 3));
            input.flags = oneIn(50) ? InputFlags::PlayerNotPresent : InputFlags::None;
            // The set is reused, so without this the last message would be sent again.
            input.message = nullptr;
            if (oneIn(10)) {
                input.flags = input.flags | InputFlags::Command;
                input.message = std::make_shared<Bytes>(damaged(command()));
            } else if (oneIn(100)) {
                const RuntimePlayer& data = joinData_[below(joinData_.size())];
                input.message = std::make_shared<Bytes>(damaged(withActorNumber(RuntimePlayer::ToByteArray(data), 1)));
            }
        }
    }

private:
    size_t below(size_t limit) { return random_() % limit; }
    bool oneIn(size_t chances) { return below(chances) == 0; }

    Bytes bytes(size_t count) {
        Bytes result(count);
        for (uint8_t& byte : result) byte = static_cast<uint8_t>(random_());
        return result;
    }

    // About 57 messages in 100 pass unchanged: 7/8 * 3/4 * 7/8. The message must not be empty, as
    // positions are drawn from its size.
    Bytes damaged(Bytes message) {
        if (oneIn(8)) return bytes(below(maxMessageSize));
        if (oneIn(4)) message[below(message.size())] ^= 0x81;
        // The new length is below the old one, so at least one byte goes and possibly the whole
        // message.
        if (oneIn(8)) message.resize(below(message.size()));
        return message;
    }

    Bytes command() {
        if (oneIn(2)) return commands_.write(*prototypes_[below(prototypes_.size())]);
        // Three in four name a spawner from 0 to 3; the rest can be any 32-bit value, negative
        // ones too.
        const auto spawner = static_cast<int32_t>(oneIn(4) ? random_() : below(4));
        return commands_.write(SetRangedWeapon(spawner, guids_[below(guids_.size())]));
    }

    std::mt19937 random_;
    const CommandSerializer& commands_;
    std::vector<std::string> guids_;
    std::vector<RuntimePlayer> joinData_;
    std::vector<std::unique_ptr<Command>> prototypes_ = CommandSetup::CreateCommands();
};

class AnyInput : public ModeScenario, public testing::WithParamInterface<GameMode> {
protected:
    static constexpr int players = 6;

    AnyInput() {
        rewind = false;
        // x runs from -20 to 20 in steps of 8, with even players in team A.
        for (int who = 0; who < players; ++who) addPlayer({who * 8 - 20, 0}, who % 2 ? Team::B : Team::A);
        addBot({-10, 0}, Team::A);
        addBot({10, 0}, Team::B);
    }
};

TEST_P(AnyInput, NeverBreaksAStep) {
    start(GetParam());
    std::vector<std::string> guids;
    for (const auto& [name, entry] : assets.entries()) guids.push_back(entry.asset->guid);
    std::vector<RuntimePlayer> joins;
    for (int who = 0; who < players; ++who) joins.push_back(joinData(who));
    HostilePeers peers(static_cast<uint32_t>(GetParam()), session().commandSerializer(), guids, joins);

    constexpr int steps = 1500;
    const int32_t clock = f().NumberGame();
    // This copy carries held inputs from one step to the next; advance() raises its tick before
    // the frame takes it.
    DeterministicTickInputSet inputs = f().tickInputs();
    for (int done = 0; done < steps; ++done) {
        peers.advance(inputs);
        f().Reset();
        f().beginTick(inputs, true, session().commandSerializer());
        game().simulate(f());
    }
    // The game clock moves two per step, so 1500 steps have to add 3000.
    EXPECT_EQ(f().NumberGame(), clock + 2 * steps);
    EXPECT_NO_THROW(game().createFrame()->Deserialize(f().Serialize()));

    // Expecting these refusals shows that the random input got as far as the checks it is aimed
    // at.
    for (const char* refusal : {"Received invalid input data", "Unknown movement bits", "Unknown targeting direction",
                                "Skipping the unreadable join data", "Dropped a command"}) {
        expectError(refusal);
    }
}

TEST_P(AnyInput, ASteadyStepAllocatesNothing) {
    start(GetParam());
    std::mt19937 random(1);
    for (int done = 0; done < 400; ++done) {
        const auto oneIn = [&](uint32_t chances) { return random() % chances == 0; };
        // One player changes per step, so each keeps its controls for six steps.
        controls(done % players) = {.move = oneIn(2) ? MovementType::Left : MovementType::Right,
                                    .jump = oneIn(4),
                                    .melee = oneIn(4),
                                    .ranged = oneIn(2),
                                    .ability = oneIn(4)};
        step();
        // The results are built once, on the heap.
        if (f().Global().frameMatchEnded == f().NumberGame()) continue;
        ASSERT_EQ(allocationsOfLastStep(), 0) << "at tick " << f().Number();
    }
    // Without damage the players would hardly have met, and the allocation check would have
    // covered little.
    EXPECT_THAT(events<EventCharacterDamage>(), testing::Not(testing::IsEmpty()));
}

INSTANTIATE_TEST_SUITE_P(AllModes, AnyInput,
                         testing::Values(GameMode::Deathmatch, GameMode::BombingRun, GameMode::CaptureTheFlag,
                                         GameMode::Payload, GameMode::Defender, GameMode::Tutorial, GameMode::Harvest,
                                         GameMode::TeamDeathmatch, GameMode::Conquest),
                         [](const auto& info) { return toText(info.param); });

} // namespace
} // namespace detrix
