/*
 * Runs one fade at a time, with the callbacks waiting for it held in a record shared between the
 * component and the routine. The routine reaches the component only through a handle, so it can
 * finish and call them after the component is gone.
 */
#include "game/match/hud/exit_shade.h"

#include "toolkit/async/async.h"
#include "toolkit/async/fade_steps.h"

namespace game {
namespace {

// Given to callers who join a running fade: it ends at once and does not wait for that fade.
Routine nothing() { co_return; }

} // namespace

FrameRoutinePtr ExitShade::fadeIn(std::function<void()> then) {
    // Calling an empty std::function throws, so it becomes one that does nothing.
    if (!then) then = [] {};
    if (fading_) {
        fading_->then.push_back(std::move(then));
        return ASync::StartFrameRoutine(nothing());
    }
    fading_ = std::make_shared<Fading>();
    fading_->then.push_back(std::move(then));
    return ASync::StartFrameRoutine(fade(Handle<ExitShade>(this), fading_, duration));
}

void ExitShade::setProgress(float progress) {
    if (!image.get()) return;
    Color color = image->color();
    color.a = curve.evaluate(progress);
    image->setColor(color);
}

Routine ExitShade::fade(Handle<ExitShade> self, std::shared_ptr<Fading> fading, qel::lib::Duration duration) {
    auto steps = fadeSteps(duration, TimeScale::UnscaledTime, [self](float progress) {
        if (auto* shade = self.get()) shade->setProgress(progress);
    });
    co_yield steps;
    // Cleared before the callbacks run, so fading() is already false inside them. The comparison
    // leaves a newer fade's record alone.
    if (auto* shade = self.get(); shade && shade->fading_ == fading) shade->fading_ = nullptr;
    // By index: one may add another, which then runs in this same pass.
    for (std::size_t i = 0; i < fading->then.size(); ++i) {
        const auto then = std::move(fading->then[i]);
        then();
    }
}

} // namespace game
