#pragma once

#include "core/data/duration.h"
#include "game/base.h"
#include "reactive/streams/subject.h"

namespace game {

/// A size in pixels.
struct ScreenResolution {
    std::int32_t x = 0, y = 0;
    QEL_RECORD(ScreenResolution, x, y)
};

/// Lowers the render resolution a step at a time while too many frames are slow, and raises it again while the frame
/// rate is high. Frames are judged in windows of at least `interval` and `minimumFrames`. At the last step nothing
/// moves any more, not even upwards, until `resetResolution`.
class ResolutionAdjuster {
public:
    /// A new lowest step: its factor and the window's mean frame rate.
    struct Dropped {
        float factor = 0;
        std::uint16_t averageFps = 0;
        QEL_RECORD(Dropped, factor, averageFps)
    };

    /// `resolutionFactors` fall from 1 (the initial resolution); the first is applied at once.
    ResolutionAdjuster(ScreenResolution initialResolution, std::uint16_t targetLowFPS, std::uint16_t targetHighFPS,
                       qel::lib::Duration interval, std::int32_t minimumFrames, std::vector<float> resolutionFactors);

    /// As a match makes it: from the screen's size, 20 FPS low, 55 high (28 unless the target rate is 60), windows of
    /// 2 s and 15 frames.
    static std::unique_ptr<ResolutionAdjuster> forMatch(std::vector<float> resolutionFactors);

    /// With the frame's length in seconds, on every engine frame while the time scale is 1.
    void update(float deltaTime);
    /// The statistics become the target frame rate (60 without one), and the window starts again.
    void reset();
    /// Back to the initial resolution and the first step. Steps reached before stay known, so they are not reported
    /// again.
    void resetResolution();

    float resolutionFactor() const { return resolutionFactors_[static_cast<std::size_t>(resolutionFactorIndex_)]; }
    std::int32_t resolutionFactorIndex() const { return resolutionFactorIndex_; }
    ScreenResolution currentResolution() const { return currentResolution_; }
    /// Of the last window.
    std::uint16_t averageFps() const { return averageFps_; }
    std::uint16_t lowestFPS() const { return lowestFPS_; }
    void setAverageFps(std::uint16_t fps) { averageFps_ = fps; }
    /// Frames slower than this count as slow.
    std::uint16_t targetLowFPS() const { return targetLowFPS_; }
    void setTargetLowFPS(std::uint16_t fps) { targetLowFPS_ = fps; }
    void setLowestFPS(std::uint16_t fps) { lowestFPS_ = fps; }
    Observable<Dropped> onResolutionDropped() const { return onResolutionDropped_; }

    /// While a press is held (the match tells of those on its overlays), a new resolution waits for its end and is
    /// applied then: a press held across a change of the picture's size seemed to jump, and on a list it dragged
    /// instead of pressing. An overlay's first frames are its slowest, so the change came as the player pressed on it.
    void setPressHeld(bool held);

    /// An index outside the list changes nothing.
    void setResolutionFactor(std::int32_t index, std::uint16_t targetFPS);
    /// Touches the screen only when `resolution` differs from the current one, and not while a press is held.
    void setResolution(ScreenResolution resolution);
    /// Seconds; 0 for an empty window.
    float calculateWorstFrameTime() const;

private:
    ScreenResolution initialResolution_;
    std::uint16_t targetLowFPS_, targetHighFPS_;
    qel::lib::Duration interval_;
    std::int32_t minimumFrames_;
    Subject<Dropped> onResolutionDropped_;
    std::vector<float> frameLengths_;
    float totalSeconds_ = 0;
    std::vector<float> resolutionFactors_;
    std::int32_t resolutionFactorIndex_ = 0;
    std::int32_t smallestResolutionDropIndex_ = 0;
    ScreenResolution currentResolution_;
    bool pressHeld_ = false;
    Option<ScreenResolution> waiting_;
    std::uint16_t averageFps_ = 0, lowestFPS_ = 0;
};

} // namespace game
