/*
 * Holds back writes to one chosen path inside the test's own process, and prepares the environment
 * that does the same in a child process through a preloaded library. A living `SlowDisk` publishes
 * its path; a write that matches is meant to call `wait`, which blocks until `release` or until
 * the set time is over. One state serves the whole process, so only one `SlowDisk` can be in use
 * at a time.
 */
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "interposers.h"
#include "slow_disk.h"
#include "support/child_process.h"

namespace support {
namespace {

struct State {
    std::mutex mutex;
    std::condition_variable released;
    std::string path;
    std::chrono::milliseconds each{0};
    bool open = false;
    int waiting = 0;
    int passed = 0;
};

State& state() {
    // Never freed, so a thread still writing while the process exits finds a live mutex.
    static State* const held = new State;
    return *held;
}

/// Set while a `SlowDisk` lives, so that the writes of a process without one look at nothing else.
std::atomic<bool> slowing = false;

} // namespace

std::string_view slow_disk::slowedPath() {
    // Pairs with the store at the end of the constructor: whoever sees true also sees the finished
    // path, which is read here without the mutex.
    if (!slowing.load(std::memory_order_acquire)) return {};
    return state().path;
}

void slow_disk::wait() {
    State& held = state();
    std::unique_lock lock(held.mutex);
    ++held.waiting;
    // The mutex is free during the wait, so several writes can wait at once. The condition keeps a
    // spurious wake-up from ending the delay early.
    held.released.wait_for(lock, held.each, [&] { return held.open; });
    --held.waiting;
    ++held.passed;
}

SlowDisk::SlowDisk(const std::filesystem::path& path, std::chrono::milliseconds each) {
    State& held = state();
    {
        const std::scoped_lock lock(held.mutex);
        held.path = path.string();
        held.each = each;
        held.open = false;
        // `waiting` is not reset, since threads held by an earlier `SlowDisk` may still have to
        // count themselves out.
        held.passed = 0;
    }
    slowing = true;
}

SlowDisk::~SlowDisk() {
    // Switched off first, so that new writes stop seeing a path before those already waiting are
    // let go.
    slowing = false;
    release();
}

int SlowDisk::waiting() const {
    const std::scoped_lock lock(state().mutex);
    return state().waiting;
}

int SlowDisk::passed() const {
    const std::scoped_lock lock(state().mutex);
    return state().passed;
}

void SlowDisk::release() {
    {
        const std::scoped_lock lock(state().mutex);
        // Stays open until the next `SlowDisk` is made, so writes after a release pass without
        // delay.
        state().open = true;
    }
    state().released.notify_all();
}

std::vector<std::string> slowDiskEnvironment(const std::filesystem::path& path, std::chrono::milliseconds each) {
    const auto library = std::filesystem::path(thisProgram()).parent_path() / "libslow_disk_preload.so";
    std::vector<std::string> entries{"LD_PRELOAD=" + library.string(), "STRAVELLE_SLOW_DISK_PATH=" + path.string(),
                                     "STRAVELLE_SLOW_DISK_MS=" + std::to_string(each.count())};
    // A program built with the address sanitizer wants its runtime first of all, and the shim comes before it.
    const char* options = std::getenv("ASAN_OPTIONS");
    // Options already set are kept in front: "a=1" becomes "a=1:verify_asan_link_order=0".
    entries.push_back(std::string("ASAN_OPTIONS=") + (options ? options : "") + (options ? ":" : "") +
                      "verify_asan_link_order=0");
    return entries;
}

} // namespace support
