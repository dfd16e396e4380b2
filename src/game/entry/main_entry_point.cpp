#include "game/entry/main_entry_point.h"

#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/corvex_client.h"
#include "game/match/session/detrix_runner.h"
#include "game/match/session/match_channel.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/window/screen.h"
#include "platform/relay/client/relay_client.h"
#include "reactive/log/log.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/reporting/error_reporter.h"

namespace game {
namespace {

/// What has run; a fresh engine starts with nothing, as the process does.
struct StartUp {
    std::shared_ptr<vrk::LogEventCollector> collector;
    bool pre = false, post = false, input = false;
};

StartUp& state() {
    static auto& instance = []() -> StartUp& {
        FrameLoop::onReset().add([] { state() = {}; });
        return *new StartUp();
    }();
    return instance;
}

} // namespace

vrk::LogEventCollector& Initializer::errorCollector() {
    auto& slot = state().collector;
    if (!slot) {
        slot = std::make_shared<vrk::LogEventCollector>(errorCollectorLimit);
        // Shared with the handler, which may hear a line after a reset of the engine.
        const auto collector = slot;
        (void)vrk::ErrorReporter::registerDefault(
            [collector](const vrk::LogEvent& event) { collector->onEvent(event); },
            vrk::NeverDisposeDisposableTracker::instance(), vrk::LogLevel::WARN);
    }
    return *slot;
}

const vrk::LogEventCollector* Initializer::errorCollectorIfMade() { return state().collector.get(); }

void Initializer::prePrivacyPolicyAccepted() {
    if (std::exchange(state().pre, true)) return;
    (void)errorCollector();
    // A match's loading, a replay or a spectated fight are watched without a touch.
    kestrum::Screen::settings().neverSleep = true;
}

void Initializer::postPrivacyPolicyAccepted() {
    if (std::exchange(state().post, true)) return;
    prePrivacyPolicyAccepted();
}

bool Initializer::postPrivacyPolicyAcceptedRan() { return state().post; }

void MainEntryPoint::initInput() {
    if (std::exchange(state().input, true)) return;
    Initializer::postPrivacyPolicyAccepted();
}

void MainEntryPoint::cleanUpAfterMatch() {
    MatchChannel::over();
    MapLoadingController::disposeLastSession();
    if (corvex::RelayClient* relay = CorvexClient::current()) {
        relay->clearLocalProperties();
        // As a player who may come back: its place in the running match stays.
        if (relay->inRoom()) relay->leaveRoom();
    }
    if (const auto runner = DetrixRunner::Default()) runner->Shutdown();
}

} // namespace game
