/*
 * Connects a match's controller to what surrounds it: the resolution adjuster, the delayed
 * background picture, the replay and mouse controls, the tutorial markers and the callbacks
 * through which world views and mobs reach the HUD and effects. Subscriptions made for a match
 * hang on tracker_, while the file console belongs to the process. Many callbacks look up their
 * controller when called and do nothing if it is absent, so they can be handed out before that
 * controller exists.
 */
#include <fstream>

#include "game/analytics/game_analytics.h"
#include "game/components/effects/in_game_effects.h"
#include "game/components/effects/indicator.h"
#include "game/components/match_effects.h"
#include "game/match/controller/game_controller.h"
#include "game/match/hud/match_hud.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/session/detrix_runner.h"
#include "game/match/session/replay_controls.h"
#include "game/rendering/render_background_to_texture.h"
#include "platform/engine/system/application.h"
#include "platform/engine/ui/controls/selectable.h"
#include "platform/engine/window/screen.h"
#include "progression/data/assets/ability_assets.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/metagame/client_identity.h"
#include "progression/metagame/game_settings.h"
#include "reactive/log/log.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"
#include "toolkit/async/async.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/console/dconsole_registrar.h"
#include "toolkit/nodes/ui_exts.h"

namespace game {
namespace {

/// The console's "Files" group, once for the process: it shows whether the persistent data path can be written.
void registerFilesConsole() {
    // The initializer of a function-local static runs on the first call only, so later matches do
    // not add the group again. The tracker that never disposes keeps the group alive beyond the
    // match that registered it.
    static const bool registered = [] {
        (void)vrk::DConsole::instance().registrarOnShow(
            vrk::NeverDisposeDisposableTracker::instance(), "Files", [](vrk::DConsole&, vrk::DConsoleRegistrar& r) {
                r.register_("Write test file", []() -> std::string {
                    // Uses the same path helper as the frame dump, so the button tries the place
                    // where dumps go.
                    const auto path = GameController::Init::debugPath("test.txt");
                    if (!path) return "Path does not exist";
                    std::ofstream(path.get(), std::ios::binary | std::ios::trunc) << "test";
                    return format("Written to {0}", path.get());
                });
            });
        return true;
    }();
    (void)registered;
}

/// Characters in the running game's predicted frame; 0 without one.
std::int32_t charactersInPredictedFrame() {
    // The session is asked for only after hasSession, and the frame may still be null before the
    // first prediction. Each of these cases counts as 0 characters.
    const auto runner = DetrixRunner::Default();
    if (!runner || !runner->hasSession()) return 0;
    const auto* predicted = static_cast<const Frame*>(runner->Session().predictedFrame());
    if (!predicted) return 0;
    std::int32_t count = 0;
    for ([[maybe_unused]] const Character& character : predicted->GetAllCharacters()) ++count;
    return count;
}

} // namespace

// Picks the resolution steps a match may use. With 1, 0.85 and 0.7 configured, an override of 1
// leaves 0.85 and 0.7 on a phone and only 0.85 elsewhere. An override of 0 keeps the list's start.
std::vector<float> GameController::Init::resolutionFactorsFor(const std::vector<float>& configured,
                                                              std::uint32_t override_, bool isPhone) {
    std::vector<float> factors = configured;
    // An empty list is left alone, as there would be no last element to fall back on.
    if (override_ > 0 && !factors.empty()) {
        if (override_ < factors.size()) {
            factors.erase(factors.begin(), factors.begin() + override_);
        } else {
            // An override past the end means the lowest configured step: 5 with three factors
            // leaves only the third.
            factors = {factors.back()};
        }
    }
    // A single factor leaves no lower step to drop to, so off phones the resolution stays at the
    // chosen one.
    if (!isPhone && factors.size() > 1) factors.resize(1);
    return factors;
}

// Creates resolutionAdjuster_, which GameController's update uses without a check, so this must
// run before the first update.
void GameController::Init::buildResolutionAdjuster() {
    registerFilesConsole();
    // Without a config asset the match runs at the single factor 1.
    const std::vector<float> configured = gameConfigAsset_ ? gameConfigAsset_->resolutionFactors : std::vector{1.f};
    resolutionAdjuster_ = ResolutionAdjuster::forMatch(resolutionFactorsFor(
        configured, GameSettings::instance().resolutionFactorIndexOverride.value(), Application::isMobilePlatform()));
    // Taken now and captured by value, so that each report names the resolution the match began
    // with and not the one in force after a drop.
    const ScreenResolution initial = resolutionAdjuster_->currentResolution();
    const Handle<MapAsset> map = gameMapData_->basicData;
    resolutionAdjuster_->onResolutionDropped().subscribe(tracker_, [this, initial,
                                                                    map](const ResolutionAdjuster::Dropped& dropped) {
        // Without analytics a drop still takes effect; it is just not logged. The characters are
        // counted at the moment of the drop, to show how crowded the match was then.
        if (!matchSettings_.analytics) return;
        matchSettings_.analytics->logEvent(GameEvent::ResolutionDrop{
            {initial.x, initial.y}, dropped.factor, dropped.averageFps, map, online_, charactersInPredictedFrame()});
    });
    // Shown while the console is open: the frame rate below which frames count as slow.
    (void)vrk::DConsole::instance().registrarOnShow(tracker_, "Target FPS",
                                                    [this](vrk::DConsole&, vrk::DConsoleRegistrar& r) {
                                                        // Offers 13 buttons, from 15 to 195 in steps of 15.
                                                        // Each captures its own fps by value, because the
                                                        // loop variable is gone when a button is pressed.
                                                        for (std::uint16_t fps = 15; fps <= 195; fps += 15) {
                                                            r.register_(toText(fps), [this, fps] {
                                                                resolutionAdjuster_->setTargetLowFPS(fps);
                                                                return fps;
                                                            });
                                                        }
                                                    });
}

// Draws the map's background into a texture where a template is configured, except on Steam. A map
// with no entry for the current game mode is skipped, since its size would be unknown.
void GameController::Init::renderBackgroundLater() {
    if (ClientPlatform::current().isSteam() || !gameConfigAsset_ || !gameConfigAsset_->cameraOptimizer) return;
    const auto* mode = gameMapData_->kestrumConfigureable().gameModes.find(serverData_->gameMode());
    if (!mode) return;
    const MapSize size = mode->mapSize(serverData_->playersInTeam());
    // The delayed call holds handles and values instead of this, because the match may be torn
    // down during the two frames it waits.
    const Handle<RenderBackgroundToTexture> optimizer = gameConfigAsset_->cameraOptimizer.get();
    const Handle<GameController> backing = backing_;
    vrk::ASync::AfterXFrames(2, [optimizer, size, backing] {
        // A match that has gone in the meantime has no background to draw.
        if (backing && optimizer) RenderBackgroundToTexture::runFromTemplate(optimizer, size);
    });
}

// Sets up the replay's closing button and the catcher that gives the mouse back to the match.
// Which of the two is active depends on whether this is a replay and on the platform.
void GameController::Init::wireReplayAndMouse() {
    const GameController& c = *backing_;
    if (c.replayControls) c.replayControls->node().setActive(isReplay());
    if (isReplay() && c.replayControls && c.replayControls->shutDownButton) {
        vrk::UIExts::uiClick(Handle<SceneComponent>(c.replayControls->shutDownButton))
            .subscribe(tracker_, [this](const Unit&) {
                // Copied before the shutdown and closeFight, so that the call at the end does not
                // have to read the settings of a match already being closed.
                const auto finished = matchSettings_.onGameFinished;
                shutdownSimulation();
                // Handed over at once, with no finish screen to close: the menu's pictures made next go on its pages.
                backing_->closeFight();
                // There are no results to report from a replay, and the future is already
                // completed, so whoever waits for it can go on at once.
                if (finished) (void)(*finished)(MatchResults(), Future<Unit>::successful(Unit()));
            });
    }
    // The catcher lies over the touch controls only while the mouse is let go, and never where it is not held.
    const Handle<vrk::UIClickForwarder> catcher = c.fullScreenClick;
    // The lock and the catcher drive each other: Escape clears mouseLock_ in onUpdate, the catcher
    // appears, and a click on it sets the lock, which hides it again.
    if (catcher && !isReplay() && !Application::isMobilePlatform()) {
        catcher->onClick().subscribe(tracker_, [this](const Unit&) { mouseLock_.setValue(true); });
        mouseLock_.subscribe(tracker_, [catcher](bool locked) {
            if (catcher) catcher->node().setActive(!locked);
        });
    } else if (catcher) {
        catcher->node().setActive(false);
    }
}

// Sets all four markers on each call, so the given elements replace the earlier selection instead
// of adding to it, and None hides them all. Without a HUD nothing happens.
void GameController::Init::setUIElementsHighlight(UIElement elements) const {
    if (!hud_) return;
    const auto& window = *hud_->window();
    // A window may lack some of the markers; those are passed over.
    const auto show = [elements](const Handle<SceneNode>& node, UIElement element) {
        if (node) node->setActive((elements & element) != UIElement::None);
    };
    show(window.tutorialForMiniMap, UIElement::MiniMap);
    show(window.tutorialForConquestTeamBar, UIElement::ConquestYourBar);
    show(window.tutorialForConquestEnemyBar, UIElement::ConquestEnemyBar);
    show(window.tutorialForAllHUD, UIElement::AllHUD);
}

// Collects what the world views need from this controller. The particle controller, the
// characters' data and the tracker are passed as plain pointers that the views do not own, so they
// must outlive the views. gameConfigAsset_ has to be set by the time this runs.
WorldViews::Init GameController::Init::worldViewsInit() {
    MobController::Collaborators mobs;
    // The controller is looked up on each call, not captured now. An attacker without a bound view
    // yields None, because the transform comes from that binding.
    mobs.findAttacker = [this](EntityRefCharacter reference) -> Option<MobController::Attacker> {
        const Character* character = nullptr;
        DetrixCharacterInstance* instance = nullptr;
        if (!playerController_ || !playerController_->findPlayerDtx(reference, character, instance) || !instance ||
            !instance->binding)
            return None;
        return some(MobController::Attacker{character, instance->binding->transform()});
    };
    mobs.playSoulParticles = [this](const CharacterAbilityGhostAsset& ghost, Vector3 from, Handle<Transform> target,
                                    std::int32_t count, std::function<bool()> stop) {
        playSoulParticles(ghost, from, target, count, std::move(stop));
    };
    // Damage numbers belong to the HUD, so without one they are dropped and the mob's own logic is
    // not affected.
    mobs.spawnDamageNumber = [this](std::int32_t damage, Vector2 position, IndicatorType type,
                                    EntityRefCharacter forCharacter, EntityRefMob attachedTo) {
        if (hud_) hud_->indicators().spawnForCharacter(damage, position, type, forCharacter, attachedTo);
    };
    mobs.areaEffect = [this](const AOEData& aoe, Vector2 position, int layer, FP radius) {
        if (matchEffects_) matchEffects_->projectiles().onDestroyAnchorableBodyAOE(aoe, position, layer, radius);
    };
    return WorldViews::Init{.map = gameMapData_,
                            .mode = serverData_->gameMode(),
                            .playersInTeam = serverData_->playersInTeam(),
                            .pooledParticles = pooledParticlesController_.get(),
                            .charactersData = &gameConfigAsset_->charactersData,
                            .mobs = std::move(mobs),
                            .spawnIndicator =
                                [this](std::int32_t count, Vector2 position, IndicatorType type) {
                                    // The empty EntityRef leaves the indicator at its position,
                                    // tied to no entity.
                                    if (hud_) hud_->indicators().spawnIndicator(count, position, type, EntityRef());
                                },
                            .fireSound = backing_->fireSound,
                            .tracker = &tracker_};
}

// Hands the kill on unchanged; if killEffects_ is not there the kill passes without an effect.
void GameController::Init::onCurrentPlayerKill(const Frame& f, std::int32_t killsThisReincarnation,
                                               std::int32_t killsComboCounter, const DetrixCharacterInstance& killer,
                                               const DetrixCharacterInstance& victim, bool isCurrentPlayerVictim,
                                               bool victimIsTeammate) {
    if (killEffects_) {
        killEffects_->onCurrentPlayerKill(f, killsThisReincarnation, killsComboCounter, killer, victim,
                                          isCurrentPlayerVictim, victimIsTeammate);
    }
}

// Also serves the mobs' callback from worldViewsInit. When the effects or the ghost's particle are
// absent it returns early, and disposeWhen is then never called, so a caller must not rely on it
// for work of its own.
void GameController::Init::playSoulParticles(const CharacterAbilityGhostAsset& ghost, Vector3 start,
                                             Handle<Transform> target, std::int32_t count,
                                             std::function<bool()> disposeWhen) {
    if (!matchEffects_ || !ghost.particle) return;
    // Passing tracker_ ties the running particles to this match.
    matchEffects_->inGameEffects().playSoulParticles(tracker_, *ghost.particle.get(), start, target, count,
                                                     std::move(disposeWhen));
}

} // namespace game
