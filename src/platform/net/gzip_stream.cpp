#include "platform/net/gzip_stream.h"

namespace net {

void GzipWriteStream::write(std::span<const std::uint8_t> bytes) {
    if (closed_) throw IOException("The gzip stream is closed");
    const Bytes compressed = compressor_.write(bytes);
    if (!compressed.empty()) inner_.write(compressed);
}

std::size_t GzipWriteStream::read(std::span<std::uint8_t>) { throw IOException("A gzip writer cannot be read"); }

void GzipWriteStream::close() {
    if (closed_) return;
    closed_ = true;
    // Over a connection that already failed there is nobody to read the trailer.
    if (inner_.canWrite()) inner_.write(compressor_.finish());
}

} // namespace net
