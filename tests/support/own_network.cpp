/*
 * Gives tests network namespaces that they may alter without touching the machine's. A namespace
 * belongs to the thread that entered it, so `runInOwnNetworks` spends a fresh thread on each case,
 * and sockets and settings made there go by that thread's network. `portsTakenBeside` runs as one
 * such case: it holds a port, narrows the range, then listens.
 */
#include "support/own_network.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support {

bool enterOwnNetwork() {
    if (unshare(CLONE_NEWNET) != 0) return false;
    // A new network starts with its loopback down.
    setLoopback(true);
    return true;
}

void setLoopback(bool up) {
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    // The flags are read first so that only IFF_UP changes.
    ioctl(socket, SIOCGIFFLAGS, &request);
    request.ifr_flags = static_cast<short>(up ? request.ifr_flags | IFF_UP : request.ifr_flags & ~IFF_UP);
    ioctl(socket, SIOCSIFFLAGS, &request);
    ::close(socket);
}

bool narrowPickedPorts(int low, int high) {
    // The file is the network's of whoever opens it.
    std::ofstream range("/proc/sys/net/ipv4/ip_local_port_range");
    range << low << ' ' << high;
    // Closing flushes the text, so a refusal by the kernel shows in the stream's state.
    range.close();
    return bool(range);
}

int holdLoopbackPort(int type, int port) {
    const int socket = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_port = htons(static_cast<uint16_t>(port));
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket >= 0 && ::bind(socket, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback) == 0)
        return socket;
    if (socket >= 0) ::close(socket);
    return -1;
}

PortsTaken portsTakenBeside(int type, int held, int low, int high, int count, const std::function<int()>& listen) {
    PortsTaken taken;
    taken.isolated = runInOwnNetworks({[&] {
        const int holder = holdLoopbackPort(type, held);
        if (!narrowPickedPorts(low, high) || holder < 0) {
            taken.failure = "no port to pick or hold";
        } else {
            // An exception that left the thread's function would end the process, so its text is
            // kept instead, along with the ports gathered before it.
            try {
                for (int listener = 0; listener < count; ++listener) taken.ports.push_back(listen());
            } catch (const std::exception& error) {
                taken.failure = error.what();
            }
        }
        if (holder >= 0) ::close(holder);
    }});
    return taken;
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
