#pragma once

#include <cstddef>
#include <filesystem>

namespace support {

/// A filesystem in memory of a few bytes, mounted on a folder of the test's own for as long as it lives, in mounts
/// of this process's own that no other process sees. It can be filled to its last byte, and given room again.
class SmallDisk {
public:
    /// Whether this process may mount one: made once, where the system lets it.
    static bool possible();

    /// Over `folder`, which it makes when missing; what the folder held is hidden while it is mounted.
    SmallDisk(const std::filesystem::path& folder, std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    /// Fills every byte left with a file of its own; whether it then is full.
    bool fill() const;
    /// Gives back what `fill` took.
    void makeRoom() const;

private:
    std::filesystem::path filler() const { return folder_ / "filler"; }

    std::filesystem::path folder_;
    bool mounted_ = false;
};

} // namespace support
