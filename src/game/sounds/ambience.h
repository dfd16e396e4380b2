#pragma once

#include "game/base.h"
#include "platform/engine/audio/audio_source.h"
#include "toolkit/sounds/continuous_sound.h"

namespace game {

/// Sets the mixer parameters that the player's settings drive: "Sounds" from the sound level and "Music" from the
/// music level, each 0 to 1 and heard as decibels.
void applyAudioLevels();

/// Decibels of a level from 0 to 1; -80 (silence) for none.
float levelDecibels(float level);

/// Music that plays through `group` while "music-enabled" is on, at the player's music level: the tracks of `music`
/// one after another and round again, each scheduled at the end of the one before on a chained player of its own node.
class BackgroundMusic final : public SceneComponent {
public:
    /// Where `play` finds music by name, and the group it plays through when it names none.
    static constexpr std::string_view folder = "audio/themes/", defaultGroup = "audio/music";

    Handle<ChainBackgroundAudio> music;
    Handle<AudioMixerGroup> group;
    QEL_FIELDS(music, group)

    /// The music of that name below `folder`, on a node of its own that outlasts scene loads, in place of the music
    /// that `play` started before (which fades out). Its clips are made on workers: it starts in the first frame
    /// after they are made. Throws when there is none of that name.
    static Handle<BackgroundMusic> play(std::string_view name);
    /// Stops what `play` started.
    static void stop();

    /// Null before it starts, and while its clips are being made.
    Handle<ChainBackgroundPlayer> player() const { return player_; }
    /// Plays out the clips it has queued and asks for none of its music again (`ChainBackgroundPlayer::playOut`), as a
    /// match's music does once the match lets its clips go while its view still lasts; one not started never starts.
    void playOut();

private:
    void start() override;
    void update() override;

    Handle<ChainBackgroundPlayer> player_;
    bool playingOut_ = false;
};

/// The quiet bed of a place under everything else (wind, machinery, water): one loop and a variant of it (other noise,
/// a little detuned) heard at once, half its length apart and panned to either side by `width`, so that it is wide
/// rather than one voice in the middle. It follows "sounds-enabled", and fades out when its node goes.
class AmbientBed final : public SceneComponent {
public:
    Handle<AudioClip> clip;
    Handle<AudioMixerGroup> group;
    /// 0 to 1.
    float volume = 1;
    /// 0 (both in the middle) to 1 (one at each side).
    float width = 0.7f;
    QEL_FIELDS(clip, group, volume, width)

    Handle<AudioSource> left() const { return left_; }
    Handle<AudioSource> right() const { return right_; }

private:
    void awake() override;
    /// Starts whenever it is not playing: after it is set up and after each enable, once both clips are made.
    void update() override;
    /// False while a worker makes a clip.
    bool begin();

    Handle<AudioSource> left_, right_;
    /// The variant, made once on a worker and gone with the bed (a map's bed is made anew for each match, under its
    /// loading screen), and the clip it was made of.
    Owned<AudioClip> variant_;
    Handle<AudioClip> variantOf_;
    /// Seconds of the game's clock at which it was to start, while its clips are being made.
    Option<float> askedAt_;
};

} // namespace game
