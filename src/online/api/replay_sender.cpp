/*
 * Builds the header of a replay upload and sets up the stream behind it. open starts the
 * connection, modifyStream writes the header to the TLS stream, and what is queued afterwards
 * passes through the gzip stream returned there.
 */
#include "online/api/replay_sender.h"

#include "online/wire/credentials.h"
#include "platform/net/gzip_stream.h"

namespace online {
namespace {

// Writes one byte for each char, replaced or not, so a 36-character id keeps the length by which
// the sink splits the header.
void appendAscii(std::vector<std::uint8_t>& bytes, std::string_view text) {
    for (const char c : text)
        bytes.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<std::uint8_t>(c) : '?');
}

} // namespace

std::vector<std::uint8_t> ReplaySender::ToSend::header() const {
    const std::vector<std::uint8_t> meta = clientMeta.bytes();
    const auto length = static_cast<std::uint32_t>(meta.size());
    // Highest byte first: a description of 300 bytes gives 0, 0, 1, 44, as 300 is 1 * 256 + 44.
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                                    static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    bytes.insert(bytes.end(), meta.begin(), meta.end());
    // The sink splits the two by their fixed length: no separator.
    appendAscii(bytes, replayId.asString());
    appendAscii(bytes, sessionToken.asString());
    return bytes;
}

void ReplaySender::ToSend::send(net::ByteStream& stream) const { stream.write(header()); }

std::int32_t ReplaySender::ToSend::GetHashCode() const {
    return combineHash(combineHash(sessionToken.GetHashCode(), replayId.GetHashCode()), clientMeta.GetHashCode());
}

std::string ReplaySender::ToSend::ToString() const {
    return format("ToSend(sessionToken: {0}, replayId: {1}, clientMeta: {2})", wire::tokenMask, replayId, clientMeta);
}

ReplaySender::ReplaySender(Args args, ToSend toSend)
    : NetTcpClient(std::move(args), "ReplaySender"), toSend_(std::move(toSend)) {}

std::shared_ptr<ReplaySender> ReplaySender::open(Args args, ToSend toSend) {
    return NetTcpClient::start<ReplaySender>(std::move(args), std::move(toSend));
}

net::NetTcpClient::Args ReplaySender::argsFor(const ServerAPI& api, const ReplaySenderConfig& config) {
    return {api.serverUrl().hostAndPort.host.host, config.port.port, None, api.options().caFile};
}

// The header must be written before the gzip stream exists, or compressed bytes could get ahead of
// the length the sink reads first.
std::unique_ptr<net::ByteStream> ReplaySender::modifyStream(net::ByteStream& tls) {
    // The header goes uncompressed, everything after it through gzip.
    toSend_.send(tls);
    return std::make_unique<net::GzipWriteStream>(tls);
}

} // namespace online
