/*
 * Plays the game's sound assets: a simple sound picks one of its clips and gives it to a pooled
 * `SimpleSoundPlayer`, while a continuous one goes to `ContinuousSoundPlayer`. A simple sound's
 * `clips` holds the file's own clips first and the variants made from them after, with `ownClips_`
 * marking the border. Variants are made at once or on a worker, and are joined to the list by
 * `settle` or `play`. `letGo` drops them and sets a flag that has the next of those two calls make
 * them again.
 */
#include "game/sounds/gameplay_sound.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <numeric>
#include <utility>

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
        // Listed only under a limiter, the one reader of this list; `stop` takes the player off
        // again.
        if (sound.limiter) sound.activeSounds_.push_back(this);
    }

    void stop() {
        // Null marks an idle player, so a second call cannot release it to the pool twice. A sound
        // destroyed while playing is not `isNull` but tests false below: its list is gone, yet the
        // player must still stop and go back.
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

// Counts the players that started within 10 units of `position`, that distance included. With a
// maximum of 3 the fourth is refused, and with 0 each one is. Without a limiter nothing is
// crowded.
bool GameplaySoundSimple::isCrowdedAt(Vector2 position) const {
    constexpr float nearby = 10;
    const auto isNear = [&](const auto& player) {
        return (player->position() - position).sqrMagnitude() <= nearby * nearby;
    };
    return limiter &&
           std::count_if(activeSounds_.begin(), activeSounds_.end(), isNear) >= limiter.get().maxSimultaneousSounds;
}

void GameplaySoundSimple::afterRead() {
    // Must be counted before the variants join, since `letGo` destroys whatever lies past this
    // index.
    ownClips_ = clips.size();
    variantsLetGone_ = false;
    makeVariants();
}

// Expects `clips` to hold just the file's own clips, as after a read or after `letGo`; otherwise
// it would make variants of variants. Under a `MadeAside` the result waits in `variantsMaking_`,
// and without one the clips are made here, on the calling thread.
void GameplaySoundSimple::makeVariants() {
    // What a worker still makes of the variants before is dropped: it makes from copies.
    variantsMaking_ = {};
    if (variants <= 1) return;
    std::vector<SoundRecipe> recipes;
    for (const auto& clip : clips) {
        if (clip) recipes.push_back(*clip);
    }
    if (AudioClip::MadeAside::active()) {
        variantsMaking_ = AudioClip::MadeAside::run(
            [recipes = std::move(recipes), variants = variants] { return makeVariants(recipes, variants); });
    } else {
        for (auto& [recipe, made] : makeVariants(recipes, variants))
            clips.push_back(create<AudioClip>(recipe, std::move(made)));
    }
}

GameplaySoundSimple::Variants GameplaySoundSimple::makeVariants(const std::vector<SoundRecipe>& recipes, int variants) {
    // A variant whose noise leans to one side would thump as it starts and stops: the next one is taken instead.
    constexpr double leaning = 0.004 * INT16_MAX;
    Variants made;
    for (const auto& recipe : recipes) {
        // `kept` starts at 1 because the file's clip counts as one: `variants` of 3 adds two, and
        // if index 2 leans, those are 1 and 3. The bound on `index`, here 23, ends the search when
        // too many lean, and the clip then gets fewer.
        for (int kept = 1, index = 1; kept < variants && index < 8 * variants; ++index) {
            SoundRecipe variant = recipe.variant(index);
            AudioClip::Made clip = AudioClip::make(variant);
            // The lean is that of the mono samples, which a panned clip keeps beside its sides.
            if (!clip.samples) clip.samples = std::make_shared<const Samples>(synthesise(variant));
            const auto& samples = *clip.samples;
            const double mean =
                std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
            // A clip of no samples has a mean of NaN, which fails this comparison, so it is kept.
            if (std::abs(mean) > leaning) continue;
            made.emplace_back(std::move(variant), std::move(clip));
            ++kept;
        }
    }
    return made;
}

void GameplaySoundSimple::remakeVariants() {
    // The exchange clears the flag as it is read, so one `letGo` leads to one remake.
    if (std::exchange(variantsLetGone_, false)) makeVariants();
}

void GameplaySoundSimple::takeVariants() {
    remakeVariants();
    if (!variantsMaking_.valid()) return;
    // `get` waits if the worker is not done. `settle` polls first to avoid that; `play` does not,
    // so a sound played early may hold up its caller.
    for (auto& [recipe, made] : variantsMaking_.get()) clips.push_back(create<AudioClip>(recipe, std::move(made)));
}

bool GameplaySoundSimple::settle() {
    remakeVariants();
    // Each clip is asked, as one let go starts anew when asked.
    const bool made = std::ranges::count_if(clips, [](const auto& clip) { return clip && !clip->ready(); }) == 0;
    // A wait of zero seconds only asks whether the worker is done, so this can be called again in
    // each frame until it answers true.
    if (variantsMaking_.valid() && variantsMaking_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    // What is taken is made.
    takeVariants();
    return made;
}

void GameplaySoundSimple::letGo() {
    // Dropped first, so that variants still being made cannot join after the clips are let go.
    variantsMaking_ = {};
    // The variants were created here and are destroyed here, while the file's clips stay in the
    // list and give up only their samples. The `min` below keeps `resize` from adding null clips
    // should the list have become shorter than `ownClips_`.
    for (std::size_t i = ownClips_; i < clips.size(); ++i) destroy(clips[i]);
    clips.resize(std::min(ownClips_, clips.size()));
    for (const auto& clip : clips) {
        if (clip) clip->letGo();
    }
    variantsLetGone_ = true;
}

void GameplaySoundSimple::play(float volume, Vector2 position, float pan, Handle<AudioMixerGroup> group) {
    // Comes before the pick, so that the variants take part in it.
    takeVariants();
    if (clips.empty() || isCrowdedAt(position)) return;
    const auto clip = clips[Random::range(0, static_cast<int>(clips.size()))];
    SimpleSoundPlayer::pool().borrow()->wakeUp(*this, clip, volume, position, pan, group);
}

bool GameplaySoundContinuous::settle() {
    // Both are asked, as one let go starts anew when asked.
    return std::ranges::count_if(std::array{preloop, loop}, [](const auto& clip) { return clip && !clip->ready(); }) ==
           0;
}

void GameplaySoundContinuous::letGo() {
    for (const auto& clip : {preloop, loop}) {
        if (clip) clip->letGo();
    }
}

void GameplaySoundContinuous::play(float) {
    vrk::Log::d().warn(format("Playing continuous sound as simple sound '{0}'", name()));
    // With no position there is no player to match, so each call starts another, which nothing
    // pings and which ends once `timeout` has passed. The volume passed in is not used.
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
