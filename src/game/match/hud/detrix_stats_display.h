#pragma once

#include <deque>
#include <span>

#include "game/match/session/detrix_stats.h"
#include "platform/engine/text/text.h"

namespace game {

/// The simulation's statistics as one text over the match: frame, prediction, timings, stalls, ping and relay traffic.
/// The game controller shows it while the developer switch is on, and feeds it on every view update.
class DetrixStatsQELDisplay final : public SceneComponent {
public:
    /// Frame records kept for the worst time.
    static constexpr std::size_t maxUpdateTimes = 120;

    Handle<Text> text;
    QEL_FIELDS(text)

    /// Its own flag, whatever its parents are.
    bool isActive() const;
    void setActive(bool active);

    /// Rebuilds the text; nothing changes while it is hidden.
    void update(const DetrixStatsQEL& detrixStatsQel);

    const std::deque<DetrixStatsQEL::FrameTime>& updateTimes() const { return updateTimes_; }
    /// Whether the traffic rates are being averaged.
    bool networkTimerRunning() const { return networkTimerStart_.isSome(); }

    /// " 1,234 ms  2 frames     0.500 ms/frame", or without the last part.
    static void appendFramerate(std::string& builder, const DetrixStatsQEL::FrameTime& frameTime);

private:
    void addLabel(std::string_view label, std::string_view value);

    std::deque<DetrixStatsQEL::FrameTime> updateTimes_;
    std::string sb_;
    /// Real seconds at which the network timer started.
    Option<double> networkTimerStart_;
};

/// Turns the developer switch for the overlay on when the program was started with `--stats`.
void showDetrixStatsIfAsked(std::span<const std::string> commandLine);

} // namespace game
