#include "server/tls/certificates.h"

#include <fstream>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "server/support/echo_listener.h"
#include "server/support/server_fixture.h"
#include "server/tls/tls_listener.h"
#include "support/eventually.h"
#include "support/log_capture.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;

/// Whether a TLS client that dials `address`:`port` and trusts `caFile` alone accepts the server as `name`, a host
/// name or an address, checked as a client checks the one it dialled.
bool verifiesAs(const char* address, int port, const fs::path& caFile, const std::string& name) {
    return RawTls(port, caFile, {.to = address, .name = name}).connected();
}

TEST(CertificateNames, NameLocalhostAndWhatEachHostIsReachedAt) {
    const std::vector<std::string> interfaces{"127.0.0.1", "10.81.0.1", "192.168.4.20", "2001:db8::5"};
    const struct {
        const char* host;
        std::vector<std::string> publicHosts;
        CertificateNames names;
    } cases[] = {
        {"127.0.0.1", {}, {{"localhost"}, {"127.0.0.1"}}},
        // Every interface's address and the machine's name.
        {"0.0.0.0", {}, {{"box", "localhost"}, {"10.81.0.1", "127.0.0.1", "192.168.4.20", "2001:db8::5"}}},
        {"::",
         {"play.example"},
         {{"box", "localhost", "play.example"}, {"10.81.0.1", "127.0.0.1", "192.168.4.20", "2001:db8::5"}}},
        // A named address and the name that players use; the interfaces are not listened on.
        {"10.81.0.1", {"Play.Example"}, {{"localhost", "play.example"}, {"10.81.0.1", "127.0.0.1"}}},
        {"10.81.0.1",
         {"203.0.113.9", "2001:DB8:0:0::7"},
         {{"localhost"}, {"10.81.0.1", "127.0.0.1", "2001:db8::7", "203.0.113.9"}}},
        {"lan-host.home", {}, {{"lan-host.home", "localhost"}, {"127.0.0.1"}}},
        // A label as long as a name's may be.
        {"127.0.0.1",
         {std::string(63, 'a') + ".example"},
         {{std::string(63, 'a') + ".example", "localhost"}, {"127.0.0.1"}}},
    };
    for (const auto& [host, publicHosts, names] : cases) {
        const CertificateNames made = certificateNames(host, publicHosts, interfaces, "box");
        EXPECT_EQ(made.hosts, names.hosts) << host;
        EXPECT_EQ(made.addresses, names.addresses) << host;
    }
    // Nothing that is neither a name nor an address reaches the certificate, such as a list in one argument, a label
    // or a name longer than may be.
    std::string longName;
    while (longName.size() < 250) longName += "abcd.";
    longName += "abcd";
    for (const std::string& odd : {std::string("play.example,DNS:other.example"), std::string("two words"),
                                   std::string(), std::string("trailing-dot.."), std::string("under_score.example"),
                                   std::string(64, 'a') + ".example", longName})
        EXPECT_THROW(certificateNames("127.0.0.1", {odd}, interfaces, "box"), ArgumentException) << odd;
}

TEST(Certificates, AServerCertificateIsTakenForTheNamesAndAddressesItListsAndNoOther) {
    DataDir data;
    const CertificateNames names{{"localhost", "play.example"}, {"10.81.0.1", "127.0.0.1"}};
    const CertificateFiles certificates = ensureCertificates(data.path(), names);
    EXPECT_EQ(namesOf(certificates.serverCertificate), names);
    EchoListener echo(certificates);
    const int port = echo.listener.port();
    for (const char* name : {"localhost", "play.example", "10.81.0.1", "127.0.0.1"})
        EXPECT_TRUE(verifiesAs("127.0.0.1", port, certificates.authorityCertificate, name)) << name;
    for (const char* name : {"other.example", "play.example.other", "10.81.0.2", "0.0.0.0"})
        EXPECT_FALSE(verifiesAs("127.0.0.1", port, certificates.authorityCertificate, name)) << name;
}

TEST(Certificates, AStoredCertificateIsKeptWhileItFitsAndRemadeUnderTheSameAuthorityWhenItDoesNot) {
    DataDir data;
    const CertificateNames first{{"localhost"}, {"10.81.0.1", "127.0.0.1"}};
    const CertificateFiles certificates = ensureCertificates(data.path(), first);
    const std::string authority = readFile(certificates.authorityCertificate);
    const std::string stored = readFile(certificates.serverCertificate);
    // A copy of the authority, as a player keeps it.
    const fs::path playersCopy = data.path() / "players-ca.pem";
    fs::copy_file(certificates.authorityCertificate, playersCopy);

    ensureCertificates(data.path(), first);
    EXPECT_EQ(readFile(certificates.serverCertificate), stored);
    // Fewer names than it has still fit.
    ensureCertificates(data.path(), CertificateNames{{"localhost"}, {"127.0.0.1"}});
    EXPECT_EQ(readFile(certificates.serverCertificate), stored);

    // A server opened to the network, or given the name its players use, needs a certificate that names it.
    const struct {
        const char* what;
        CertificateNames names;
    } changes[] = {
        {"another address", {{"localhost"}, {"10.81.0.9", "127.0.0.1"}}},
        {"a public name", {{"localhost", "play.example"}, {"10.81.0.9", "127.0.0.1"}}},
        {"the address of 0.0.0.0's interfaces", certificateNames("0.0.0.0", {}, {"192.168.4.20"}, "")},
    };
    for (const auto& [what, names] : changes) {
        const std::string before = readFile(certificates.serverCertificate);
        ensureCertificates(data.path(), names);
        EXPECT_NE(readFile(certificates.serverCertificate), before) << what;
        EXPECT_EQ(namesOf(certificates.serverCertificate), names) << what;
        EXPECT_EQ(readFile(certificates.authorityCertificate), authority) << what;
        EchoListener echo(certificates);
        for (const std::string& name : names.addresses)
            EXPECT_TRUE(verifiesAs("127.0.0.1", echo.listener.port(), playersCopy, name)) << what << ": " << name;
    }
}

TEST(Certificates, ADamagedOrSwappedServerCertificateIsRemadeAndAnAuthorityOfAnotherKeyIsRefused) {
    DataDir data, other;
    const CertificateNames names{{"localhost"}, {"127.0.0.1"}};
    const CertificateFiles certificates = ensureCertificates(data.path(), names);
    const CertificateFiles others = ensureCertificates(other.path(), names);
    const std::string authority = readFile(certificates.authorityCertificate);
    const auto overwrite = [](const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    };
    const struct {
        const char* what;
        fs::path file;
        std::string text;
    } damages[] = {
        {"a certificate that holds none", certificates.serverCertificate, "not a certificate\n"},
        {"a key that holds none", certificates.serverKey, ""},
        {"another certificate's key", certificates.serverKey, readFile(others.serverKey)},
        {"another authority's certificate", certificates.serverCertificate, readFile(others.serverCertificate)},
    };
    for (const auto& [what, file, text] : damages) {
        overwrite(file, text);
        EXPECT_NO_THROW(ensureCertificates(data.path(), names)) << what;
        EXPECT_EQ(readFile(certificates.authorityCertificate), authority) << what;
        EchoListener echo(certificates);
        EXPECT_TRUE(verifiesAs("127.0.0.1", echo.listener.port(), certificates.authorityCertificate, "127.0.0.1"))
            << what;
    }

    // An authority whose certificate is not its key's would sign what its players refuse: never taken, nor made anew
    // in place of the one that they trust.
    overwrite(certificates.authorityCertificate, readFile(others.authorityCertificate));
    const std::string server = readFile(certificates.serverCertificate);
    EXPECT_THROW(ensureCertificates(data.path(), names), InvalidOperationException);
    EXPECT_EQ(readFile(certificates.serverCertificate), server);
}

TEST(Certificates, AServerOnEveryInterfaceNamesEachAddressOfThem) {
    ServerFixture fixture([] {
        LocalServerOptions options = quiet();
        options.host = "0.0.0.0";
        return options;
    }());
    const CertificateNames names = namesOf(fixture.data.path() / "server.pem");
    ifaddrs* list = nullptr;
    ASSERT_EQ(::getifaddrs(&list), 0);
    // IPv4 and IPv6 alike; a link-local IPv6 address, which holds only with its interface's name, is never named.
    std::vector<std::string> addresses, linkLocal;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr) continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (entry->ifa_addr->sa_family == AF_INET) {
            ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
            addresses.emplace_back(text);
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            const in6_addr& address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
            ::inet_ntop(AF_INET6, &address, text, sizeof text);
            (IN6_IS_ADDR_LINKLOCAL(&address) ? linkLocal : addresses).emplace_back(text);
        }
    }
    ::freeifaddrs(list);
    ASSERT_FALSE(addresses.empty());
    for (const std::string& address : addresses)
        EXPECT_TRUE(std::ranges::count(names.addresses, address) == 1) << address;
    for (const std::string& address : linkLocal) EXPECT_EQ(std::ranges::count(names.addresses, address), 0) << address;
    EXPECT_TRUE(std::ranges::count(names.hosts, "localhost") == 1);
    EXPECT_TRUE(verifiesAs("127.0.0.1", fixture.server->friendPort(), fixture.server->caFile(), "127.0.0.1"));
}

TEST(LocalServer, ANamedAddressIsServedBesideTheLoopbackUnderTheNamesThatPlayersUse) {
    ServerFixture fixture([] {
        LocalServerOptions options = quiet();
        // A loopback address other than 127.0.0.1, the one address besides it that a test may listen on.
        options.host = "127.0.0.2";
        options.publicHosts = {"play.example"};
        return options;
    }());
    const LocalServer& server = *fixture.server;
    EXPECT_EQ(server.playerHosts(), (std::vector<std::string>{"play.example", "localhost"}));
    for (const char* host : {"127.0.0.2", "127.0.0.1", "localhost"}) {
        GameClient client(host, server.gamePort(), server.caFile());
        const JsonNode state = client.login();
        EXPECT_TRUE(state.asObject() && state.asObject()->find("sessionToken")) << host;
    }
    // The replay sink and the friend service as well, at both addresses, under every name.
    for (const char* address : {"127.0.0.2", "127.0.0.1"}) {
        for (const int port : {server.gamePort(), server.replayPort(), server.friendPort()}) {
            for (const char* name : {"play.example", "127.0.0.2", "127.0.0.1", "localhost"})
                EXPECT_TRUE(verifiesAs(address, port, server.caFile(), name)) << address << ":" << port << " " << name;
            EXPECT_FALSE(verifiesAs(address, port, server.caFile(), "other.example")) << address << ":" << port;
        }
    }
}

TEST(TlsAcceptor, LogsWhyEachHandshakeFailedOnce) {
    support::LogCapture log;
    DataDir data;
    DataDir other;
    const CertificateFiles certificates = ensureCertificates(data.path());
    const CertificateFiles untrusted = ensureCertificates(other.path());
    EchoListener echo(certificates, [] {
        TlsListener::Options options;
        options.name = "echo";
        return options;
    }());
    log.clear();
    // One client that does not trust the authority, one that dialled a name the certificate does not hold.
    EXPECT_FALSE(verifiesAs("127.0.0.1", echo.listener.port(), untrusted.authorityCertificate, "localhost"));
    EXPECT_FALSE(verifiesAs("127.0.0.1", echo.listener.port(), certificates.authorityCertificate, "10.81.0.1"));
    const auto failures = [&] {
        std::vector<std::string> found;
        for (const std::string& line : log.lines(LogSeverity::Info))
            if (line.find("TLS handshake failed") != std::string::npos) found.push_back(line);
        return found;
    };
    ASSERT_TRUE(support::eventually([&] { return failures().size() >= 2; }));
    const std::vector<std::string> lines = failures();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("echo 127.0.0.1:")) << line;
        // The library's reason: the client's alert on the certificate.
        EXPECT_NE(line.find("alert"), std::string::npos) << line;
        EXPECT_EQ(line.find("BEGIN"), std::string::npos) << line;
    }
}

} // namespace
} // namespace server::testing
