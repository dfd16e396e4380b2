/*
 * Wraps a timeline player in a managed tween whose updates set the player's time and then evaluate
 * it.
 */
#include "game/utils/playable_director_utils.h"

#include "platform/engine/animation/timeline.h"
#include "toolkit/tweens/builders.h"
#include "toolkit/tweens/eases.h"
#include "toolkit/tweens/timeline.h"

namespace game {

TweenManagerPtr PlayableDirectorUtils::toTween(Handle<TimelinePlayer> director) {
    // Read once, so the tween keeps this length. The handle is used unchecked and must be set.
    const auto duration = static_cast<float>(director->duration());
    director->stop();
    director->clock = TimelineClock::Manual;
    director->playOnAwake = false;
    director->setTime(0);
    director->evaluate();

    // The value runs linearly from 0 to the duration in that same time, so 1.5 seconds into the
    // tween the player stands at 1.5.
    const auto time =
        std::make_shared<const Tween<float>>(0.f, duration, false, Eases::linear, TweenOps::float_, duration);
    const auto tweener = Tweener<void, void>::a<float, Handle<TimelinePlayer>>(
        time, director, [](const float& seconds, const Handle<TimelinePlayer>& player, bool) {
            player->setTime(seconds);
            player->evaluate();
        });
    return TweenManagerExts::managed(TweenTimeline::builder().insert(0, tweener).build(), TweenTime::OnUpdate);
}

} // namespace game
