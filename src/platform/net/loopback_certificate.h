#pragma once

#include <string>

#include "platform/net/base.h"

namespace net {

/// A new self-signed certificate with its private key, in one PEM file that lasts as long as the object: a loopback
/// server presents it, and a client that trusts the file as its CA file accepts that server.
class LoopbackCertificate {
public:
    /// For an IP address such as "127.0.0.1", or a host name such as "localhost".
    explicit LoopbackCertificate(const std::string& address = "127.0.0.1");
    LoopbackCertificate(const LoopbackCertificate&) = delete;
    LoopbackCertificate& operator=(const LoopbackCertificate&) = delete;
    ~LoopbackCertificate();

    const std::string& file() const { return file_; }

private:
    std::string file_;
};

} // namespace net
