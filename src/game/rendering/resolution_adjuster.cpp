/*
 * Judges frame times window by window and moves along a list of factors that scale the initial
 * screen size. `update` gathers frame lengths and, once a window is full, may pick a neighbouring
 * step for `setResolutionFactor`, which hands the scaled size to `setResolution`. That method
 * changes the screen or, during a press, parks the size until `setPressHeld` reports the release.
 * The step index moves at once, so it can run ahead of the screen's real size.
 */
#include "game/rendering/resolution_adjuster.h"

#include <algorithm>
#include <numeric>

#include "platform/engine/system/application.h"
#include "platform/engine/window/screen.h"
#include "reactive/log/log.h"

namespace game {
namespace {

/// A slow frame is one of at least 1 / low target seconds; this share of them steps the resolution down.
constexpr double slowShareToDrop = 0.3;

// The clamp must come before the cast, since casting a floating-point value that does not fit the
// integer type is undefined.
std::uint16_t fpsOf(double seconds) {
    return static_cast<std::uint16_t>(std::clamp(roundHalfEven(1 / seconds), 0.0, 65535.0));
}

// Halves go to the even number: 1081 at factor 0.5 is 540.5 and becomes 540.
std::int32_t scaled(std::int32_t size, float factor) {
    return static_cast<std::int32_t>(roundHalfEven(static_cast<float>(size) * factor));
}

} // namespace

ResolutionAdjuster::ResolutionAdjuster(ScreenResolution initialResolution, std::uint16_t targetLowFPS,
                                       std::uint16_t targetHighFPS, qel::lib::Duration interval,
                                       std::int32_t minimumFrames, std::vector<float> resolutionFactors)
    : initialResolution_(initialResolution),
      targetLowFPS_(targetLowFPS),
      targetHighFPS_(targetHighFPS),
      interval_(interval),
      minimumFrames_(std::max(minimumFrames, 1)),
      resolutionFactors_(std::move(resolutionFactors)),
      currentResolution_(initialResolution) {
    // With a first factor of 1 the target equals the current size, so the screen is left alone.
    // Step 0 does not count as a drop, and an empty list makes the call return early.
    setResolutionFactor(0, targetHighFPS_);
    auto& log = vrk::Log::d();
    if (log.isDebug()) {
        std::string factors;
        for (const float factor : resolutionFactors_) factors += (factors.empty() ? "" : ",") + toText(factor);
        log.debug(format("ResolutionFactors: {0}; ", factors) +
                  format("current resolution: {0}, factor: {1}", currentResolution_,
                         resolutionFactors_.empty() ? 1.f : resolutionFactor()));
    }
}

std::unique_ptr<ResolutionAdjuster> ResolutionAdjuster::forMatch(std::vector<float> resolutionFactors) {
    const std::uint16_t high = Application::flags().targetFrameRate == 60 ? 55 : 28;
    return std::make_unique<ResolutionAdjuster>(ScreenResolution{Screen::width(), Screen::height()}, 20, high,
                                                qel::lib::Duration(2000), 15, std::move(resolutionFactors));
}

void ResolutionAdjuster::setResolutionFactor(std::int32_t index, std::uint16_t targetFPS) {
    if (index < 0 || static_cast<std::size_t>(index) >= resolutionFactors_.size()) return;
    resolutionFactorIndex_ = index;
    const float factor = resolutionFactor();
    const ScreenResolution target{scaled(initialResolution_.x, factor), scaled(initialResolution_.y, factor)};
    setResolution(target);
    // Steps visited as 0, 1, 0, 1, 2 report 1 and 2 once each.
    if (index <= smallestResolutionDropIndex_) return;
    smallestResolutionDropIndex_ = index;
    auto& log = vrk::Log::d();
    if (log.isDebug()) {
        log.debug(format("Frame target FPS = {0}, setting target resolution to ", targetFPS) +
                  format("{0}, initial={1}, factor={2}", target, initialResolution_, factor));
    }
    onResolutionDropped_.push({factor, averageFps_});
}

void ResolutionAdjuster::setResolution(ScreenResolution resolution) {
    // The newest request wins: if a smaller size is waiting and the current one is asked for
    // again, nothing is left to apply at release.
    waiting_ = None;
    if (resolution == currentResolution_) return;
    if (pressHeld_) {
        waiting_ = some(resolution);
        return;
    }
    Screen::setResolution(resolution.x, resolution.y);
    currentResolution_ = resolution;
}

void ResolutionAdjuster::setPressHeld(bool held) {
    pressHeld_ = held;
    // The size is passed by value, so clearing `waiting_` inside the call does not disturb it.
    if (!held && waiting_) setResolution(waiting_.get());
}

void ResolutionAdjuster::update(float deltaTime) {
    totalSeconds_ += deltaTime;
    frameLengths_.push_back(deltaTime);
    const auto frames = static_cast<std::int32_t>(frameLengths_.size());
    if (totalSeconds_ <= interval_.seconds() || frames < minimumFrames_) return;

    const double mean = std::accumulate(frameLengths_.begin(), frameLengths_.end(), 0.0) / frames;
    averageFps_ = fpsOf(mean);
    lowestFPS_ = fpsOf(calculateWorstFrameTime());
    if (static_cast<std::size_t>(resolutionFactorIndex_) + 1 < resolutionFactors_.size()) {
        // With a low target of 20, a frame of 0.05 s or longer is slow; 12 of those among 40 make
        // a share of 0.3 and step down. This is tested before the mean, so a high average does not
        // outweigh many slow frames.
        const float slowFrame = 1.f / static_cast<float>(targetLowFPS_);
        const auto slow =
            std::ranges::count_if(frameLengths_, [slowFrame](float length) { return length >= slowFrame; });
        const float slowShare = static_cast<float>(slow) / static_cast<float>(frames);
        if (static_cast<double>(slowShare) >= slowShareToDrop) {
            setResolutionFactor(resolutionFactorIndex_ + 1, targetLowFPS_);
        } else if (averageFps_ >= targetHighFPS_) {
            // At step 0 this passes -1, which `setResolutionFactor` ignores.
            setResolutionFactor(resolutionFactorIndex_ - 1, targetHighFPS_);
        }
    }
    totalSeconds_ = 0;
    frameLengths_.clear();
}

float ResolutionAdjuster::calculateWorstFrameTime() const {
    return frameLengths_.empty() ? 0 : std::ranges::max(frameLengths_);
}

void ResolutionAdjuster::reset() {
    const int target = Application::flags().targetFrameRate;
    averageFps_ = lowestFPS_ = static_cast<std::uint16_t>(target == -1 ? 60 : std::clamp(target, 0, 65535));
    totalSeconds_ = 0;
    frameLengths_.clear();
}

void ResolutionAdjuster::resetResolution() {
    // During a press this size waits too, while the index returns to 0 immediately.
    setResolution(initialResolution_);
    resolutionFactorIndex_ = 0;
}

} // namespace game
