#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

/// Holds up each write and rename of `path`, and of the temporaries beside it whose names begin with it, for `each`,
/// in this process, as a busy or network disk does; `release` lets them through at once from then on. One at a time,
/// in a program that links the library `slow_disk`.
class SlowDisk {
public:
    SlowDisk(const std::filesystem::path& path, std::chrono::milliseconds each);
    ~SlowDisk();
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;

    /// Writes and renames of the file held up now, and let through since the start.
    int waiting() const;
    int passed() const;
    void release();
};

/// "NAME=value" entries of the environment of a program that preloads `libslow_disk_preload.so` from beside this
/// program, in which each write and rename of `path` and its temporaries takes `each`.
std::vector<std::string> slowDiskEnvironment(const std::filesystem::path& path, std::chrono::milliseconds each);

} // namespace support
