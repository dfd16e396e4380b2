#pragma once

#include <exception>
#include <functional>
#include <string_view>

#include "core/math/color.h"
#include "platform/engine/scene/handle.h"

namespace kestrum {

enum class LogType { Error, Assert, Warning, Log, Exception };
QEL_ENUM_NAMES(LogType, Error, Assert, Warning, Log, Exception)

/// The engine's log stream, which goes to standard error and to the listeners. Any thread may write to it; a
/// `context`, the object that a line is about, is only looked at on the main thread.
namespace Debug {

void write(LogType type, std::string_view text, ObjectId context = {});
inline void log(std::string_view text, ObjectId context = {}) { write(LogType::Log, text, context); }
inline void logWarning(std::string_view text, ObjectId context = {}) { write(LogType::Warning, text, context); }
inline void logError(std::string_view text, ObjectId context = {}) { write(LogType::Error, text, context); }
void logException(const std::exception_ptr& error, ObjectId context = {});

/// Runs `call` and logs what it throws; false if it threw.
template <class Call>
bool guarded(Call&& call, ObjectId context = {}) {
    try {
        call();
        return true;
    } catch (...) {
        logException(std::current_exception(), context);
        return false;
    }
}

/// Called on the writing thread. The backtrace may be empty.
using LogListener = std::function<void(std::string_view text, std::string_view backtrace, LogType type)>;
uint64_t addLogListener(LogListener listener);
/// Returns once no other thread is in a call of the listener, so that what it uses may go then. A call on this thread,
/// such as that of a listener that removes itself, goes on after it. So do not call it while holding what a call may
/// wait for, such as a lock that the listener takes, nor from two listeners that remove each other on two threads.
void removeLogListener(uint64_t id);
/// Whether lines also go to standard error, as they do at first.
void setConsoleOutput(bool enabled);
/// Errors, assertions and exceptions since the process began.
int errorCount();

/// Debug lines are accepted and not drawn.
inline void drawLine(Vector3 /*from*/, Vector3 /*to*/, Color = Color::white, float /*seconds*/ = 0) {}

} // namespace Debug

/// Whether this is the thread on which the process began.
bool isMainThread();

} // namespace kestrum
