#pragma once

#include "core/binary/gzip.h"
#include "platform/net/byte_stream.h"

namespace net {

/// Compresses everything written into one gzip stream on the stream below; `close` writes the gzip trailer, unless
/// the stream below can no longer be written. The stream below must outlive it and stays open.
class GzipWriteStream final : public ByteStream {
public:
    explicit GzipWriteStream(ByteStream& inner) : inner_(inner) {}

    void write(std::span<const std::uint8_t> bytes) override;
    /// Throws `IOException`: nothing comes back through a compressor.
    std::size_t read(std::span<std::uint8_t> into) override;
    bool canRead() const override { return false; }
    bool canWrite() const override { return !closed_ && inner_.canWrite(); }
    void close() override;

private:
    ByteStream& inner_;
    GZip::Compressor compressor_;
    bool closed_ = false;
};

} // namespace net
