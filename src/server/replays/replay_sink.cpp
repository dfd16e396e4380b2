#include "server/replays/replay_sink.h"

#include <array>

#include "core/binary/gzip.h"

namespace server {

ReplaySink::ReplaySink(GameService& game, const CertificateFiles& certificates, const TlsListener::Options& options)
    : listener_(certificates, options,
                [&game, idle = options.idleSeconds](TlsConnection& connection) { receive(game, connection, idle); }) {}

bool ReplaySink::receive(GameService& game, TlsConnection& connection, int idleSeconds) {
    connection.setReadTimeout(headerSeconds);
    std::array<std::uint8_t, 4> length{};
    if (!connection.readExactly(length)) return false;
    const std::int32_t metaBytes = std::int32_t(std::uint32_t(length[0]) << 24 | std::uint32_t(length[1]) << 16 |
                                                std::uint32_t(length[2]) << 8 | std::uint32_t(length[3]));
    if (metaBytes < 0 || metaBytes > maxClientMetaBytes) {
        logLine(LogSeverity::Info, format("replay sink {0}: a description of {1} bytes", connection.peer(), metaBytes));
        return false;
    }
    std::vector<std::uint8_t> header(std::size_t(metaBytes) + 2 * idBytes);
    if (!connection.readExactly(header)) return false;
    ReplayUpload upload;
    for (std::int32_t i = 0; i < metaBytes; ++i) upload.clientMeta.push_back(header[i] < 0x80 ? char(header[i]) : '?');
    upload.replayId.assign(header.begin() + metaBytes, header.begin() + metaBytes + idBytes);
    upload.sessionToken.assign(header.begin() + metaBytes + idBytes, header.end());
    // An upload of no known session is not read any further.
    if (!game.userOfSession(upload.sessionToken)) {
        logLine(LogSeverity::Info, format("replay sink {0}: an upload without a valid session", connection.peer()));
        return false;
    }
    connection.setReadTimeout(idleSeconds);
    std::array<std::uint8_t, 1 << 16> buffer{};
    for (;;) {
        const std::size_t count = connection.read(buffer);
        if (count == 0) break;
        if (upload.data.size() + count > maxReplayBytes) {
            logLine(LogSeverity::Info,
                    format("replay sink {0}: a replay over {1} bytes", connection.peer(), maxReplayBytes));
            return false;
        }
        upload.data.insert(upload.data.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(count));
    }
    // A stream cut off before its gzip trailer would be listed but never play.
    try {
        GZip::decompress(upload.data);
    } catch (const InvalidDataException&) {
        logLine(LogSeverity::Info, format("replay sink {0}: the replay is no whole gzip stream", connection.peer()));
        return false;
    }
    if (!game.storeReplay(upload)) return false;
    logLine(LogSeverity::Info,
            format("replay sink: stored replay {0} of {1} bytes", upload.replayId, upload.data.size()));
    return true;
}

} // namespace server
