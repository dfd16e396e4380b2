#pragma once

#include <functional>
#include <map>

#include "menus/framework/event_stream.h"
#include "platform/engine/scene/node.h"
#include "reactive/trackers/disposable_tracker.h"

namespace menus {

/// Shows one menu template with sample data, for looking at its layout at any window size:
///
///     stravelle --scene scenes/devtools/menus_preview --pref MenusPreview:template=templates/menus/popups/message
///         --pref MenusPreview:sample=twoButtons --frames 10 --size 1920x1080 --screenshot message.png
///
/// A screen's own sample fills its runtime part; each registers under the template's path with `addSample`, and may
/// offer variants by name. Events that the sample's controls push are logged and accepted.
class MenusPreview final : public SceneComponent {
public:
    /// Set up the instance of the template; the variant is the text of "MenusPreview:sample", maybe empty.
    using Sample = std::function<void(Handle<SceneNode> root, const std::string& variant, MenusPreview& preview)>;

    /// Read from "MenusPreview:template" when that is set.
    std::string templatePath;
    QEL_FIELDS(templatePath)

    static void addSample(std::string templatePath, Sample sample);

    /// Logs each event and accepts it.
    EventStream events;
    /// Ends with the preview: what a sample subscribes.
    DisposableTracker tracker;
    /// What a sample keeps alive, such as a runtime part.
    std::vector<std::shared_ptr<void>> keep;

    Handle<SceneNode> shown() const { return shown_; }

protected:
    void start() override;
    void onDestroy() override;

private:
    Handle<SceneNode> shown_;
};

} // namespace menus
