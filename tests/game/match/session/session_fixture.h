#pragma once

#include "core/values/rng.h"
#include "game/data/assets/map_asset.h"
#include "game/match/session/detrix_session.h"
#include "game/support/game_test.h"
#include "sim/maps/baked_map.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/detrix_game.h"

namespace game {

/// A local match on the test map against bots, run by the engine's loop.
class SessionTest : public DatabaseTest {
protected:
    static constexpr float tick = 1 / 30.f;

    Handle<MapAsset> map = KestrumDB::findByPath("maps/test_range").as<MapAsset>();
    QGuid me = QGuid::fromName("me");

    GameMode firstMode() const { return map->baked().extras->gameModes().supported().front(); }

    std::shared_ptr<Local> localMatch(Option<std::shared_ptr<control::ReplayRecorder>> recorder = None,
                                      std::int32_t bots = 3, std::uint64_t seed = 7) {
        return Local::createRandomLocal(me, map, firstMode(), bots, None, None, std::move(recorder),
                                        Rng(Rng::Seed(seed)), false, false);
    }

    /// Steps engine frames of one tick each until `done`, at most `frames` of them; true if it came.
    template <class F>
    bool stepUntil(F done, int frames = 20'000) {
        for (int frame = 0; frame < frames; ++frame) {
            if (done()) return true;
            step(1, tick);
        }
        return done();
    }

    static const Frame* verified() {
        const auto runner = DetrixRunner::Default();
        return runner && runner->hasSession() ? static_cast<const Frame*>(runner->Session().verifiedFrame()) : nullptr;
    }
};

} // namespace game
