#pragma once

#include "menus/base.h"
#include "platform/engine/animation/timeline.h"
#include "reactive/futures/future.h"
#include "toolkit/references/tag_template.h"
#include "toolkit/tweens/timeline.h"

namespace menus {

/// The slides before the very first tutorial match, authored as one timeline.
class Slideshow final : public SceneComponent {
public:
    Handle<TimelinePlayer> director;
    QEL_FIELDS(storedAs(director, "_director"))

    /// Shows and plays the slides once; the future completes, and the slideshow hides, at their end.
    Future<TweenCallback::Event> play();
};

using SlideshowTemplate = TagTemplate<Slideshow>;

} // namespace menus
