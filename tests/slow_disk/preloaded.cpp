// The shim that a program preloads: the file comes from STRAVELLE_SLOW_DISK_PATH, and each of its writes and renames
// takes STRAVELLE_SLOW_DISK_MS milliseconds.
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "interposers.h"

std::string_view support::slow_disk::slowedPath() {
    static const char* const path = std::getenv("STRAVELLE_SLOW_DISK_PATH");
    return path ? path : "";
}

void support::slow_disk::wait() {
    static const char* const value = std::getenv("STRAVELLE_SLOW_DISK_MS");
    const long milliseconds = value ? std::atol(value) : 0;
    const int saved = errno;
    timespec left{milliseconds / 1000, milliseconds % 1000 * 1'000'000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    errno = saved;
}
