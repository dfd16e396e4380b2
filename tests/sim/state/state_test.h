#pragma once

#include <gmock/gmock.h>

#include "platform/lockstep/assets/asset_database.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_context.h"
#include "sim/state/frame_exts.h"
#include "support/log_capture.h"

namespace detrix {

/// A few assets that a test may edit, and frames over them with no systems but those that the test adds.
/// Users 1 to 3 and bot 4 take part; in team modes users 1 and 2 are team A. Errors left in `log` fail the test.
class StateTest : public testing::Test {
protected:
    StateTest();
    void TearDown() override { EXPECT_THAT(log.errors(), testing::IsEmpty()); }

    /// Replaces the frame; call it after adding systems to `context`.
    Frame& start(GameMode mode = GameMode::TeamDeathmatch, Option<uint16_t> pointsLimit = None,
                 Option<Duration> timeLimit = None);

    template <class System>
    System& addSystem() {
        auto system = std::make_shared<System>();
        context->addSystem(system);
        return *system;
    }

    static QGuid id(int participant) { return {0, participant}; }
    /// A living character with the starting weapon.
    Character& spawn(int participant, NullableTeam team = None, FPVector2 position = {});
    /// A turret that `owner` has built, on a body of its own.
    Turret& buildTurret(const Character& owner, FPVector2 position = {});
    /// Begins a tick in which each listed player sends its message.
    void beginTick(int32_t tick, bool verified = true, const std::map<int, Bytes>& messages = {},
                   InputFlags flags = InputFlags::None);
    static Bytes joinData(int participant, int32_t actor);
    void setClock(int32_t clock) { frame->Global().runningGameFrameNumber = clock; }

    support::LogCapture log;
    AssetDatabase assets;
    GameConfig& config = assets.create<GameConfig>("config");
    MapExtraData& extras = assets.create<MapExtraData>("extras");
    Map& map = assets.create<Map>("map");
    CharacterData& hero = assets.create<CharacterData>("hero");
    RangedWeaponData& pistol = assets.create<RangedWeaponData>("pistol");
    RangedWeaponData& rifle = assets.create<RangedWeaponData>("rifle");
    GameBodyReference& turretBody = assets.create<GameBodyReference>("turret");
    std::shared_ptr<FrameContext> context = std::make_shared<FrameContext>();
    std::unique_ptr<Frame> frame;
};

} // namespace detrix
