#pragma once

#include <cstdint>
#include <span>

#include "core/errors.h"
#include "platform/net/base.h"

namespace net {

/// A failure of a stream that can no longer be used.
QEL_EXCEPTION(IOException);

/// A socket call failed; `code` is its `errno`.
class SocketException : public IOException {
public:
    SocketException(int code, std::string message) : IOException(std::move(message)), code(code) {}

    const int code;
};

/// The stream of one connection, in layers: TLS over the socket, and perhaps compression over TLS.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    /// Writes all of `bytes`, waiting as long as the peer takes. Throws `IOException`.
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
    /// At most `into.size()` bytes that have already arrived; 0 when none have. Throws `IOException`, also at the end
    /// of the stream.
    virtual std::size_t read(std::span<std::uint8_t> into) = 0;
    virtual bool canRead() const = 0;
    virtual bool canWrite() const = 0;
    /// Sends what the layer still holds back and ends it. The layer below stays open. Harmless when closed.
    virtual void close() = 0;
};

/// Passes everything through to the stream it wraps and closes nothing of it: the stream itself as a layer of its own,
/// and a base for a layer that alters part of it.
class PassingStream : public ByteStream {
public:
    explicit PassingStream(ByteStream& inner) : inner_(inner) {}
    void write(std::span<const std::uint8_t> bytes) override { inner_.write(bytes); }
    std::size_t read(std::span<std::uint8_t> into) override { return inner_.read(into); }
    bool canRead() const override { return inner_.canRead(); }
    bool canWrite() const override { return inner_.canWrite(); }
    void close() override {}

private:
    ByteStream& inner_;
};

} // namespace net
