#include "menus/widgets/matchmaking_state_display.h"

#include "toolkit/tweens/builders.h"
#include "toolkit/tweens/timeline.h"
#include "toolkit/tweens/tween.h"

namespace menus {

MatchmakingStateDisplay::Init::Init(Handle<MatchmakingStateDisplay> backing, IDisposableTracker& tracker)
    : backing(backing) {
    backing->node().setActive(true);
    backing->visuals->node().setActive(false);
    const auto show = Tween<>::callback([visuals = backing->visuals, visible = isVisible_](TweenCallback::Event event) {
        if (visuals) visuals->node().setActive(event.playingForwards);
        visible.setValue(event.playingForwards);
    });
    const auto slide =
        Tweener<>::tweenAnchoredPosition(backing->visuals, backing->positionOffScreen, Vector2::zero,
                                         SimpleSerializedEase_::toEase(backing->ease), backing->duration);
    tm_ = TweenManagerExts::managed(TweenTimeline::sequential(show, slide).build());
    tracker.track(tm_);
}

void MatchmakingStateDisplay::Init::updateState(const Option<ProgressTime>& maybeProgress) {
    tm_->resume(maybeProgress.isSome());
    if (maybeProgress.isSome()) backing->text->setText(matchmakingCounterText(*backing, maybeProgress.get()));
}

std::string matchmakingCounterText(const MatchmakingStateDisplay& display,
                                   const MatchmakingStateDisplay::ProgressTime& progress) {
    const std::int32_t minutes = progress.secondsPassed / 60, seconds = progress.secondsPassed % 60;
    if (progress.eta.isSome()) {
        const std::int32_t eta = progress.eta.get();
        return format(display.template_, minutes, seconds, eta / 60, eta % 60);
    }
    return format(display.templateWithoutEta, minutes, seconds);
}

} // namespace menus
