#include "menus/framework/menus_preview.h"

#include "platform/engine/content/resources.h"
#include "platform/engine/system/preference_store.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "reactive/log/log.h"

namespace menus {
namespace {

std::map<std::string, MenusPreview::Sample, std::less<>>& samples() {
    static std::map<std::string, MenusPreview::Sample, std::less<>> registered;
    return registered;
}

} // namespace

void MenusPreview::addSample(std::string templatePath, Sample sample) {
    samples()[std::move(templatePath)] = std::move(sample);
}

void MenusPreview::start() {
    const std::string chosen = preferences().getString("MenusPreview:template", templatePath);
    const std::string variant = preferences().getString("MenusPreview:sample");
    // Preferences outlive the run; the next run without them shows the scene's own choice.
    preferences().deleteKey("MenusPreview:template");
    preferences().deleteKey("MenusPreview:sample");
    events = EventStream{
        .push =
            [](const ScreenEventPtr& event) {
                Log::d().info(format("Preview event: {0}", screenEventText(*event)));
                return true;
            },
        .forcePush =
            [](const ScreenEventPtr& event) { Log::d().info(format("Preview event: {0}", screenEventText(*event))); },
        .blockEvents = AtLeastOne(),
    };
    // Parts of screens, such as rows and menus, have no canvas of their own: they get the menus' usual one. It is the
    // outermost, so it sets the units of a template's own canvas too, as the main scene's menu canvas does: at least
    // the designed size both ways.
    const auto canvas = SceneNode::create("PreviewCanvas");
    canvas->transform().setParent(&node().transform());
    canvas->addComponent<Canvas>();
    canvas->addComponent<CanvasScaler>();
    shown_ = instantiate(Resources::require<SceneNode>(chosen), canvas);
    const auto sample = samples().find(chosen);
    if (sample != samples().end()) {
        sample->second(shown_, variant, *this);
    } else {
        Log::d().warn(format("No sample data for {0}: it shows as its template stands.", chosen));
    }
}

void MenusPreview::onDestroy() {
    tracker.Dispose();
    keep.clear();
}

} // namespace menus
