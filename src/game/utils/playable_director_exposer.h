#pragma once

#include "game/base.h"
#include "platform/engine/animation/timeline.h"

namespace game {

/// Lets events drive a timeline player. Without a target it does nothing.
class PlayableDirectorExposer final : public SceneComponent {
public:
    Handle<TimelinePlayer> target;
    QEL_FIELDS(target)

    void play() const {
        if (target) target->play();
    }
    void stop() const {
        if (target) target->stop();
    }
    void pause() const {
        if (target) target->pause();
    }
    void evaluate() const {
        if (target) target->evaluate();
    }

    /// Seconds.
    double duration() const { return target ? target->duration() : 0; }
    bool isPlaying() const { return target && target->isPlaying(); }
};

} // namespace game
