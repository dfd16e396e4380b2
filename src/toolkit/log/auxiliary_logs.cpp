/*
 * Gathers small logging helpers, which go to a file of their own, to the engine's debug output or
 * through the default logger `Log::d()`. The file's path is settled once and shared by whoever
 * writes to it or asks for it. The deferring logger keeps no state besides a reference to its
 * backing logger.
 */
#include "toolkit/log/auxiliary_logs.h"

#include <fstream>

#include "platform/engine/system/application.h"
#include "reactive/log/log_entry.h"
#include "reactive/streams/observable.h"
#include "reactive/threads/on_main_thread.h"

namespace vrk {

const std::string& EditorLog::logfilePath() {
    // The lambda runs at the first call only, so the path is announced at most once.
    static const std::string path = [] {
        const std::string file = Application::temporaryCachePath() + "/kestrum-editor-runtime.log";
        if (Log::d().isInfo()) Log::d().info("Editor Runtime Logfile: " + file);
        return file;
    }();
    return path;
}

void EditorLog::log(std::string_view text) {
    // The stream opens at the first line and stays open. It appends, so earlier content survives,
    // and `std::endl` flushes each line for whoever follows the file.
    static std::ofstream logfile(logfilePath(), std::ios::app);
    logfile << text << std::endl;
}

void DeferToMainThreadLog::log(LogLevel level, const LogEntry& entry) {
    // Captures the backing logger and a copy of the entry but not `this`, so the wrapper may be
    // gone when the action runs.
    OnMainThread::run([&backing = backing_, level, entry] { backing.log(level, entry); }, false);
}

Observable<LogEvent> DeferToMainThreadLog::messageLogged() const { return backing_.messageLogged(); }

void EditorUtils::userInfo(std::string_view title, std::string_view body, LogLevel level, const LogContext& context) {
    // Checked before formatting, so a level that is off costs no string work.
    if (Log::d().willLog(level))
        Log::d().log(level, format("########## {0} ##########\n\n{1}\n\n", title, body) + std::string(60, '#'),
                     context);
}

Exception EditorUtils::userException(std::string_view title, std::string_view body) {
    userInfo(title, body, LogLevel::ERROR);
    // The text is this short because title and body have just been logged.
    return Exception("Aborting.");
}

bool DevelQuestion::askDeveloper(std::string_view title, bool defaultValue, std::string_view info,
                                 std::string_view yesButtonText, std::string_view noButtonText) {
    if (Log::d().isDebug()) {
        Log::d().debug(
            format("DevelQuestion#askDeveloper[enabled=False, title={0}, defaultValue={1}, info={2}, "
                   "yesButtonText={3}, noButtonText={4}]",
                   title, defaultValue, info, yesButtonText, noButtonText));
    }
    return defaultValue;
}

void DebugUtils::log(LogType type, const std::string& text) {
    switch (type) {
        case LogType::Assert: return;
        case LogType::Error:
        case LogType::Warning:
        case LogType::Log: return Debug::write(type, text);
        // The exception is wrapped without being thrown.
        case LogType::Exception: return Debug::logException(std::make_exception_ptr(DebugUtilsLogException(text)));
    }
    throw ArgumentOutOfRangeException("unknown value", "type", toText(type));
}

} // namespace vrk
