#pragma once

#include <array>

#include "reactive/log/log.h"
#include "toolkit/android/java/throwable.h"

namespace vrk::android {

enum class AndroidLogLevel { VERBOSE = 2, DEBUG, INFO, WARN, ERROR, ASSERT };
QEL_ENUM_NAMES(AndroidLogLevel, VERBOSE, DEBUG, INFO, WARN, ERROR, ASSERT)

namespace AndroidLogLevels {
/// Most severe first.
inline constexpr std::array levels = {AndroidLogLevel::ASSERT, AndroidLogLevel::ERROR, AndroidLogLevel::WARN,
                                      AndroidLogLevel::INFO,   AndroidLogLevel::DEBUG, AndroidLogLevel::VERBOSE};
} // namespace AndroidLogLevels

namespace util {

/// The system's log. After the tag, the one-letter methods take a message, a `Throwable`, or both.
class Log {
public:
    using Level = AndroidLogLevel;

    static std::int32_t v(std::string_view tag, const auto&... what) { return call<std::int32_t>("v", tag, what...); }
    static std::int32_t d(std::string_view tag, const auto&... what) { return call<std::int32_t>("d", tag, what...); }
    static std::int32_t i(std::string_view tag, const auto&... what) { return call<std::int32_t>("i", tag, what...); }
    static std::int32_t w(std::string_view tag, const auto&... what) { return call<std::int32_t>("w", tag, what...); }
    static std::int32_t e(std::string_view tag, const auto&... what) { return call<std::int32_t>("e", tag, what...); }
    static std::int32_t wtf(std::string_view tag, const auto&... what) {
        return call<std::int32_t>("wtf", tag, what...);
    }

    static std::string getStackTraceString(const Throwable& throwable) {
        return call<std::string>("getStackTraceString", throwable);
    }
    static bool isLoggable(std::string_view tag, Level level) { return call<bool>("isLoggable", tag, level); }
    static void println(Level priority, std::string_view tag, std::string_view message) {
        call<void>("println", priority, tag, message);
    }

    static Level fromLoggerLevel(vrk::Log::Level level) {
        switch (level) {
            case vrk::Log::Level::VERBOSE: return Level::VERBOSE;
            case vrk::Log::Level::DEBUG: return Level::DEBUG;
            case vrk::Log::Level::INFO: return Level::INFO;
            case vrk::Log::Level::WARN: return Level::WARN;
            case vrk::Log::Level::ERROR: return Level::ERROR;
        }
        throw ArgumentOutOfRangeException("Unknown log level.", "level", toText(level));
    }

private:
    template <class Result>
    static Result call(std::string_view method, const auto&... args) {
        return Droid::jc("android.util.Log").callStatic<Result>(method, args...);
    }
};

} // namespace util
} // namespace vrk::android
