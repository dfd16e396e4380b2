#include "game/sounds/gameplay_sound.h"

#include <numeric>

#include "game/sounds/ambience.h"
#include "game/sounds/continuous_sound_player.h"
#include "game/sounds/sound_system.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/system/random.h"
#include "toolkit/nodes/scene_node_pool.h"
#include "toolkit/runtime.h"

namespace game {

/// A pooled node that plays one clip and then returns to its pool.
class SimpleSoundPlayer final : public SceneComponent {
public:
    using Pool = SceneNodePool<Handle<SimpleSoundPlayer>>;

    struct SharedPool {
        std::shared_ptr<Pool> pool = Pool::a(Pool::Init::noReparenting("Game Audio sources", [] {
            return SceneNode::create("Pooled Game Audio")->addComponent<SimpleSoundPlayer>();
        }));
    };
    static Pool& pool() { return *untilReset<SharedPool>().pool; }

    Vector2 position() const { return position_; }

    void wakeUp(GameplaySoundSimple& sound, Handle<AudioClip> clip, float volume, Vector2 position, float pan,
                Handle<AudioMixerGroup> group) {
        source_->clip = clip;
        source_->volume = sound.volumeRange.random() * volume;
        source_->pitch = sound.pitchRange.random();
        source_->panStereo = pan;
        source_->outputAudioMixerGroup = group ? group : sound.outputGroup();
        source_->play();
        position_ = position;
        sound_ = sound;
        if (sound.limiter) sound.activeSounds_.push_back(this);
    }

    void stop() {
        if (sound_.isNull()) return;
        if (sound_) std::erase(sound_->activeSounds_, Handle(this));
        sound_ = nullptr;
        source_->stop();
        source_->clip = nullptr;
        pool().release(this);
    }

private:
    void awake() override { source_ = node().addComponent<AudioSource>(); }
    void update() override {
        if (!source_->isPlaying()) stop();
    }

    Handle<AudioSource> source_;
    /// Null while idle.
    Handle<GameplaySoundSimple> sound_;
    Vector2 position_;
};

Handle<AudioMixerGroup> GameplaySound::outputGroup() const { return group ? group : fallbackAudioMixerGroup; }

void GameplaySound::playIfSet(Handle<GameplaySound> sound, float volume) {
    if (sound) sound->play(volume);
}

bool GameplaySoundSimple::isCrowdedAt(Vector2 position) const {
    constexpr float nearby = 10;
    const auto isNear = [&](const auto& player) {
        return (player->position() - position).sqrMagnitude() <= nearby * nearby;
    };
    return limiter &&
           std::count_if(activeSounds_.begin(), activeSounds_.end(), isNear) >= limiter.get().maxSimultaneousSounds;
}

void GameplaySoundSimple::afterRead() {
    if (variants <= 1) return;
    const std::size_t written = clips.size();
    for (std::size_t i = 0; i < written; ++i) {
        if (!clips[i]) continue;
        // A variant whose noise leans to one side would thump as it starts and stops: the next one is taken instead.
        constexpr double leaning = 0.004 * INT16_MAX;
        for (int made = 1, variant = 1; made < variants && variant < 8 * variants; ++variant) {
            const auto clip = create<AudioClip>();
            static_cast<SoundRecipe&>(*clip) = clips[i]->variant(variant);
            clip->afterRead();
            const auto& samples = *clip->samples();
            const double mean =
                std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
            if (std::abs(mean) > leaning) continue;
            clips.push_back(clip);
            ++made;
        }
    }
}

void GameplaySoundSimple::play(float volume, Vector2 position, float pan, Handle<AudioMixerGroup> group) {
    if (clips.empty() || isCrowdedAt(position)) return;
    const auto clip = clips[Random::range(0, static_cast<int>(clips.size()))];
    SimpleSoundPlayer::pool().borrow()->wakeUp(*this, clip, volume, position, pan, group);
}

void GameplaySoundContinuous::play(float) {
    vrk::Log::d().warn(format("Playing continuous sound as simple sound '{0}'", name()));
    sounds::ContinuousSoundPlayer::play(*this, nullptr, None, nullptr);
}

void GameplaySoundContinuous::play(Handle<Transform> position, Vector2 viewportPosition, Handle<Transform> endPoint) {
    sounds::ContinuousSoundPlayer::play(*this, position, some(viewportPosition), endPoint);
}

void registerSoundTypes() {
    // `GameInit` runs the continuous sounds' tick.
    registerObjectTypes<GameplaySoundStrength, GameplaySoundSimple, GameplaySoundContinuous, PlayContinuousGameSound,
                        BackgroundMusic, AmbientBed>();
}

} // namespace game
