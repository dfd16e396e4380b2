#include "toolkit/android/services/video_player.h"

#include "reactive/log/log.h"
#include "toolkit/android/proxies.h"

namespace vrk::android {
namespace {

void logDebug(std::string_view message) {
    if (Log::d().isDebug()) Log::d().debug(format("{0}|{1}", "AndroidVideoPlayer", message));
}

JavaListenerProxy videoListener(std::function<void()> onVideoComplete) {
    const auto completed = [onVideoComplete](const JArgs&) {
        logDebug("completed");
        onVideoComplete();
    };
    return {"com.quillmoor.vrklib.video_player.VideoPlayerListener",
            {{"onCancel", [](const JArgs&) { logDebug("canceled"); }},
             {"onVideoComplete", completed},
             {"onVideoClick", [](const JArgs&) { logDebug("clicked"); }}}};
}

} // namespace

AndroidVideoPlayer::AndroidVideoPlayer(std::function<void()> onStartShow, std::function<void()> onVideoComplete)
    : binding_(Droid::jo("com.quillmoor.vrklib.video_player.VideoPlayerBridge")),
      onStartShow_(std::move(onStartShow)),
      onVideoComplete_(std::move(onVideoComplete)) {}

void AndroidVideoPlayer::playFromStreamingAssets(const std::string& fileName, const Url& clickUrl) {
    onStartShow_();
    binding_.callStatic("playFromStreamingAssets", fileName, clickUrl.url(), videoListener(onVideoComplete_));
}

void VideoPlayerNoOp::playFromStreamingAssets(const std::string& fileName, const Url& clickUrl) {
    if (Log::d().isDebug())
        Log::d().debug(format("{0}#{1}({2}, {3})", "VideoPlayerNoOp", "playFromStreamingAssets", fileName, clickUrl));
}

std::unique_ptr<IVideoPlayer> VideoPlayer::create(std::function<void()> onStartShow,
                                                  std::function<void()> onVideoComplete) {
    return std::make_unique<AndroidVideoPlayer>(std::move(onStartShow), std::move(onVideoComplete));
}

} // namespace vrk::android
