#pragma once

#include "core/time/unix_time.h"
#include "menus/framework/screen_type.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/async/async.h"
#include "toolkit/screens/screen.h"

namespace menus {

/// A menu screen that the screen controller can show.
class IUsableGameScreen : public virtual IUsableScreen<GameScreenType> {};

/// The base of every screen's runtime part, over the screen's component. The component belongs to the scene.
template <class Backing>
class GameScreen : public DefaultScreen<GameScreenType>, public IUsableGameScreen {
public:
    /// The screens of the menu pass no suffix.
    GameScreen(Handle<Backing> backing, GameScreenType screenType, Option<std::string> nameSuffix = None)
        : DefaultScreen<GameScreenType>(screenType, std::move(nameSuffix)),
          backing(backing),
          sceneNode_(&backing->node()) {}

    ~GameScreen() override {
        if (everySecondRoutine) everySecondRoutine->Dispose();
    }

    Handle<SceneNode> sceneNode() const override { return sceneNode_; }

    /// Ticks `secondsRx` once a second while entered.
    void onEnter() override {
        everySecondRoutine = ASync::EveryXSeconds(1.f, [seconds = secondsRx] {
            seconds.setValue(UnixTime::now());
            return true;
        });
        DefaultScreen<GameScreenType>::onEnter();
    }

    void onLeave() override {
        if (everySecondRoutine) everySecondRoutine->Dispose();
        everySecondRoutine = nullptr;
        DefaultScreen<GameScreenType>::onLeave();
    }

    const Handle<Backing> backing;
    /// Now, refreshed once a second while the screen is entered: count-downs and timers read it.
    RxRef<UnixTime> secondsRx{UnixTime::now()};

protected:
    FrameRoutinePtr everySecondRoutine;

private:
    Handle<SceneNode> sceneNode_;
};

} // namespace menus
