#include "platform/relay/server/listening_hosts.h"

#include <algorithm>

namespace corvex {

ListeningHosts::ListeningHosts(const Endpoint& at, const std::vector<std::string>& alsoHosts, std::size_t connections,
                               int silenceMs)
    : perHost_(std::max<std::size_t>(connections, 1)) {
    // A port that the system picks is free at the first address alone: another program's socket may hold it at a
    // further one, and then the system picks again.
    for (int picks = 1;; ++picks) {
        try {
            listenAll(at, alsoHosts, silenceMs);
            break;
        } catch (const Exception&) {
            const bool furtherAddressFailed = !hosts_.empty();
            hosts_.clear();
            if (at.port != 0 || !furtherAddressFailed || picks == maxPortPicks) throw;
        }
    }
    for (const auto& host : hosts_) waited_.push_back(host.get());
}

void ListeningHosts::listenAll(const Endpoint& at, const std::vector<std::string>& alsoHosts, int silenceMs) {
    hosts_.push_back(wire::Host::listen(at, perHost_, silenceMs));
    const std::uint16_t port = hosts_.front()->port();
    std::vector<std::uint32_t> addresses{UdpSocket::Address::of(at).ip};
    // A host on every address answers each client from the address that it dialled already.
    const bool everyAddress = addresses.front() == 0;
    for (const std::string& host : everyAddress ? std::vector<std::string>{} : alsoHosts) {
        const Endpoint endpoint{host, port};
        const std::uint32_t address = UdpSocket::Address::of(endpoint).ip;
        // The system would refuse a second socket at the same address and port.
        if (std::ranges::find(addresses, address) != addresses.end()) continue;
        addresses.push_back(address);
        hosts_.push_back(wire::Host::listen(endpoint, perHost_, silenceMs));
    }
}

void ListeningHosts::flush() {
    for (const auto& host : hosts_) host->flush();
}

void ListeningHosts::setAdmission(const std::function<bool(std::uint32_t ip)>& admit) {
    for (const auto& host : hosts_) host->setAdmission(admit);
}

void ListeningHosts::wait(int milliseconds) {
    if (hosts_.size() == 1) return hosts_.front()->wait(milliseconds);
    wire::Host::waitAny(waited_, milliseconds);
}

void ListeningHosts::exchange() {
    for (const auto& host : hosts_) host->exchange();
}

bool ListeningHosts::readable() const {
    return std::ranges::any_of(hosts_, [](const auto& host) { return host->readable(); });
}

bool ListeningHosts::nextEvent(wire::HostEvent& event) {
    for (std::size_t index = 0; index < hosts_.size(); ++index) {
        if (!hosts_[index]->nextEvent(event)) continue;
        event.connection += index * perHost_;
        return true;
    }
    return false;
}

} // namespace corvex
