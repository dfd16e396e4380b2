#include "platform/engine/system/crash_report.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>

namespace kestrum {
namespace {

/// Below the lowest address that the system maps, and not null, so that the write is made as written.
constexpr std::uintptr_t unmapped = 0x1008;

/// Deeper than any stack: the depth is read back so that the calls cannot be folded away.
[[gnu::noinline]] int recurse(int depth) {
    volatile char padding[1024];
    padding[0] = static_cast<char>(depth);
    if (depth == std::numeric_limits<int>::max()) return padding[0];
    return recurse(depth + 1) + padding[0];
}

struct Crash {
    const char* what;
    int signal;
    std::function<void()> crash;
    /// What the report says besides the stack.
    std::string says;
};

TEST(CrashReport, ACrashWritesItsSignalAndStackAndStillEndsTheProcessByTheSignal) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer reports crashes itself";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<Crash> crashes{
        {"a write to an unmapped address", SIGSEGV,
         [] {
             volatile char* const target = reinterpret_cast<volatile char*>(unmapped);
             *target = 1;
         },
         "SIGSEGV \\(segmentation fault\\) at address 0x1008"},
        {"an abort", SIGABRT, [] { std::abort(); }, "SIGABRT \\(aborted\\)"},
        // Sent, not faulted: the signal carries a sender in place of an address.
        {"a segmentation fault sent by a process", SIGSEGV, [] { std::raise(SIGSEGV); },
         "SIGSEGV \\(segmentation fault\\)"},
        {"an overflowed stack", SIGSEGV, [] { (void)recurse(0); },
         "SIGSEGV \\(segmentation fault\\) at address 0x[0-9a-f]+"},
    };
    for (const auto& crash : crashes) {
        EXPECT_EXIT(
            {
                reportCrashes();
                // Installed twice, it still reports once and ends by the signal.
                reportCrashes();
                crash.crash();
            },
            testing::KilledBySignal(crash.signal),
            "Stravelle crashed: " + crash.says +
                "\nStack of the thread that crashed:\n.*engine_tests.*\nEnd of the stack\\.\n$")
            << crash.what;
    }
}

} // namespace
} // namespace kestrum
