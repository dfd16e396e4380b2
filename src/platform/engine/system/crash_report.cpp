#include "platform/engine/system/crash_report.h"

#include <array>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <execinfo.h>
#include <unistd.h>

namespace kestrum {
namespace {

constexpr std::array crashSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
/// Deep enough for a match's callbacks under the frame loop.
constexpr int maxFrames = 128;

/// Enough for the handler, which itself takes little, with some room for what `backtrace` unwinds through.
alignas(16) char handlerStack[64 * 1024];

const char* signalName(int signal) {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV (segmentation fault)";
        case SIGBUS: return "SIGBUS (bus error)";
        case SIGILL: return "SIGILL (illegal instruction)";
        case SIGFPE: return "SIGFPE (arithmetic fault)";
        case SIGABRT: return "SIGABRT (aborted)";
        default: return "a fatal signal";
    }
}

void say(const char* text) {
    // A report cut short is still better than none.
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

/// In hexadecimal, without the heap or the locale.
void sayAddress(const void* address) {
    char digits[2 + 2 * sizeof(void*) + 1];
    auto value = reinterpret_cast<std::uintptr_t>(address);
    char* end = digits + sizeof(digits) - 1;
    *end = '\0';
    char* at = end;
    do {
        *--at = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    *--at = 'x';
    *--at = '0';
    say(at);
}

void onCrash(int signal, siginfo_t* info, void* /*context*/) {
    say("\nStravelle crashed: ");
    say(signalName(signal));
    // Only a fault has an address: a signal sent by a process (a code of 0 or less) holds its sender there.
    if ((signal == SIGSEGV || signal == SIGBUS) && info->si_code > 0) {
        say(" at address ");
        sayAddress(info->si_addr);
    }
    say("\nStack of the thread that crashed:\n");
    void* frames[maxFrames];
    const int count = backtrace(frames, maxFrames);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    say("End of the stack.\n");
    // The handler was reset on entry: raised again, the signal ends the process as it would have.
    raise(signal);
}

} // namespace

void reportCrashes() {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's own report says more, and this handler would replace it.
    return;
#endif
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The first call loads the unwinder, which allocates: not in the handler.
    void* warmUp[1];
    (void)backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof(handlerStack);
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : crashSignals) sigaction(signal, &action, nullptr);
}

} // namespace kestrum
