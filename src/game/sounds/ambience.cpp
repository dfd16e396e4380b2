#include "game/sounds/ambience.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/scene/scene.h"
#include "progression/metagame/game_settings.h"
#include "toolkit/runtime.h"
#include "toolkit/sounds/audio_settings.h"
#include "toolkit/sounds/continuous_sound.h"

namespace game {
namespace {

/// The mixer that the settings drive, and its parameters.
constexpr std::string_view mixerPath = "audio/mixer";

struct Playing {
    Handle<BackgroundMusic> music;
};

/// Seconds into a loop `length` long; 0 in one of no samples (a recipe that makes none), where the remainder is NaN.
float within(float seconds, float length) { return length > 0 ? std::fmod(seconds, length) : 0.f; }

} // namespace

float levelDecibels(float level) { return level > 0.0001f ? 20 * std::log10(std::min(level, 1.f)) : -80; }

void applyAudioLevels() {
    const auto mixer = Resources::load<AudioMixer>(mixerPath);
    if (!mixer) return;
    auto& settings = GameSettings::instance();
    mixer->setFloat("Sounds", levelDecibels(settings.soundLevel.value()));
    mixer->setFloat("Music", levelDecibels(settings.musicLevel.value()));
}

Handle<BackgroundMusic> BackgroundMusic::play(std::string_view name) {
    Handle<ChainBackgroundAudio> music;
    {
        // The menu's theme takes a second to make: the frames go on meanwhile, and it starts once it is made.
        const AudioClip::MadeAside aside;
        music = Resources::require<ChainBackgroundAudio>(std::string(folder) + std::string(name));
    }
    stop();
    const auto node = SceneNode::create("Background Music");
    dontDestroyOnLoad(node);
    const auto player = node->addComponent<BackgroundMusic>();
    player->music = music;
    untilReset<Playing>().music = player;
    return player;
}

void BackgroundMusic::stop() {
    auto& playing = untilReset<Playing>().music;
    if (playing) destroy(&playing->node());
    playing = nullptr;
}

void BackgroundMusic::start() {
    if (!music) return;
    if (!group) group = Resources::load<AudioMixerGroup>(defaultGroup);
    update();
}

void BackgroundMusic::playOut() {
    playingOut_ = true;
    if (player_) player_->playOut();
}

void BackgroundMusic::update() {
    if (!player_) {
        if (playingOut_ || !music ||
            !std::ranges::all_of(music->chain, [](const auto& clip) { return !clip || clip->ready(); }))
            return;
        player_ = node().addComponent<ChainBackgroundPlayer>();
        player_->init(music);
    }
    applyAudioLevels();
    const float volume = AudioSettings::musicEnabled().value() ? 1.f : 0.f;
    for (const auto& source : {player_->currentSource, player_->nextSource}) {
        if (!source) continue;
        source->outputAudioMixerGroup = group;
        source->volume = volume;
    }
}

void AmbientBed::awake() {
    left_ = node().addComponent<AudioSource>();
    right_ = node().addComponent<AudioSource>();
}

bool AmbientBed::begin() {
    if (variantOf_ != clip) {
        variant_ = create<AudioClip>();
        static_cast<SoundRecipe&>(*variant_) = clip->variant(1);
        // Under a match's loading screen, on a worker.
        variant_->afterRead();
        variantOf_ = clip;
    }
    if (!askedAt_) askedAt_ = some(Time::unscaledTime());
    if (!clip->ready() || !variant_->ready()) return false;
    // Where it would be had it started when asked, so that what is heard does not hang on how soon a worker made it.
    const float late = Time::unscaledTime() - askedAt_.get();
    askedAt_ = None;
    for (const auto& source : {left_, right_}) {
        source->clip = source == left_ ? clip : variant_;
        source->loop = true;
        source->outputAudioMixerGroup = group;
    }
    left_->panStereo = -width;
    right_->panStereo = width;
    left_->setTime(within(late, clip->length()));
    right_->setTime(within(late + variant_->length() / 2, variant_->length()));
    left_->play();
    right_->play();
    return true;
}

void AmbientBed::update() {
    if (!clip || !left_ || !right_) return;
    if (!left_->isPlaying() && !begin()) return;
    // The two together are as loud as one at `volume`.
    const float each = AudioSettings::soundsEnabled().value() ? volume / std::numbers::sqrt2_v<float> : 0.f;
    left_->volume = right_->volume = each;
}

} // namespace game
