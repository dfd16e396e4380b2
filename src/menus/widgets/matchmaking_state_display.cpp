/*
 * Shows and hides the waiting panel by running one timeline forwards or backwards, and writes the
 * counter into it. Each update sets the timeline's direction and, when there is progress, rewrites
 * the text. The callback at the timeline's start switches the panel's node and the visibility
 * value together.
 */
#include "menus/widgets/matchmaking_state_display.h"

#include "core/pools/list_pool.h"
#include "core/text/format_to.h"
#include "toolkit/tweens/builders.h"
#include "toolkit/tweens/timeline.h"
#include "toolkit/tweens/tween.h"

namespace menus {

MatchmakingStateDisplay::Init::Init(Handle<MatchmakingStateDisplay> backing, IDisposableTracker& tracker)
    : backing(backing) {
    backing->node().setActive(true);
    backing->visuals->node().setActive(false);
    // Played backwards, the sequence reaches this callback after the slide, so the panel stays
    // active until it is off screen.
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
    if (maybeProgress.isNone()) return;
    // A tick builds its text in a lent string, so that it needs no new one.
    auto& pool = StringBuilderPool::Instance();
    std::string text = pool.Borrow();
    matchmakingCounterText(text, *backing, maybeProgress.get());
    backing->text->setText(text);
    // Given back only after the label has taken the text, since the next borrower may overwrite
    // the string.
    pool.Release(std::move(text));
}

void matchmakingCounterText(std::string& out, const MatchmakingStateDisplay& display,
                            const MatchmakingStateDisplay::ProgressTime& progress) {
    // 125 seconds give 2 and 5, which the default template shows as 2:05; 3700 seconds give 61:40.
    const std::int32_t minutes = progress.secondsPassed / 60, seconds = progress.secondsPassed % 60;
    if (progress.eta.isSome()) {
        const std::int32_t eta = progress.eta.get();
        formatTo(out, display.template_, minutes, seconds, eta / 60, eta % 60);
        return;
    }
    formatTo(out, display.templateWithoutEta, minutes, seconds);
}

} // namespace menus
