#include "game/match/loading/match_preparation.h"

#include <algorithm>
#include <chrono>
#include <deque>

#include "game/components/effects/indicator.h"
#include "game/components/items/item.h"
#include "game/components/items/weapon_item.h"
#include "game/components/projectiles/projectile_visuals.h"
#include "game/input/keyboard_input.h"
#include "game/input/local_input.h"
#include "game/input/touch_input.h"
#include "game/match/camera/crosshair.h"
#include "game/match/controller/game_controller.h"
#include "game/match/world/baked_entities.h"
#include "game/sounds/ambience.h"
#include "game/sounds/gameplay_sound.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/assets/atlas.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/text/font.h"
#include "platform/engine/text/font_face.h"
#include "platform/engine/text/glyph_atlas.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/data/assets/world_assets.h"
#include "progression/data/database/kestrum_db.h"
#include "toolkit/async/async.h"

namespace game::MatchPreparation {
namespace {

/// Fonts that the match's texts use.
constexpr std::string_view matchFonts[] = {"fonts/default", "fonts/title"};
constexpr char32_t firstPrintable = U' ', lastPrintable = U'~';
/// Seconds of a loading frame that go in making glyphs, beyond the first one of each frame: 24 a frame took 6 to 9 ms
/// of frames that also took the textures of the map's first pictures.
constexpr double glyphsBudget = 0.003;
/// Seconds of a loading frame that go in loading assets, beyond the first one of each frame.
constexpr double assetsBudget = 0.004;
/// Seconds of a loading frame that go in making the pictures drawn under it.
constexpr double picturesBudget = 0.010;
/// Where the sounds of the fight are, and among them those of the interface, which the menus play too.
constexpr std::string_view soundsFolder = "sounds", interfaceSoundsFolder = "sounds/interface/";

/// Each loads one asset or template, unless its owner is gone.
using Loads = std::deque<std::function<void()>>;

template <class T, class Field>
void loadLater(Loads& loads, Handle<T> owner, Field T::*field) {
    loads.emplace_back([owner, field] {
        if (owner) ((*owner).*field).get();
    });
}

/// `sounds` answers the owner's sounds.
template <class T, class Sounds>
void loadSoundsLater(Loads& loads, Handle<T> owner, Sounds sounds) {
    for (const auto sound : {&WeaponSounds::outOfAmmo, &WeaponSounds::pickedUp, &WeaponSounds::discard,
                             &WeaponSounds::ammoCollected, &WeaponSounds::headshot}) {
        loads.emplace_back([owner, sounds, sound] {
            if (owner) (sounds(*owner).*sound).get();
        });
    }
}

/// Runs the loads, the first one and then more until `budget` seconds have gone or `done` answers true; true while some
/// are left.
bool loadSome(Loads& loads, double budget, const Done& done) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration<double>(budget);
    for (bool loaded = false; !loads.empty() && !done() && (!loaded || Clock::now() < until); loaded = true) {
        const auto load = std::move(loads.front());
        loads.pop_front();
        load();
    }
    return !loads.empty() && !done();
}

} // namespace

struct Sounds::Work {
    Loads loads;
    std::vector<Handle<GameplaySound>> sounds;
    /// Those of `sounds` that only a match plays.
    std::vector<Handle<GameplaySound>> matchOnly;
    std::vector<Handle<ChainBackgroundAudio>> music;
};

Sounds::Sounds(std::shared_ptr<Work> work) : work_(std::move(work)) {}

Sounds::~Sounds() {
    // The match's view, and its music, last until the menu replaces them: the music plays out what it has queued but
    // asks for no further track, which would be made again in that frame.
    for (const auto& music : findAllObjects<BackgroundMusic>()) {
        if (!music->node().isTemplate() && std::ranges::find(work_->music, music->music) != work_->music.end())
            music->playOut();
    }
    for (const auto& sound : work_->matchOnly) {
        if (sound) sound->letGo();
    }
    for (const auto& music : work_->music) {
        for (const auto& clip : music ? music->chain : std::vector<Handle<AudioClip>>{}) {
            if (clip) clip->letGo();
        }
    }
    // Only maps have beds; their templates outlast the match.
    for (const auto& bed : findAllObjects<AmbientBed>()) {
        if (bed->clip) bed->clip->letGo();
    }
}

bool Sounds::made() const {
    return work_->loads.empty() && std::ranges::count_if(work_->sounds, [](const Handle<GameplaySound>& sound) {
                                       return sound && !sound->settle();
                                   }) == 0;
}

std::shared_ptr<Sounds> prepareSounds(const DetrixSessionDependenciesSO& dependencies) {
    const auto work = std::make_shared<Sounds::Work>();
    const Handle<DetrixSessionDependenciesSO> owner(&dependencies);
    work->loads.emplace_back([weak = std::weak_ptr<Sounds::Work>(work), owner] {
        const auto alive = weak.lock();
        if (!alive || !owner) return;
        const Handle<GameController> view = owner->gameController.get();
        for (const auto& player :
             view ? view->getComponentsInChildren<BackgroundMusic>(true) : std::vector<Handle<BackgroundMusic>>{}) {
            alive->music.push_back(player->music);
            // Let go by a match before, its clips start anew as they are asked.
            for (const auto& clip : player->music ? player->music->chain : std::vector<Handle<AudioClip>>{}) {
                if (clip) clip->ready();
            }
        }
    });
    for (auto& path : Resources::list(soundsFolder)) {
        work->loads.emplace_back([weak = std::weak_ptr<Sounds::Work>(work), path = std::move(path)] {
            const auto alive = weak.lock();
            if (!alive) return;
            const auto sound = Resources::load<GameplaySound>(path);
            if (!sound) return;
            // Let go by a match before, it starts anew.
            sound->settle();
            alive->sounds.push_back(sound);
            if (!path.starts_with(interfaceSoundsFolder)) alive->matchOnly.push_back(sound);
        });
    }
    vrk::ASync::EveryFrame([weak = std::weak_ptr<Sounds::Work>(work)] {
        const auto alive = weak.lock();
        if (!alive) return false;
        const AudioClip::MadeAside aside;
        return loadSome(alive->loads, assetsBudget, [] { return false; });
    });
    // The music and the map's bed start by themselves once made, so only the fight's sounds are waited for.
    return std::make_shared<Sounds>(work);
}

void preparePictures(Done done) {
    vrk::ASync::EveryFrame([done = std::move(done)] {
        if (done()) return false;
        // The large levels that workers rasterised are handed over by the frame's own call, one a frame: with this
        // one, two of the map's drawings of 3,200 by 900 pixels took their storage and upload in one frame, 21 to 29
        // ms.
        if (kestrum::Sprite::waitingLevelCount() > 0) kestrum::Sprite::makeWaitingLevels(picturesBudget, false);
        return true;
    });
}

// Made the first time a message needs them, they cost a frame of the fight 5 to 10 ms. They outgrow the first glyph
// page, and the larger one that follows holds them all, so a second round puts back those of the first page.
void prepareGlyphs() {
    struct Work {
        std::vector<kestrum::FontFace*> faces;
        size_t face = 0;
        char32_t code = firstPrintable;
        int round = 0;
    };
    const auto work = std::make_shared<Work>();
    for (const std::string_view name : matchFonts) {
        if (const auto font = kestrum::Resources::load<kestrum::Font>(name)) {
            for (const bool bold : {false, true}) work->faces.push_back(&font->face(bold));
        }
    }
    vrk::ASync::EveryFrame([work] {
        using Clock = std::chrono::steady_clock;
        const auto until = Clock::now() + std::chrono::duration<double>(glyphsBudget);
        for (bool made = false; work->face < work->faces.size() && (!made || Clock::now() < until); made = true) {
            kestrum::FontFace& face = *work->faces[work->face];
            if (const auto glyph = face.glyph(work->code); glyph.index != 0)
                kestrum::GlyphAtlas::find(face, glyph.index);
            if (work->code++ == lastPrintable) {
                work->code = firstPrintable;
                ++work->face;
            }
            if (work->face == work->faces.size() && work->round++ == 0) work->face = 0;
        }
        return work->face < work->faces.size();
    });
}

// Made at the fight's first tint or death, each cost that frame 10 to 20 ms of the software driver's compiling.
void prepareDrawing() {
    const auto step = std::make_shared<int>(0);
    vrk::ASync::EveryFrame([step] { return kestrum::Graphics::prepareDrawing((*step)++); });
}

// A picture that the fight shows for the first time then makes none of its frames wait for the driver, and each page's
// second storage is made here, where the fight's first write into the page made it: 16 MB cleared by the software
// driver, 20 ms. Pages made later in the loading take theirs in a later frame.
void prepareRenewal(Done done) {
    vrk::ASync::EveryFrame([done = std::move(done)] {
        if (done()) return false;
        kestrum::Atlas::prepareRenewal();
        return true;
    });
}

// Made as the loading screen goes, they cost that frame of the match 5 to 8 ms.
void prepareControls(const DetrixSession& session) {
    const auto* input = dynamic_cast<const LocalInputSO::Init*>(session.localInput().get());
    if (!input) return;
    const auto prepare = [](const SceneNode& holder) {
        if (const auto canvas = holder.getComponent<kestrum::Canvas>()) canvas->preparePictures();
    };
    if (const auto touch = input->maybeTouchInput()) prepare(touch->node());
    if (const auto* keyboard = input->maybeKeyboardInput()) prepare(keyboard->backing()->node());
}

// A sound is synthesised as it loads: an explosion's five variants took the fight's frame 20 ms.
void prepareAssets(Handle<GameConfigAsset> config, Done done) {
    const auto loads = std::make_shared<Loads>();
    for (const auto& impact : KestrumDB::AllOf<ImpactDataAsset>()) {
        loadLater(*loads, impact, &ImpactDataAsset::hitSound);
        loadLater(*loads, impact, &ImpactDataAsset::template_);
    }
    for (const auto& item : KestrumDB::AllOf<ItemTypeDataAsset>()) {
        loadLater(*loads, item, &ItemTypeDataAsset::template_);
        loadLater(*loads, item, &ItemTypeDataAsset::pickUpSound);
    }
    for (const auto& weapon : KestrumDB::AllOf<RangedWeaponDataAsset>()) {
        loadLater(*loads, weapon, &RangedWeaponDataAsset::weaponTemplate);
        loadLater(*loads, weapon, &RangedWeaponDataAsset::crosshair);
        loadSoundsLater(*loads, weapon, [](const RangedWeaponDataAsset& owner) -> const WeaponSounds& {
            return owner.weaponSoundsOverride;
        });
    }
    for (const auto& body : KestrumDB::AllOf<GameBodyReferenceAsset>())
        loadLater(*loads, body, &GameBodyReferenceAsset::anchorableBody);
    if (config) {
        loads->emplace_back([config] {
            if (!config) return;
            const auto& effects = config->inGameEffects;
            for (const auto* particles :
                 {&effects.particlesTeleportFromTemplate, &effects.particlesTeleportToTemplate,
                  &effects.particlesFireExtinguishTemplate, &effects.particlesTeleportFromTemplateAssassin,
                  &effects.particlesTeleportToTemplateAssassin})
                particles->get();
            for (const auto* sound : {&effects.soundTeleportFrom, &effects.soundTeleportTo, &effects.soundExtinguish,
                                      &effects.soundLaunchPad, &effects.soundGhostSoulParticleAppeared,
                                      &effects.soundGhostSoulParticleLanded, &effects.soundTeleportFromAssassin,
                                      &effects.soundTeleportToAssassin})
                sound->get();
        });
        loads->emplace_back([config] {
            if (!config) return;
            const auto& numbers = config->indicatorsData;
            for (const auto* indicator :
                 {&numbers.healthGained, &numbers.healthLost, &numbers.armorGet, &numbers.ammoGet, &numbers.headshot,
                  &numbers.conquestGainedScoreYourTeam, &numbers.conquestGainedScoreEnemyTeam})
                indicator->get();
            numbers.crosshairHitIndicator.get();
        });
        loadSoundsLater(*loads, config, [](const GameConfigAsset& owner) -> const WeaponSounds& {
            return owner.weapons.defaultSounds;
        });
    }
    vrk::ASync::EveryFrame([loads, done = std::move(done)] { return loadSome(*loads, assetsBudget, done); });
}

} // namespace game::MatchPreparation
