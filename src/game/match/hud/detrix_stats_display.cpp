/*
 * Gathers one frame's simulation, session and relay figures into a single text, rebuilt from
 * scratch on each update that finds the display active and a session running. Frame records pile
 * up in a bounded queue across updates, and the worst simulate time is searched there. The relay
 * traffic is averaged over the time since a start mark, which is dropped as soon as an update
 * finds no session.
 */
#include "game/match/hud/detrix_stats_display.h"

#include <algorithm>

#include "game/match/session/corvex_client.h"
#include "game/match/session/detrix_runner.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/loop/time.h"
#include "platform/relay/client/relay_client.h"

namespace game {
namespace {

// Seconds in, whole milliseconds out, padded to five characters: 0.0123 gives "   12".
std::string milliseconds(double seconds) { return format("{0,5:n0}", seconds * 1000); }

/// Bytes a second; 0 before any time has passed.
std::int64_t rate(std::int64_t bytes, double seconds) {
    // Halves go to the even number: 5 bytes in 2 seconds are 2.5, shown as 2.
    return seconds > 0 ? static_cast<std::int64_t>(roundHalfEven(static_cast<double>(bytes) / seconds)) : 0;
}

} // namespace

bool DetrixStatsQELDisplay::isActive() const { return node().activeSelf(); }
void DetrixStatsQELDisplay::setActive(bool active) { node().setActive(active); }

void DetrixStatsQELDisplay::appendFramerate(std::string& builder, const DetrixStatsQEL::FrameTime& frameTime) {
    builder += milliseconds(frameTime.simulationUpdateTime);
    builder += " ms ";
    builder += format("{0,2}", frameTime.frames);
    builder += " frames ";
    if (frameTime.oneFrameUpdateTime) {
        builder += format("{0,5:n3}", frameTime.oneFrameUpdateTime.get() * 1000);
        builder += " ms/frame";
    }
}

void DetrixStatsQELDisplay::addLabel(std::string_view label, std::string_view value) {
    sb_ += '\n';
    // Pads short labels so that the values line up; a label longer than 22 characters pushes its
    // value to the right.
    sb_ += format("{0,-22}", label);
    sb_ += ' ';
    sb_ += value;
}

void DetrixStatsQELDisplay::update(const DetrixStatsQEL& stats) {
    if (!isActive()) return;
    const auto runner = DetrixRunner::Default();
    if (!runner || !runner->hasSession()) {
        // Forgets the start, so that the next session's average does not count the time spent
        // without one. The text keeps its last content.
        networkTimerStart_ = None;
        return;
    }
    const auto& session = runner->Session();

    // Recorded before the search below, so the window includes the current frame. Updates skipped
    // above add no record, so the window counts shown updates, not time.
    updateTimes_.push_back(stats.frameTime());
    while (updateTimes_.size() > maxUpdateTimes) updateTimes_.pop_front();

    sb_.clear();
    if (const auto* predicted = session.predictedFrame()) addLabel("Frame", toText(predicted->Number()));
    addLabel("Prediction", toText(session.predictedFrames()));
    addLabel("Resimulated frames", toText(session.stats().resimulatedFrames));

    std::string frameTime;
    appendFramerate(frameTime, stats.frameTime());
    addLabel("Simulate time", frameTime);
    // Starts from the current record and moves only to a strictly slower one, so a tie keeps the
    // current frame's count.
    auto worst = stats.frameTime();
    for (const auto& record : updateTimes_) {
        if (record.simulationUpdateTime > worst.simulationUpdateTime) worst = record;
    }
    std::string worstTime;
    appendFramerate(worstTime, worst);
    addLabel("Simulate time worst", worstTime);

    addLabel("Simulate time per second", milliseconds(stats.timePerSecond()) + " ms");
    addLabel("View time per second", format("{0,5:n0}", stats.viewTimePerSecond()) + " ms");
    addLabel("Controller update time per second", format("{0,5:n0}", stats.controllerUpdatePerSecond()) + " ms");
    addLabel("Simulate frames per second", format("{0,3:n0}", stats.framesPerSecond()));
    addLabel("Simulation state", session.isStalling() ? "Stalling" : "Running");
    addLabel("Input Offset", toText(session.stats().inputOffset));
    addLabel("Network Ping", toText(session.stats().ping));

    if (auto* relay = CorvexClient::current(); relay && relay->isConnected()) {
        relay->setTrafficStatsEnabled(true);
        // The mark is set before the elapsed time is read, so the first pass has about 0 seconds
        // to divide by; rate() answers 0 for exactly 0.
        if (!networkTimerStart_) networkTimerStart_ = some(Time::realtimeAsDouble());
        const double seconds = Time::realtimeAsDouble() - networkTimerStart_.get();
        addLabel("Network In", toText(rate(relay->trafficStatsIncoming().totalPacketBytes, seconds)));
        addLabel("Network Out", toText(rate(relay->trafficStatsOutgoing().totalPacketBytes, seconds)));
    }
    text->setText(sb_);
}

void showDetrixStatsIfAsked(std::span<const std::string> commandLine) {
    // Only an exact argument counts, and without it the switch keeps its value.
    if (std::find(commandLine.begin(), commandLine.end(), "--stats") != commandLine.end())
        DisplaySwitches::showDetrixStats().setValue(true);
}

} // namespace game
