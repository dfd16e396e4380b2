#include "menus/widgets/slideshow.h"

#include "game/utils/playable_director_utils.h"
#include "reactive/streams/observable_ops.h"
#include "toolkit/components/dispose_tracker.h"
#include "toolkit/tweens/tween_manager.h"

namespace menus {

Future<TweenCallback::Event> Slideshow::play() {
    node().setActive(true);
    const TweenManagerPtr manager = PlayableDirectorUtils::toTween(director);
    manager->play();
    IDisposableTracker& tracker = asDisposableTracker(Handle<SceneNode>(&node()));
    const auto ends = manager->onEnd();
    ends.subscribe(tracker, [node = Handle<SceneNode>(&node())](TweenCallback::Event) {
        if (node) node->setActive(false);
    });
    // The manager is held by the runner while it plays and by these subscriptions until the node goes.
    tracker.track([manager] {});
    return ObservableOps::toFuture(ends, tracker);
}

} // namespace menus
