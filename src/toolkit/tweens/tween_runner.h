#pragma once

#include <vector>

#include "platform/engine/scene/component.h"
#include "toolkit/tweens/tween_manager.h"

namespace vrk {

/// Advances the playing managers from the engine's stages. One lives on a node named "TweenManagerRunner" that
/// survives scene loads; it is made when a manager first plays, and again if it was destroyed.
class TweenManagerRunner final : public SceneComponent {
public:
    /// The managers of one stage, in the order they were added. Changes during a pass wait for its end.
    class Tweens {
    public:
        Tweens() = default;
        Tweens(const Tweens&) = delete;
        Tweens& operator=(const Tweens&) = delete;
        ~Tweens();

        /// Sets the manager's state at once when `phase` is its own stage, so that it shows in this very frame;
        /// if that throws, the error is logged and the manager is not added.
        void add(const TweenManagerPtr& manager, KestrumPhase phase);
        void remove(const TweenManager& manager);
        /// Updates every manager; one that throws ends the pass, and the pending changes are made all the same.
        void runOn(float deltaTime);

        const std::vector<TweenManagerPtr>& current() const { return current_; }
        bool running() const { return running_; }

    private:
        void settle();

        std::vector<TweenManagerPtr> current_, toAdd_;
        /// Only compared: what they name is in `current_` or was never added.
        std::vector<const TweenManager*> toRemove_;
        bool running_ = false;
    };

    /// The live runner, made if there is none.
    static TweenManagerRunner& instance();
    /// Never makes one.
    static bool hasActiveInstance();

    void add(const TweenManagerPtr& tweenManager) { lookupSet(tweenManager->time).add(tweenManager, phase_); }
    void remove(const TweenManager& tweenManager) { lookupSet(tweenManager.time).remove(tweenManager); }
    Tweens& lookupSet(TweenTime time);
    static bool phaseEqualsTweenTime(KestrumPhase phase, TweenTime time);
    /// Keeps its value between the engine's calls.
    KestrumPhase phase() const { return phase_; }

private:
    void update() override;
    void lateUpdate() override;
    void fixedUpdate() override;

    KestrumPhase phase_ = KestrumPhase::Update;
    Tweens onUpdate, onUpdateUnscaled, onFixedUpdate, onLateUpdate, onLateUpdateUnscaled;
};

} // namespace vrk
