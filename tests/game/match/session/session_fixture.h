#pragma once

#include <chrono>

#include "core/values/rng.h"
#include "game/match/session/detrix_session.h"
#include "game/support/game_test.h"
#include "progression/data/assets/map_asset.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/maps/baked_map.h"
#include "sim/maps/game_content.h"
#include "sim/state/entities/character.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/detrix_game.h"

namespace game {

/// One user and a bot, as the server would describe them.
inline IServerGameData::Ptr soloOnline(const MapAsset& map, const RuntimePlayer& player) {
    const auto characters = KestrumDB::content().characters();
    const auto weapons = KestrumDB::content().starterWeapons();
    ServerPlayerData user;
    user.nonceHash = player.nonce.hash();
    user.name = "Player";
    user.skinnedCharacter.character = characters.at(0);
    user.startingWeapon = weapons.front();
    ServerBotData bot;
    bot.name = "Bot";
    bot.skinnedCharacter.character = characters.at(1);
    bot.startingWeapon = weapons.front();
    const auto side = ServerTeamComposition().withUser(player.userId, user).withBot(QGuid::fromName("bot"), bot);
    const GameMode mode = map.baked().extras->gameModes().supported().front();
    if (const auto teamMode = GameModeExts::toTeamGameMode(mode))
        return std::make_shared<ServerGameData::TeamBased>(teamMode.get(), side, ServerTeamComposition());
    return std::make_shared<ServerGameData::NonTeamBased>(GameModeExts::toNonTeamGameMode(mode).get(), side);
}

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

    /// Steps engine frames of one tick each until `done`, for as long as only a hang takes: a match's load waits on the
    /// workers that make its sounds and pictures, which a busy machine slows while the frames go on as fast.
    template <class F>
    bool stepUntilLoaded(F done) {
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5); !done();) {
            if (std::chrono::steady_clock::now() > until) return false;
            step(1, tick);
        }
        return true;
    }

    /// Steps until the verified frame holds `count` characters; true if it came.
    bool stepUntilCharacters(std::int32_t count) {
        return stepUntil([count] {
            const Frame* f = verified();
            std::int32_t found = 0;
            if (f) {
                for ([[maybe_unused]] const Character& c : f->GetAllCharacters()) ++found;
            }
            return found == count;
        });
    }

    static const Frame* verified() {
        const auto runner = DetrixRunner::Default();
        return runner && runner->hasSession() ? static_cast<const Frame*>(runner->Session().verifiedFrame()) : nullptr;
    }
};

} // namespace game
