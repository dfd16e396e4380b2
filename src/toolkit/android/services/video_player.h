#pragma once

#include "core/data/url.h"
#include "toolkit/android/binding.h"

namespace vrk::android {

class IVideoPlayer {
public:
    virtual ~IVideoPlayer() = default;

    /// Plays a video that is packaged with the application.
    virtual void playFromStreamingAssets(const std::string& fileName, const Url& clickUrl) = 0;
};

class AndroidVideoPlayer final : public IVideoPlayer {
public:
    /// `onStartShow` runs inside each play call, `onVideoComplete` later on the main thread.
    AndroidVideoPlayer(std::function<void()> onStartShow, std::function<void()> onVideoComplete);

    void playFromStreamingAssets(const std::string& fileName, const Url& clickUrl) override;

private:
    JavaObject binding_;
    std::function<void()> onStartShow_;
    std::function<void()> onVideoComplete_;
};

class VideoPlayerNoOp final : public IVideoPlayer {
public:
    void playFromStreamingAssets(const std::string& fileName, const Url& clickUrl) override;
};

namespace VideoPlayer {
std::unique_ptr<IVideoPlayer> create(std::function<void()> onStartShow, std::function<void()> onVideoComplete);
} // namespace VideoPlayer

} // namespace vrk::android
