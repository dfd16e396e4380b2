/*
 * Takes a replay from a TLS connection, checks it while it arrives and hands it to the game
 * server. The header is read and its session looked up before a spool file is made, so an unknown
 * sender costs no disk. Each piece of the stream then goes through the inflater and on to the
 * spool file. After the stream has ended whole, the file is read back into memory under a lock and
 * stored.
 */
#include "server/replays/replay_sink.h"

#include <array>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "core/binary/gzip.h"

namespace server {
namespace {

/// A file of the spool folder that no name points to, so that it is gone once closed, also after a crash.
class SpoolFile {
public:
    // A throw here skips the destructor, so `close` never gets a negative descriptor.
    explicit SpoolFile(const std::filesystem::path& folder) : descriptor_(open(folder)) {
        if (descriptor_ < 0) fail<InvalidOperationException>("Cannot make a spool file in {0}", folder.string());
    }
    ~SpoolFile() { ::close(descriptor_); }
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    void append(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) throw InvalidOperationException("Cannot write a spool file");
            bytes = bytes.subspan(std::size_t(count));
        }
    }

    // Reads from offset 0 by `pread`, as the appends left the file's own position at its end.
    // `size` must not exceed what was appended: reaching the end early throws.
    std::vector<std::uint8_t> readAll(std::size_t size) const {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t at = 0; at < size;) {
            const ssize_t count = ::pread(descriptor_, bytes.data() + at, size - at, off_t(at));
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) throw InvalidOperationException("Cannot read a spool file");
            at += std::size_t(count);
        }
        return bytes;
    }

private:
    static int open(const std::filesystem::path& folder) {
        const int file = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (file >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return file;
        // A file system without nameless files gets a named one, unlinked at once.
        std::string name = (folder / "replay-spool-XXXXXX").string();
        // `mkostemp` writes the chosen name over the six X's, so `name` must be writable, and
        // `unlink` then gets the real name.
        const int named = ::mkostemp(name.data(), O_CLOEXEC);
        if (named >= 0) ::unlink(name.c_str());
        return named;
    }

    int descriptor_;
};

} // namespace

// The listener is the last field, so what its callback uses is made before it and destroyed after
// it. `idle` is a copy, so the callback does not lean on `options` later.
ReplaySink::ReplaySink(GameService& game, const CertificateFiles& certificates, const TlsListener::Options& options,
                       std::filesystem::path spoolDir)
    : game_(game),
      spoolDir_(std::move(spoolDir)),
      listener_(certificates, options,
                [this, idle = options.idleSeconds](TlsConnection& connection) { receive(connection, idle); }) {}

bool ReplaySink::receive(TlsConnection& connection, int idleSeconds) {
    connection.setReadTimeout(headerSeconds);
    std::array<std::uint8_t, 4> length{};
    if (!connection.readExactly(length)) return false;
    const std::int32_t metaBytes = std::int32_t(std::uint32_t(length[0]) << 24 | std::uint32_t(length[1]) << 16 |
                                                std::uint32_t(length[2]) << 8 | std::uint32_t(length[3]));
    // The length is taken as signed, so FF FF FF FF becomes -1 and fails here, before it can size
    // the header; 00 00 04 00 is 1024 and passes.
    if (metaBytes < 0 || metaBytes > maxClientMetaBytes) {
        logLine(LogSeverity::Info, format("replay sink {0}: a description of {1} bytes", connection.peer(), metaBytes));
        return false;
    }
    // With a description of 10 bytes the header is 82: the id lies at 10 to 45 and the token at 46
    // to 81.
    std::vector<std::uint8_t> header(std::size_t(metaBytes) + 2 * idBytes);
    if (!connection.readExactly(header)) return false;
    ReplayUpload upload;
    for (std::int32_t i = 0; i < metaBytes; ++i) upload.clientMeta.push_back(header[i] < 0x80 ? char(header[i]) : '?');
    upload.replayId.assign(header.begin() + metaBytes, header.begin() + metaBytes + idBytes);
    upload.sessionToken.assign(header.begin() + metaBytes + idBytes, header.end());
    // An upload of no known session is not read any further.
    if (!game_.userOfSession(upload.sessionToken)) {
        logLine(LogSeverity::Info, format("replay sink {0}: an upload without a valid session", connection.peer()));
        return false;
    }
    connection.setReadTimeout(idleSeconds);
    SpoolFile spool(spoolDir_);
    std::size_t received = 0;
    // The contents are only counted: inflating checks the stream and its size without keeping them.
    GZip::Decompressor inflater({});
    std::array<std::uint8_t, 1 << 16> buffer{};
    try {
        for (;;) {
            const std::size_t count = connection.read(buffer);
            if (count == 0) break;
            // `received` never exceeds the limit, so the subtraction cannot wrap. With 67,108,800
            // of the 67,108,864 bytes in, a piece of 64 still passes and one of 65 is refused.
            if (count > maxReplayBytes - received) {
                logLine(LogSeverity::Info,
                        format("replay sink {0}: a replay over {1} bytes", connection.peer(), maxReplayBytes));
                return false;
            }
            received += count;
            const std::span<const std::uint8_t> piece(buffer.data(), count);
            inflater.write(piece);
            spool.append(piece);
        }
    } catch (const InvalidDataException& error) {
        logLine(LogSeverity::Info, format("replay sink {0}: refused: {1}", connection.peer(), error.message()));
        return false;
    }
    // A stream cut off before its gzip trailer would be listed but never play.
    if (!inflater.finished()) {
        logLine(LogSeverity::Info, format("replay sink {0}: the replay is no whole gzip stream", connection.peer()));
        return false;
    }
    // Taken once the stream is in, so a slow client does not hold up the storing of others.
    const std::lock_guard lock(storing_);
    upload.data = spool.readAll(received);
    if (!game_.storeReplay(upload)) return false;
    logLine(LogSeverity::Info,
            format("replay sink: stored replay {0} of {1} bytes", upload.replayId, upload.data.size()));
    return true;
}

} // namespace server
