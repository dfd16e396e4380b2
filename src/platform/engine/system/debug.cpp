#include "platform/engine/system/debug.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include <unistd.h>

namespace kestrum {
namespace {

struct Stream {
    std::mutex lock;
    std::map<uint64_t, Debug::LogListener> listeners;
    uint64_t lastId = 0;
    std::atomic<bool> toConsole = true;
    std::atomic<int> errors = 0;
};

Stream& stream() {
    static auto& instance = *new Stream;
    return instance;
}

std::map<uint64_t, Debug::LogListener> currentListeners() {
    const std::scoped_lock lock(stream().lock);
    return stream().listeners;
}

void print(LogType type, std::string_view text, ObjectId context) {
    auto line = type == LogType::Log ? std::string(text) : format("{0}: {1}", type, text);
    if (isMainThread() && context) line += format(" [{0}]", context);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace

void Debug::write(LogType type, std::string_view text, ObjectId context) {
    if (type != LogType::Log && type != LogType::Warning) ++stream().errors;
    if (stream().toConsole) print(type, text, context);
    for (const auto& [id, listener] : currentListeners()) {
        try {
            listener(text, {}, type);
        } catch (...) {
            print(LogType::Exception, exceptionText(std::current_exception()), {});
        }
    }
}

void Debug::logException(const std::exception_ptr& error, ObjectId context) {
    write(LogType::Exception, exceptionText(error), context);
}

uint64_t Debug::addLogListener(LogListener listener) {
    const std::scoped_lock lock(stream().lock);
    stream().listeners[++stream().lastId] = std::move(listener);
    return stream().lastId;
}

void Debug::removeLogListener(uint64_t id) {
    const std::scoped_lock lock(stream().lock);
    stream().listeners.erase(id);
}

void Debug::setConsoleOutput(bool enabled) { stream().toConsole = enabled; }
int Debug::errorCount() { return stream().errors; }

bool isMainThread() { return gettid() == getpid(); }

} // namespace kestrum
