#include "platform/engine/system/debug.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace kestrum {
namespace {

struct Listener {
    Debug::LogListener call;
    /// Under the stream's lock: the threads in a call of it now, once for each call, and whether it was removed.
    std::vector<std::thread::id> callers;
    bool removed = false;
};

struct Stream {
    std::mutex lock;
    /// Told whenever a call of a listener ends.
    std::condition_variable callEnded;
    std::map<uint64_t, std::shared_ptr<Listener>> listeners;
    uint64_t lastId = 0;
    std::atomic<bool> toConsole = true;
    std::atomic<int> errors = 0;
};

Stream& stream() {
    static auto& instance = *new Stream;
    return instance;
}

std::vector<std::shared_ptr<Listener>> currentListeners() {
    const std::scoped_lock lock(stream().lock);
    std::vector<std::shared_ptr<Listener>> all;
    for (const auto& [id, listener] : stream().listeners) all.push_back(listener);
    return all;
}

void print(LogType type, std::string_view text, ObjectId context) {
    auto line = type == LogType::Log ? std::string(text) : format("{0}: {1}", type, text);
    if (isMainThread() && context) line += format(" [{0}]", context);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

/// Calls `listener` unless it has been removed, so that its removal can wait for the call.
void callUnlessRemoved(Listener& listener, std::string_view text, LogType type) {
    const auto self = std::this_thread::get_id();
    {
        const std::scoped_lock lock(stream().lock);
        if (listener.removed) return;
        listener.callers.push_back(self);
    }
    try {
        listener.call(text, {}, type);
    } catch (...) {
        print(LogType::Exception, exceptionText(std::current_exception()), {});
    }
    {
        const std::scoped_lock lock(stream().lock);
        listener.callers.erase(std::ranges::find(listener.callers, self));
    }
    stream().callEnded.notify_all();
}

} // namespace

void Debug::write(LogType type, std::string_view text, ObjectId context) {
    if (type != LogType::Log && type != LogType::Warning) ++stream().errors;
    if (stream().toConsole) print(type, text, context);
    for (const auto& listener : currentListeners()) callUnlessRemoved(*listener, text, type);
}

void Debug::logException(const std::exception_ptr& error, ObjectId context) {
    write(LogType::Exception, exceptionText(error), context);
}

uint64_t Debug::addLogListener(LogListener listener) {
    const std::scoped_lock lock(stream().lock);
    stream().listeners[++stream().lastId] = std::make_shared<Listener>(Listener{.call = std::move(listener)});
    return stream().lastId;
}

void Debug::removeLogListener(uint64_t id) {
    // Declared before the lock, so that they go after it is released: what a listener holds may log as it goes.
    std::shared_ptr<Listener> removed;
    LogListener call;
    std::unique_lock lock(stream().lock);
    const auto found = stream().listeners.find(id);
    if (found == stream().listeners.end()) return;
    removed = std::move(found->second);
    stream().listeners.erase(found);
    removed->removed = true;
    // A call on this thread is the one that removes it, or one further up the stack: it goes on once this returns.
    const auto self = std::this_thread::get_id();
    stream().callEnded.wait(
        lock, [&] { return std::ranges::all_of(removed->callers, [&](auto caller) { return caller == self; }); });
    if (removed->callers.empty()) call = std::move(removed->call);
}

void Debug::setConsoleOutput(bool enabled) { stream().toConsole = enabled; }
int Debug::errorCount() { return stream().errors; }

bool isMainThread() { return gettid() == getpid(); }

} // namespace kestrum
