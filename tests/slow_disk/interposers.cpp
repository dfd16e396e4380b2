// Take the place of the C library's `write` and `rename` for the whole process, which a program finds first, and hand
// on to it; only those of the slowed file are held up.
#include "interposers.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace {

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool isSlowed(std::string_view path) {
    const std::string_view slowed = support::slow_disk::slowedPath();
    return !slowed.empty() && path.starts_with(slowed);
}

/// Whether `descriptor` is open on the slowed file or one of its temporaries.
bool isSlowed(int descriptor) {
    if (support::slow_disk::slowedPath().empty()) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char path[4096];
    const int saved = errno;
    const ssize_t length = ::readlink(link, path, sizeof path);
    errno = saved;
    return length > 0 && isSlowed(std::string_view(path, std::size_t(length)));
}

} // namespace

extern "C" ssize_t write(int descriptor, const void* data, size_t size) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (isSlowed(descriptor)) support::slow_disk::wait();
    return real(descriptor, data, size);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    if (isSlowed(std::string_view(from)) || isSlowed(std::string_view(to))) support::slow_disk::wait();
    return real(from, to);
}
