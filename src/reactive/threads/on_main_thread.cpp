/*
 * Work from any thread is queued under a mutex, and `onUpdate` runs it after asking the waiting
 * polls once. Actions run outside the lock, so they may call `run` themselves. `init` has to come
 * from the main thread; actions queued earlier wait for it. `polls` has no lock and relies on
 * being used by that thread alone.
 */
#include "reactive/threads/on_main_thread.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "reactive/log/log.h"

namespace vrk::OnMainThread {
namespace {

struct State {
    std::atomic<std::thread::id> mainThread;
    std::atomic<void (*)(std::string_view)> complain =
        +[](std::string_view text) { std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data()); };

    std::mutex mutex;
    std::deque<std::function<void()>> actions;

    std::vector<std::function<bool()>> polls;
};

State& state() {
    // Never destroyed, so threads still running during process exit can go on using it.
    static auto& shared = *new State;
    return shared;
}

void runLogged(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        Log::d().error(std::current_exception());
    }
}

bool takeNext(std::function<void()>& action) {
    const std::scoped_lock lock(state().mutex);
    if (state().actions.empty()) return false;
    action = std::move(state().actions.front());
    state().actions.pop_front();
    return true;
}

void runPolls() {
    // The list is taken out first, so a poll registered by another poll waits for the next drain.
    // One that throws is not put back.
    for (auto& isDone : std::exchange(state().polls, {})) {
        runLogged([&] {
            if (!isDone()) state().polls.push_back(std::move(isDone));
        });
    }
}

} // namespace

void init() {
    state().mainThread = std::this_thread::get_id();
    onUpdate();
}

bool isMainThread() {
    // A default id matches no running thread, so the answer below is then false.
    if (state().mainThread.load() == std::thread::id()) {
        state().complain.load()(format("{0}#{1} does not know which thread is main!", "OnMainThread", "isMainThread"));
    }
    return isMainThreadIgnoreUnknown();
}

bool isMainThreadIgnoreUnknown() { return state().mainThread.load() == std::this_thread::get_id(); }

void run(std::function<void()> action, bool runNow) {
    if (isMainThread() && runNow) {
        runLogged(action);
        return;
    }
    const std::scoped_lock lock(state().mutex);
    state().actions.push_back(std::move(action));
}

void pollUntil(std::function<bool()> isDone) { state().polls.push_back(std::move(isDone)); }

bool onUpdate() {
    runPolls();
    while (true) {
        // Declared here so that its captures are released outside the lock.
        std::function<void()> action;
        if (!takeNext(action)) return true;
        runLogged(action);
    }
}

void setComplaintSink(void (*sink)(std::string_view)) { state().complain = sink; }

void reset() {
    state().mainThread = std::thread::id();
    state().polls.clear();
    // Declared before the lock and so destroyed after its release: a capture's destructor may call
    // `run`, which takes the same mutex.
    std::deque<std::function<void()>> dropped;
    const std::scoped_lock lock(state().mutex);
    dropped.swap(state().actions);
}

} // namespace vrk::OnMainThread
