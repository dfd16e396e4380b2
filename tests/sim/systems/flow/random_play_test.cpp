/*
 * Plays random matches on the real assets to find logged errors, late allocations and snapshots
 * that stop a step. start() builds a game and a session and gets the players through joining;
 * play() then steps them and fills abilitiesUsed and allocatingSteps for the tests to read. The
 * session polls controls_, so changing that array is enough to steer a player. One generator with
 * a fixed seed drives the random choices, so an extra draw anywhere changes what follows it.
 */
#include <random>
#include <set>

#include "core/fields/assets_folder.h"
#include "sim/data/assets.h"
#include "sim/headless/bot_match.h"
#include "sim/support/scenario.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"
#include "support/allocations.h"

namespace detrix {
namespace {

/// Six players who press buttons at random and two bots, with the game's own characters and weapons on its own maps.
class RandomPlay : public testing::Test {
protected:
    static constexpr int players = 6;

    RandomPlay() {
        for (const auto& [name, entry] : content.catalog().entries()) {
            const auto* item = assetCast<ItemTypeDataRangedWeapon>(&*entry.asset);
            // Items that are picked up automatically stay out of the pool that rearm() draws from.
            if (item && !item->autoPickUp) weapons_.push_back(&*item->rangedWeapon);
        }
    }

    void start(std::string_view map, GameMode mode, int32_t rewindSteps) {
        const auto callbacks = std::make_shared<DetrixGameCallbacks>();
        callbacks->PollInput = [this](int32_t, int32_t player) { return PolledInput{controls_[player].toInput()}; };
        SessionArgs args{.config = {.PlayerCount = players}};
        args.rewindSteps = rewindSteps;

        // The session was built on a reference to the old game, so it has to go before that game
        // is replaced.
        session_.reset();
        game = std::make_unique<DetrixGame>(callbacks, describe(mode),
                                            some(content.runtimeConfig(*content.findMap(map), 1)));
        session_ = std::make_unique<DeterministicSession>(*game, std::move(args));
        session_->join("test", players);
        session_->update(0);
        for (int player = 0; player < players; ++player) {
            // The join data goes first: a stabilized command that comes before it is lost, and the
            // match would wait for its timeout.
            game->SendPlayerData(player, joinData(player));
            session_->sendCommand(player, PerformanceStabilized());
        }
    }

    void play(int steps) {
        for (int done = 0; done < steps; ++done) {
            mashButtons(controls_[below(players)]);
            // Writes straight into the verified frame, and does so before the counter starts, so
            // that only the update is measured.
            if (oneIn(10)) rearm(f().Entities().characters[static_cast<int32_t>(below(Character::MAX_COUNT))]);
            const support::AllocationCounter allocations;
            session_->update(1.0 / f().SimulationRate());
            // Adds one for a step that allocated, however often it did. The count is read before
            // the set below can allocate.
            allocatingSteps += allocations.count() > 0;
            for (const Character& character : f().GetAllCharacters()) {
                if (character.ability.active) abilitiesUsed.insert(character.data.asset());
            }
        }
    }

    Frame& f() { return static_cast<Frame&>(*session_->verifiedFrame()); }
    size_t below(size_t limit) { return random_() % limit; }
    bool oneIn(size_t chances) { return below(chances) == 0; }

    support::LogCapture log;
    // The content is built from these files, so they have to be declared before it.
    AssetFiles files{locateAssetsFolder()};
    GameContent content{files};
    std::unique_ptr<DetrixGame> game;
    std::set<const CharacterData*> abilitiesUsed;
    int allocatingSteps = 0;

private:
    // describe() gives the server the hash of this same nonce, and a different one would be
    // refused on joining.
    static RuntimePlayer joinData(int player) { return {{0, player + 1}, Nonce{{static_cast<uint8_t>(player)}}}; }

    /// Each match goes on through the roster where the last one stopped.
    IServerGameData::Ptr describe(GameMode mode) {
        const std::vector<const CharacterData*> roster = content.characters();
        const Option<TeamGameMode> teamMode = GameModeExts::toTeamGameMode(mode);
        ServerTeamComposition sides[2];
        for (int who = 0; who < Character::MAX_COUNT; ++who) {
            ServerPlayerData user;
            ServerBotData bot;
            // With eight characters a match, the first match takes roster entries 0 to 7 and the
            // next goes on at 8, wrapping round at the end.
            user.skinnedCharacter.character = bot.skinnedCharacter.character = roster[nextCharacter_++ % roster.size()];
            user.startingWeapon = bot.startingWeapon = content.starterWeapons()[who % content.starterWeapons().size()];
            user.nonceHash = joinData(who).nonce.hash();
            user.characterTechnology.rangedWeaponProjectile = static_cast<ThreeAType>(below(3));
            user.characterTechnology.rangedWeaponImpact = static_cast<ThreeAType>(below(3));
            user.characterTechnology.homingEffect = oneIn(4);
            const QGuid id = joinData(who).userId;
            // Team modes deal the participants out in turn; without teams they all go to the first
            // side.
            ServerTeamComposition& side = sides[teamMode ? who % 2 : 0];
            side = who < players ? side.withUser(id, user) : side.withBot(id, bot);
        }
        if (teamMode) return std::make_shared<ServerGameData::TeamBased>(teamMode.get(), sides[0], sides[1]);
        return std::make_shared<ServerGameData::NonTeamBased>(GameModeExts::toNonTeamGameMode(mode).get(), sides[0]);
    }

    void mashButtons(Controls& controls) {
        controls = {.move = oneIn(2) ? MovementType::Left : MovementType::Right,
                    .aim = FP(static_cast<int32_t>(below(21)) - 10) / 10,
                    .jump = oneIn(3),
                    .melee = oneIn(4),
                    .ranged = oneIn(2),
                    .pickUpWeapon = oneIn(2),
                    .down = oneIn(6),
                    .up = oneIn(6),
                    .ability = oneIn(2)};
    }

    void rearm(Character& character) {
        const RangedWeaponData* weapon = weapons_[below(weapons_.size())];
        // Replaces the whole slot, so that nothing of the old weapon's state stays, and starts
        // with a full clip.
        character.inventory.ranged = {.weapon = weapon, .ammoInClip = weapon->_clipSize};
    }

    std::mt19937 random_{1};
    size_t nextCharacter_ = 0;
    std::vector<const RangedWeaponData*> weapons_;
    Controls controls_[players];
    // Declared after the game and the controls, so it is destroyed before them while they can
    // still be used.
    std::unique_ptr<DeterministicSession> session_;
};

TEST_F(RandomPlay, EveryAbilityIsUsedAndNoStepFailsOrKeepsStateOutsideTheFrame) {
    std::set<GameMode> played;
    for (const auto& [map, mode] : playablePairs(content)) {
        // The first map that offers a mode stands for that mode.
        if (!played.insert(mode).second) continue;
        SCOPED_TRACE(format("{0} {1}", map, mode));
        start(map, mode, 1);
        play(500);
        EXPECT_TRUE(f().gameStarted());
        ASSERT_THAT(log.errors(), testing::IsEmpty());
    }
    // Collected over all matches, as one match has room for only eight characters.
    EXPECT_THAT(abilitiesUsed, testing::UnorderedElementsAreArray(content.characters()));
}

TEST_F(RandomPlay, ASteadyStepAllocatesNothing) {
    for (const GameMode mode : {GameMode::Defender, GameMode::Harvest, GameMode::BombingRun}) {
        start("test_range", mode, 0);
        play(200);
        // The first 200 steps are for warming up and do not count.
        allocatingSteps = 0;
        play(600);
        EXPECT_LE(allocatingSteps, 5) << "in " << toText(mode) << "; only a first use or a list that grows may";
    }
}

// Errors may be logged here, as the state makes no sense; what counts is that every step returns.
TEST_F(RandomPlay, ADamagedSnapshotIsRefusedOrSurvivesEverySystem) {
    int accepted = 0;
    for (const GameMode mode : {GameMode::Defender, GameMode::Payload, GameMode::CaptureTheFlag}) {
        start("test_range", mode, 0);
        play(250);
        const Bytes whole = f().Serialize();
        // Most of a snapshot is free slots, so aim at what differs from an empty match.
        const Bytes empty = game->createFrame()->Serialize();
        std::vector<size_t> inUse;
        // Compares from the end, so that a difference in length near the front does not shift
        // everything. With 1000 and 990 bytes, the first pair compared is 999 and 989.
        for (size_t back = 1; back <= empty.size(); ++back) {
            if (whole[whole.size() - back] != empty[empty.size() - back]) inUse.push_back(whole.size() - back);
        }

        for (int round = 0; round < 100; ++round) {
            Bytes damaged = whole;
            // Flips one bit at a time, in a byte that is in use or up to seven before it, which
            // also reaches neighbours that look the same as in an empty match.
            for (int flips = 0; flips < 12; ++flips) damaged[inUse[below(inUse.size())] - below(8)] ^= 1 << below(8);
            try {
                f().Deserialize(damaged);
            } catch (const FormatException&) {
                // Being refused is one of the two good outcomes; the next round loads over
                // whatever the refusal left behind.
                continue;
            }
            ++accepted;
            // Read after loading, since the snapshot brings its own tick, which may be damaged
            // too.
            const int32_t tick = f().Number();
            play(6);
            ASSERT_GT(f().Number(), tick);
        }
    }
    // Of 300 rounds, more than 30 have to get past loading, or the systems would hardly be tested.
    EXPECT_GT(accepted, 30);
}

} // namespace
} // namespace detrix
