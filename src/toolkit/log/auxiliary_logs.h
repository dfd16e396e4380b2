#pragma once

#include "platform/engine/system/debug.h"
#include "reactive/log/log.h"
#include "toolkit/base.h"

namespace vrk {

/// A file in the temporary folder that a developer can follow.
namespace EditorLog {
const std::string& logfilePath();
void log(std::string_view text);
} // namespace EditorLog

/// Queues every line, also on the main thread, for a logger that must outlive it.
class DeferToMainThreadLog final : public ILog {
public:
    explicit DeferToMainThreadLog(ILog& backing) : backing_(backing) {}

    LogLevel level() const override { return backing_.level(); }
    void setLevel(LogLevel level) override { backing_.setLevel(level); }
    bool willLog(LogLevel level) const override { return backing_.willLog(level); }
    using ILog::log;
    void log(LogLevel level, const LogEntry& entry) override;
    Observable<LogEvent> messageLogged() const override;

private:
    ILog& backing_;
};

namespace EditorUtils {
/// A framed message that stands out in the log.
void userInfo(std::string_view title, std::string_view body, LogLevel level = LogLevel::INFO,
              const LogContext& context = {});
/// Logs it as an error, and gives the exception for the caller to throw.
Exception userException(std::string_view title, std::string_view body);
} // namespace EditorUtils

namespace DevelQuestion {
/// The running game never asks: it logs the question and takes the default.
bool askDeveloper(std::string_view title, bool defaultValue, std::string_view info = "",
                  std::string_view yesButtonText = "Yes", std::string_view noButtonText = "No");
} // namespace DevelQuestion

QEL_EXCEPTION(DebugUtilsLogException);

namespace DebugUtils {
/// An assertion writes nothing.
void log(LogType type, const std::string& text);
} // namespace DebugUtils

} // namespace vrk
