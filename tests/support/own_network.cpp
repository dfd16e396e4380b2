#include "support/own_network.h"

#include <atomic>
#include <cstring>
#include <thread>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support {

bool enterOwnNetwork() {
    if (unshare(CLONE_NEWNET) != 0) return false;
    setLoopback(true);
    return true;
}

void setLoopback(bool up) {
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    ioctl(socket, SIOCGIFFLAGS, &request);
    request.ifr_flags = static_cast<short>(up ? request.ifr_flags | IFF_UP : request.ifr_flags & ~IFF_UP);
    ioctl(socket, SIOCSIFFLAGS, &request);
    ::close(socket);
}

bool runInOwnNetworks(const std::vector<std::function<void()>>& cases) {
    std::atomic<bool> isolated = true;
    std::vector<std::thread> threads;
    for (const auto& run : cases) {
        threads.emplace_back([&] {
            if (enterOwnNetwork()) {
                run();
            } else {
                isolated = false;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    return isolated;
}

} // namespace support
