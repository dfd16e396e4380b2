#include "server/run_clock.h"

#include <ctime>
#include <fstream>
#include <random>

namespace server {
namespace {

/// Milliseconds since the system's boot, counting its suspends, which the steady clock skips.
std::int64_t bootMs() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

std::int64_t floorDiv(std::int64_t value, std::int64_t by) { return value / by - (value % by < 0 ? 1 : 0); }

/// The system's name of this boot; where it cannot be read, a name of this run alone, whose moments no other run
/// then compares with its own.
std::string bootName() {
    std::string name;
    std::getline(std::ifstream("/proc/sys/kernel/random/boot_id"), name);
    if (!name.empty()) return name;
    std::random_device random;
    const auto draw = [&] { return std::uint64_t(random()) << 32 | random(); };
    return "run " + std::to_string(draw()) + "-" + std::to_string(draw());
}

} // namespace

RunClock::RunClock()
    : wallMs_(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count()),
      bootMs_(bootMs()),
      boot_(bootName()) {}

SteadyMoment RunClock::moment() const { return {boot_, bootMs()}; }

std::int64_t RunClock::seconds() const { return floorDiv(wallMs_ + bootMs() - bootMs_, 1000); }

std::int64_t RunClock::secondsAt(std::chrono::steady_clock::time_point at) const {
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - at);
    return floorDiv(wallMs_ + bootMs() - bootMs_ - before.count(), 1000);
}

} // namespace server
