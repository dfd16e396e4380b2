#include "toolkit/nodes/timeline_exts.h"

#include "platform/engine/scene/node.h"
#include "toolkit/log/kestrum_log.h"

namespace vrk::TimelinePlayerExts {
namespace {

bool checkActive(TimelinePlayer& director, bool logError, std::string_view wish,
                 Handle<TimelineAsset> asset = nullptr) {
    if (director.isActiveAndEnabled()) return true;
    if (logError)
        Log::d().error(format(wish, asset) + "\nThis does not work, ensure the director is active and enabled.",
                       logContext(Handle<TimelinePlayer>(director)));
    return false;
}

constexpr std::string_view wantedToPlay = "Wanted to play {0} on director";

} // namespace

void playSimple(TimelinePlayer& director, Handle<TimelineAsset> asset, bool logErrorIfInactive) {
    checkActive(director, logErrorIfInactive, wantedToPlay, asset);
    director.node().setActive(true);
    director.setEnabled(true);
    director.play(asset);
}

void setInitial(TimelinePlayer& director, Handle<TimelineAsset> asset, bool logErrorIfInactive) {
    checkActive(director, logErrorIfInactive, "Wanted to set initial state for {0}", asset);
    director.play(asset);
    director.stop();
}

void jumpToEnd(TimelinePlayer& director, bool logErrorIfInactive) {
    if (checkActive(director, logErrorIfInactive, "Wanted to jump to end on director") && director.asset)
        director.setTime(director.duration());
}

bool isPlaying(const TimelinePlayer& director) {
    return !math::approximately(static_cast<float>(director.time()), static_cast<float>(director.asset->duration()));
}

Routine play(Handle<TimelinePlayer> director, Handle<TimelineAsset> asset, bool logErrorIfInactive) {
    return playWithCancel(
        director, asset, [] { return true; }, logErrorIfInactive);
}

Routine play(Handle<TimelinePlayer> director) { co_yield play(director, director->asset, true); }

Routine playWithCancel(Handle<TimelinePlayer> director, Handle<TimelineAsset> asset,
                       std::function<bool()> continuePlaying, bool logErrorIfInactive) {
    if (!checkActive(*director, logErrorIfInactive, wantedToPlay, asset)) co_return;
    playSimple(*director, asset, false);
    while (isPlaying(*director)) {
        if (!continuePlaying()) co_return jumpToEnd(*director, true);
        co_yield nextFrame;
    }
}

} // namespace vrk::TimelinePlayerExts
