#include <atomic>
#include <cstdio>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "interposers.h"
#include "support/child_process.h"
#include "wall_clock_step.h"

namespace support {
namespace {

std::atomic<std::int64_t> offset = 0;

} // namespace

std::int64_t wall_clock::offsetNanoseconds() { return offset.load(std::memory_order_relaxed); }

void stepWallClock(std::chrono::milliseconds step) {
    offset.fetch_add(std::chrono::nanoseconds(step).count(), std::memory_order_relaxed);
}

ChildWallClock::ChildWallClock() {
    static std::atomic<int> made = 0;
    file_ = std::filesystem::temp_directory_path() /
            ("wall-clock-step-" + std::to_string(getpid()) + "-" + std::to_string(++made));
    step(std::chrono::milliseconds(0));
}

ChildWallClock::~ChildWallClock() {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
}

std::vector<std::string> ChildWallClock::environment() const {
    const auto library = std::filesystem::path(thisProgram()).parent_path() / "libwall_clock_preload.so";
    std::vector<std::string> entries{"LD_PRELOAD=" + library.string(), "STRAVELLE_WALL_CLOCK_STEP=" + file_.string()};
    // A program built with the address sanitizer wants its runtime first of all, and the shim comes before it.
    const char* options = std::getenv("ASAN_OPTIONS");
    entries.push_back(std::string("ASAN_OPTIONS=") + (options ? options : "") + (options ? ":" : "") +
                      "verify_asan_link_order=0");
    return entries;
}

void ChildWallClock::step(std::chrono::milliseconds step) {
    offset_ += step;
    // Written in place, where the program's mapping of the file sees it at once.
    const std::int64_t nanoseconds = std::chrono::nanoseconds(offset_).count();
    std::FILE* file = std::fopen(file_.c_str(), "r+b");
    if (!file) file = std::fopen(file_.c_str(), "w+b");
    if (!file) throw std::system_error(errno, std::generic_category(), file_.string());
    std::fwrite(&nanoseconds, sizeof nanoseconds, 1, file);
    std::fclose(file);
}

} // namespace support
