/*
 * Turns the first content error in the log into a failed run and an error scene. The log listener
 * only stores the text under a lock; a callback run every frame picks it up, removes the listener,
 * and calls show, which stores the message that awake later puts on the screen.
 */
#include "game/tester/start_error_screen.h"

#include <mutex>

#include "game/match/session/detrix_stats.h"
#include "game/tester/run_report.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/debug.h"
#include "toolkit/async/async.h"

namespace game {
namespace {

struct Watch {
    std::mutex lock;
    /// Logged on any thread, shown on the main one.
    std::string pending;
    std::uint64_t listener = 0;
};

Watch& watch() {
    static auto& state = *new Watch;
    return state;
}

bool isContentError(std::string_view text, LogType type) {
    return (type == LogType::Exception || type == LogType::Error) && text.find("AssetException") != text.npos;
}

void show(std::string text) {
    // The file, line and field come first.
    constexpr std::string_view kind = "AssetException: ";
    // "X AssetException: a.json:3" becomes "a.json:3"; a text without the marker stays whole.
    if (const auto at = text.find(kind); at != text.npos) text.erase(0, at + kind.size());
    StartErrorScreen::error() = std::move(text);
    RunReport::fail();
    SceneManager::loadScene(StartErrorScreen::scene);
}

} // namespace

std::string& StartErrorScreen::error() {
    static auto& text = *new std::string();
    return text;
}

void StartErrorScreen::stopStartOnContentError() {
    Watch& state = watch();
    // The id is kept after the watch ends, so a later call starts no second one.
    if (state.listener != 0) return;
    state.listener = Debug::addLogListener([](std::string_view text, std::string_view, LogType type) {
        if (!isContentError(text, type)) return;
        Watch& state = watch();
        const std::scoped_lock lock(state.lock);
        if (state.pending.empty()) state.pending = text;
    });
    (void)vrk::ASync::EveryFrame([] {
        Watch& state = watch();
        std::string found;
        {
            // The lock covers just the copy: an error logged while show runs would make the
            // listener take this mutex again.
            const std::scoped_lock lock(state.lock);
            found = state.pending;
        }
        const bool started = QELDetrixGame::currentFrame() != nullptr;
        // Keeps watching while there is neither an error nor a frame. An error found together with
        // the first frame still wins.
        if (found.empty() && !started) return true;
        Debug::removeLogListener(state.listener);
        if (!found.empty()) show(std::move(found));
        return false;
    });
}

void StartErrorScreen::awake() {
    if (_errorText) _errorText->setText(error());
}

} // namespace game
