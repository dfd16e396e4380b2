#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

/// Moves the time of day that this process reads (`gettimeofday`, `time` and `clock_gettime` of the clocks that follow
/// it) by `step` from now on, as a time service or `date -s` steps the system's clock; the steady clock runs on as it
/// did. Only in a program that links the library `wall_clock_step`.
void stepWallClock(std::chrono::milliseconds step);

/// The time of day of programs started with its `environment()`, which `step` moves as `stepWallClock` moves this
/// process's: they preload `libwall_clock_preload.so` from beside this program, which reads the step from a file.
class ChildWallClock {
public:
    ChildWallClock();
    ~ChildWallClock();
    ChildWallClock(const ChildWallClock&) = delete;
    ChildWallClock& operator=(const ChildWallClock&) = delete;

    /// "NAME=value" entries to add to a program's environment.
    std::vector<std::string> environment() const;
    void step(std::chrono::milliseconds step);

private:
    std::filesystem::path file_;
    std::chrono::milliseconds offset_{0};
};

} // namespace support
