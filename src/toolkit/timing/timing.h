#pragma once

#include <functional>

#include "core/data/duration.h"
#include "core/time/date_time.h"
#include "core/values/tpl.h"
#include "reactive/log/log.h"
#include "toolkit/base.h"

namespace vrk {

/// The figures of a closed scope.
struct TimingData {
    /// The names from the outermost scope down, joined by dots.
    std::string scope;
    DateTime startTime, endTime;
    std::uint32_t iterations = 0;
    /// The latest duration under each child's name.
    std::vector<Tpl<std::string, Duration>> childDurations = {};

    Duration duration() const { return Duration(endTime - startTime); }
    std::string durationStr() const;
    std::string ToString() const { return format("{0}[{1}, {2}]", "TimingData", scope, durationStr()); }
};

class FrameTimingScope;

/// Measures named, nested regions of code on the wall clock.
class ITiming {
public:
    virtual ~ITiming() = default;

    virtual void openScope(std::string_view name) = 0;
    /// These two act on the innermost scope, and throw when none is open.
    virtual void scopeIteration() = 0;
    virtual void closeScope() = 0;

    FrameTimingScope frameScope(std::string_view name);
    template <class F>
    auto scoped(std::string_view name, F&& body);
};

/// An open scope, closed at the end of the block unless `Dispose` closed it first.
class [[nodiscard]] FrameTimingScope {
public:
    FrameTimingScope(ITiming& timing, std::string_view name) : timing_(&timing) { timing.openScope(name); }
    FrameTimingScope(const FrameTimingScope&) = delete;
    ~FrameTimingScope();

    /// Closes the timing's innermost scope, on every call: a second call closes the scope around this one.
    void Dispose();

private:
    ITiming* timing_;
    bool disposed_ = false;
};

inline FrameTimingScope ITiming::frameScope(std::string_view name) { return {*this, name}; }

template <class F>
auto ITiming::scoped(std::string_view name, F&& body) {
    const FrameTimingScope scope(*this, name);
    return body();
}

class Timing final : public ITiming {
public:
    explicit Timing(std::function<void(const TimingData&)> onData) : onData_(std::move(onData)) {}

    void openScope(std::string_view name) override;
    void scopeIteration() override { ++innermost().figures.iterations; }
    void closeScope() override;

private:
    struct Data {
        std::string name;
        TimingData figures;
    };
    Data& innermost();

    std::function<void(const TimingData&)> onData_;
    /// The first `depth_` are open; the others wait for reuse.
    std::vector<Data> scopes_;
    size_t depth_ = 0;
};

class TimingNoOp final : public ITiming {
public:
    static ITiming& instance();

    void openScope(std::string_view) override {}
    void scopeIteration() override {}
    void closeScope() override {}
};

namespace ITimingExts {

/// `backing` if the logger logs at that level now, and else the timing that does nothing.
inline ITiming& ifLogLevel(ITiming& backing, LogLevel level, const ILog& log = Log::d()) {
    return log.willLog(level) ? backing : TimingNoOp::instance();
}

} // namespace ITimingExts

/// Marks a region for a profiler; none is attached.
struct [[maybe_unused]] ProfiledScope {
    explicit ProfiledScope(std::string_view /*name*/) {}
};

} // namespace vrk
