#include "menus/framework/menus_preview.h"

#include "platform/engine/content/resources.h"
#include "platform/engine/system/preference_store.h"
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
    shown_ = instantiate(Resources::require<SceneNode>(chosen), Handle<SceneNode>(&node()));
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
