#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "core/json/json_node.h"
#include "server/base.h"

namespace server {

/// A plain client of a line service over TLS, for probes, tests and load figures: it trusts only the given
/// authority, checks the host name, and speaks raw lines without any knowledge of the messages. One thread at a time.
class LineClient {
public:
    /// Connects and completes the handshake. Throws `InvalidOperationException` when it cannot.
    LineClient(const std::string& host, int port, const std::filesystem::path& caFile);
    ~LineClient();
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    /// Sends the bytes as they are, reading what arrives meanwhile so that neither side stalls; false once the
    /// connection is gone.
    bool sendRaw(std::string_view bytes);
    /// Sends `line` and a line feed.
    bool sendLine(std::string_view line) { return sendRaw(std::string(line) + '\n'); }
    /// Sends {"type": type, "data": data} as one line.
    bool send(std::string_view type, const JsonNode& data);

    /// The next line without its line feed, waiting up to `timeout`; none on a time-out or at the end of the stream.
    /// Takes in whatever has arrived meanwhile, so that the sender never waits on lines that wait here.
    Option<std::string> readLine(std::chrono::milliseconds timeout);
    /// The next line that is not a ping, read as JSON; null on a time-out or at the end of the stream.
    JsonNode readMessage(std::chrono::milliseconds timeout);
    /// The next message of this type, skipping others; null when none comes in time.
    JsonNode waitFor(std::string_view type, std::chrono::milliseconds timeout);

    /// The socket, for waiting on several clients at once.
    int descriptor() const;
    /// Whether a line, or decrypted bytes of one, wait already, which the socket alone does not show.
    bool hasBuffered() const;

    /// True once the server has ended the stream or the connection failed.
    bool ended() const;
    /// Ends the stream at once, without a TLS close, as a cut connection does.
    void cut();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace server
