#include "support/small_disk.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace support {

bool SmallDisk::possible() {
    static const bool made = [] {
        if (::unshare(CLONE_NEWNS) != 0) return false;
        // Nothing mounted here spreads to the mounts that this process had from its parent.
        return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return made;
}

SmallDisk::SmallDisk(const std::filesystem::path& folder, std::size_t bytes) : folder_(folder) {
    if (!possible()) return;
    std::filesystem::create_directories(folder);
    const std::string size = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    // Files that are still open stay theirs' until they are closed.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

bool SmallDisk::fill() const {
    const int file = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) return false;
    const std::string block(64 << 10, 'x');
    for (std::size_t chunk = block.size(); chunk > 0; chunk /= 2) {
        while (::write(file, block.data(), chunk) == ssize_t(chunk)) {
        }
    }
    const int error = errno;
    ::close(file);
    return error == ENOSPC;
}

void SmallDisk::makeRoom() const { std::filesystem::remove(filler()); }

} // namespace support
