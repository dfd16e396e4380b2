#include "core/values/rng.h"
#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/data/assets/game_config_asset.h"
#include "game/data/baked_particles.h"
#include "game/match/controller/game_controller.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/session/detrix_stats.h"
#include "game/match/session/replay_recorder.h"
#include "platform/engine/system/application.h"
#include "reactive/log/log.h"
#include "reactive/values/rx_val_ops.h"
#include "sim/data/assets/game_config.h"
#include "sim/systems/detrix_game.h"

namespace game {

GameController::Init::Init(Handle<GameController> backing, const GameConfig& config, Handle<GameMapData> gameMapData,
                           std::shared_ptr<ISessionLocalInput> localInput, QGuid localPlayerId, DetrixGame& game,
                           MatchSettings matchSettings, bool online, IServerGameData::Ptr serverData,
                           ReplayType replayType)
    : backing_(backing),
      matchSettings_(std::move(matchSettings)),
      replayType_(std::move(replayType)),
      gameMapData_(gameMapData),
      serverData_(std::move(serverData)),
      game_(&game),
      online_(online),
      log_(vrk::ScopedLogExts::withScope(vrk::Log::d(), format("[{0}]", "GameController"))) {
    construct(config, std::move(localInput), localPlayerId);
}

GameController::Init::~Init() { Dispose(); }

void GameController::Init::construct(const GameConfig& config, std::shared_ptr<ISessionLocalInput> localInput,
                                     QGuid localPlayerId) {
    localPlayerId_ = localPlayerId;
    randomId_ = Rng::now().nextUIntT().second;
    if (log_.isInfo()) {
        log_.info(format("{0} initing with {1}, build {2}", "GameController", Application::product().version,
                         Application::product().identifier));
    }
    localInput_ = std::move(localInput);
    detrixStatsQel_ = std::make_unique<DetrixStatsQEL>();
    if (replayType_.isC()) {
        const auto recorder = replayType_.unsafeGetC();
        detrixStatsQel_->updateEverySecond().subscribe(tracker_, [this, recorder](const Unit&) {
            const auto clamp = [](double value) { return static_cast<std::uint16_t>(std::clamp(value, 0.0, 65535.0)); };
            recorder->updateEverySecond({clamp(std::trunc(detrixStatsQel_->timePerSecond() * 1000.0)),
                                         detrixStatsQel_->framesPerSecond(),
                                         clamp(std::trunc(detrixStatsQel_->viewTimePerSecond()))});
        });
    }
    gameConfigAsset_ = GetKestrumAsset(&config);
    if (gameConfigAsset_ && gameConfigAsset_->bakedParticles) {
        pooledParticlesController_ = std::make_unique<PooledParticlesController>(
            BakedParticlesSO::Init(*gameConfigAsset_->bakedParticles.get()));
    }
    playerInputEnabled_ =
        screen_.map([](Screen screen) { return screen == Screen::Game || screen == Screen::Scoreboard; });
    if (!isReplay()) {
        // On phones, and in a replay, the mouse is never captured.
        mouseLock_.setValue(!Application::isMobilePlatform());
    } else {
        mouseLock_.setValue(false);
    }
    playAnnouncer(serverData_->gameMode());

    onUpdateToken_ = backing_->onUpdate().add([this] { onUpdate(); });
    onDestroyToken_ = backing_->onDestroyed().add([this] { Dispose(); });
    onUpdateDtxToken_ = GameController::onUpdateDtx().add([this](DetrixGame& game) {
        if (&game == game_) onUpdateDtx(game);
    });
    onDesyncToken_ =
        backing_->onDesync().add([this](DetrixGame& game, const ChecksumError& error,
                                        std::span<const Frame* const> frames) { onDesync(game, error, frames); });
    wireEvents();
}

void GameController::Init::wireEvents() {
    handlers_.push_back(
        detrix::OnRaisedFromGame<EventMatchEnded>([this](const EventMatchEnded& event, IDeterministicGame& game) {
            onMatchEnd(event, IDeterministicGameExts::dtx(game));
        }));
}

void GameController::Init::playAnnouncer(GameMode mode) const {
    const GameController& c = *backing_;
    const auto sound = [&]() -> Handle<GameplaySound> {
        switch (mode) {
            case GameMode::Deathmatch: return c.soundDeathMatch;
            case GameMode::BombingRun: return c.soundDeliverBombToEnemyBase;
            case GameMode::CaptureTheFlag: return c.soundCaptureEnemyFlag;
            case GameMode::Payload: return c.soundDeliverThePayload;
            case GameMode::Defender: return nullptr;
            case GameMode::Tutorial: return c.soundTutorial;
            case GameMode::Harvest: return c.soundHarvest;
            case GameMode::TeamDeathmatch: return c.soundTeamDeathMatch;
            case GameMode::Conquest: return c.soundConquest;
        }
        return nullptr;
    }();
    GameplaySound::playIfSet(sound);
}

void GameController::Init::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    log_.debug("Disposing of GameController");
    if (detrixStatsQel_) detrixStatsQel_->Dispose();
    tracker_.Dispose();
    if (backing_) {
        backing_->onUpdate().remove(onUpdateToken_);
        backing_->onDestroyed().remove(onDestroyToken_);
        backing_->onDesync().remove(onDesyncToken_);
    }
    GameController::onUpdateDtx().remove(onUpdateDtxToken_);
    for (auto& handler : handlers_) handler.reset();
}

} // namespace game
