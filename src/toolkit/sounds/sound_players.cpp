/*
 * Starts a group of definitions with separate delays, and runs a queue in which a frame callback
 * starts the next play once the current one is over.
 */
#include "toolkit/sounds/sound_players.h"

#include "toolkit/async/async.h"

namespace vrk {

void SoundEffectGroupPlayer::playWithVolume(float volume) {
    for (const auto& sound : sounds)
        sound.soundInfo()->play(SoundInfo::PlayIn::activeScene(), volume, sound.delay().seconds());
}

void SoundSequence::play(Handle<SoundInfo> definition) {
    queue.push_back(definition);
    if (!current) playSequence();
}

void SoundSequence::playSequence() {
    if (queue.empty()) return;
    const Handle<SoundInfo> next = queue.front();
    queue.pop_front();
    current = some(next->play(SoundInfo::PlayIn::activeScene()));
    ASync::EveryFrame([self = shared_from_this()] {
        // A refused play has the empty handle, which is never playing, so the first check moves
        // on.
        if (self->current && self->current.get().isPlaying()) return true;
        self->current = None;
        self->playSequence();
        return false;
    });
}

} // namespace vrk
