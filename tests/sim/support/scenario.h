#pragma once

#include <deque>

#include <gmock/gmock.h>

#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/loading/asset_catalog.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/data/match/runtime_config.h"
#include "sim/data/match/runtime_player.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "support/log_capture.h"

namespace lockstep {
class DeterministicSession;
}

namespace detrix {

class DetrixGame;
class DetrixGameCallbacks;

/// What a player holds until the test changes it.
struct Controls {
    MovementType move = MovementType::Still;
    TargetingDirection target = TargetingDirection::Default;
    /// From -1 (straight down) to 1 (straight up).
    FP aim;
    bool jump = false;
    bool melee = false;
    bool ranged = false;
    bool pickUpWeapon = false;
    bool down = false;
    bool up = false;
    bool ability = false;

    Input toInput() const;
};

/// A real match on a small map: edit the assets (see default_assets.cpp), add colliders and characters, `start`, then
/// set controls and `step`. Every step is simulated twice, so a rule that keeps state outside the frame fails the test;
/// so does any logged error that was not expected.
///
/// A `who` counts the calls of `addPlayer` and `addBot` from 0. Between steps a test may change `f()` as it likes, but
/// each step makes a new frame: keep entity references across steps, never pointers or C++ references.
class Scenario : public testing::Test {
protected:
    struct Participant {
        bool isBot = false;
        /// Ignored in modes without teams.
        Team team{};
        /// It starts here, and has a spawn point here unless the test has added spawn points of its own.
        FPVector2 feet;
        bool facingRight = true;
        /// An empty character or weapon stands for `hero` or `pistol`.
        CharacterDataLink character;
        RangedWeaponDataLink weapon;
        TechnologyValues technologies;
        /// Added to `technologies` while that weapon is held.
        std::vector<std::pair<RangedWeaponDataLink, TechnologyValues>> weaponTechnologies;
        BotDifficulty difficulty;
        Controls controls;
    };

    Scenario();
    ~Scenario() override;
    void TearDown() override;

    /// A map from names to asset files; they may link the default assets.
    void addAssets(std::string_view yaml) { assets.addYaml(yaml); }
    template <class Asset>
    Asset& asset(std::string_view name) {
        return assets.get<Asset>(name);
    }
    /// The value inside an optional setting: `edit(modes.payload).totalLength = 40`.
    template <class Setting>
    static Setting& edit(Option<Setting>& setting) {
        return const_cast<Setting&>(setting.get());
    }
    /// These give the collider's index in the map. `data` names the asset that makes the collider special.
    int32_t addBox(FPVector2 center, FPVector2 extents, std::string_view data = {}, Layer layer = Layers::FRONT);
    int32_t addTrigger(FPVector2 center, FPVector2 extents, std::string_view data = {}, Layer layer = Layers::FRONT);
    /// From x = -50 to 50, with its top at y = 0.
    int32_t addFloor() { return addBox({0, -1}, {50, 1}); }
    /// Change the result before `start` as needed.
    Participant& addPlayer(FPVector2 feet = {}, Team team = Team::A);
    Participant& addBot(FPVector2 feet = {}, Team team = Team::B);

    /// Installs the assets and creates the match; no step has run and nobody has joined.
    void create(GameMode mode = GameMode::Deathmatch);
    /// Lets all players join and pass the start gate; afterwards every character is alive.
    void join();
    /// `create`, then `join`.
    void start(GameMode mode = GameMode::Deathmatch);

    /// A step is 2 on the game clock, and 30 are a second.
    void step(int steps = 1);
    /// Whether `done` came true within `maxSteps`. It is asked before each step.
    [[nodiscard]] bool stepUntil(const std::function<bool()>& done, int maxSteps = 300);
    /// Holds a button for one step: `tap(0, &Controls::jump)`.
    void tap(int who, bool Controls::*button);
    /// It arrives in the next step.
    void send(int who, const Command& command);

    Frame& f();
    Character& character(int who = 0);
    Controls& controls(int who = 0) { return participants.at(who).controls; }
    FPVector2 position(int who = 0) { return character(who).transform2D.position; }
    /// Puts the character there, at rest.
    void place(int who, FPVector2 feet);
    static QGuid id(int who) { return {0, who + 1}; }
    static RuntimePlayer joinData(int who);
    int32_t playerSlot(int who) const;

    /// All that were raised since the match was created or `clearEvents`, oldest first.
    template <class Event>
    std::vector<Event> events() {
        collectEvents();
        return events_.all<Event>();
    }
    void clearEvents();
    /// Errors that contain `text` may be logged, and at least one must be.
    void expectError(std::string text) { expectedErrors_.push_back(std::move(text)); }
    /// The heap allocations of simulating the last step once more.
    int64_t allocationsOfLastStep();
    /// Steps on, and plays the same steps in a second game that starts from a snapshot of the present frame.
    uint64_t checksumOfLateJoinerAfter(int steps);

    DetrixGame& game() { return *game_; }
    DeterministicSession& session() { return *session_; }

    support::LogCapture log;
    AssetCatalog assets;
    GameConfig& config;
    Map& map;
    MapExtraData& extras;
    /// All nine, without limits, with a play area of 400 by 400 and a second to respawn.
    GameModes& modes;
    CharacterData& hero;
    CharacterPhysicsData& physics;
    RangedWeaponData& pistol;
    std::deque<Participant> participants;
    std::shared_ptr<DetrixGameCallbacks> callbacks;
    int32_t seed = 1;
    /// In the match's runtime configuration, as a peer and a replay receive it.
    DeveloperSwitches switches;
    /// Without it, a step logs each of its lines once instead of twice.
    bool rewind = true;

private:
    IServerGameData::Ptr describeMatch(GameMode mode) const;
    void addDefaultSpawnPoints();
    void collectEvents();

    FrameEvents events_;
    std::vector<std::string> expectedErrors_;
    std::unique_ptr<DetrixGame> game_;
    std::unique_ptr<DeterministicSession> session_;
};

} // namespace detrix
