#pragma once

#include <deque>

#include "core/data/duration.h"
#include "toolkit/sounds/sound_info.h"

namespace vrk {

/// Plays when called, or at each enable with `playOnEnable`, at a volume that its position may scale.
class SoundEffectPlayerBase : public SceneComponent {
public:
    bool playOnEnable = false;
    QEL_FIELDS(playOnEnable)

    /// The factor on the volume of a sound played at a world position; 1 everywhere unless replaced.
    static inline std::function<float(Vector3)> volumeFromPosition = [](Vector3) { return 1.f; };

    void play() { playAtPosition(transform().position()); }
    void playAtPosition(Vector3 position) { playWithVolume(volumeFromPosition(position)); }
    virtual void playWithVolume(float volume) = 0;

protected:
    void onEnable() override {
        if (playOnEnable) play();
    }
};

class SoundEffectPlayer final : public SoundEffectPlayerBase {
public:
    Handle<SoundInfo> soundInfo;
    QEL_DERIVED_FIELDS(SoundEffectPlayerBase, soundInfo)

    /// Nothing without a definition.
    void playWithVolume(float volume) override {
        if (soundInfo) soundInfo->play(SoundInfo::PlayIn::activeScene(), volume);
    }
};

/// Plays several definitions, each after its own delay.
class SoundEffectGroupPlayer final : public SoundEffectPlayerBase {
public:
    struct Sound {
        Handle<SoundInfo> soundInfo_;
        /// Whole milliseconds.
        Duration delay_;
        QEL_FIELDS(storedAs(soundInfo_, "_soundInfo"), storedAs(delay_, "_delay"))

        Handle<SoundInfo> soundInfo() const { return soundInfo_; }
        Duration delay() const { return delay_; }
    };

    std::vector<Sound> sounds;
    QEL_DERIVED_FIELDS(SoundEffectPlayerBase, sounds)

    /// An entry without a definition throws `NullReferenceException`, which stops the entries after it.
    void playWithVolume(float volume) override;
};

/// Plays definitions one after another: the next starts in the first frame that finds the one before stopped, and one
/// refused by its limit is passed over at once. Make it with `std::make_shared`: its frame step keeps it alive.
class SoundSequence : public std::enable_shared_from_this<SoundSequence> {
public:
    void play(Handle<SoundInfo> definition);
    void playSequence();

    bool isPlaying() const { return current.isSome(); }
    std::size_t queued() const { return queue.size(); }

private:
    std::deque<Handle<SoundInfo>> queue;
    Option<SoundInfo::AudioOperations> current;
};

} // namespace vrk
