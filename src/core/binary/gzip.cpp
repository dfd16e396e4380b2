/*
 * Packs and unpacks gzip data with zlib, either in one call or piece by piece. The one-call
 * unpackers share inflateAll, while compress is a Compressor that is written to once and then
 * finished. Compressor and Decompressor keep a zlib stream between calls, so pieces must arrive in
 * stream order. Output passes through a fixed chunk, and both ways of unpacking count it against a
 * size limit.
 */
#include "core/binary/gzip.h"

#include <array>
#include <limits>
#include <new>

#define ZLIB_CONST
#include <zlib.h>

#include "core/text/format.h"

namespace qel::lib::GZip {
namespace {

/// zlib's way of asking for the gzip header.
constexpr int gzipWindowBits = MAX_WBITS + 16;
// This is zlib's own default, which deflateInit2 wants spelled out.
constexpr int memoryLevel = 8;

// zlib counts input in a uInt, so longer data is refused rather than cut by the cast. Only the
// pointer is stored: data must stay alive until zlib has used it up.
void setInput(z_stream& stream, ByteSpan data) {
    if (data.size() > std::numeric_limits<uInt>::max()) fail<InvalidDataException>("Too much data for one gzip call");
    stream.next_in = data.data();
    stream.avail_in = static_cast<uInt>(data.size());
}

/// Runs `step` once with room for one chunk of output.
int appendChunk(z_stream& stream, int (*step)(z_streamp, int), int mode, Bytes& output) {
    std::array<std::uint8_t, 16384> chunk;
    stream.next_out = chunk.data();
    stream.avail_out = chunk.size();
    const int status = step(&stream, mode);
    // avail_out is the room left over: with 384 left, the first 16000 bytes of the chunk are
    // appended.
    output.insert(output.end(), chunk.begin(), chunk.end() - stream.avail_out);
    return status;
}

Unpacked inflateAll(ByteSpan data, bool cutAllowed) {
    z_stream stream{};
    if (inflateInit2(&stream, gzipWindowBits) != Z_OK) throw std::bad_alloc();
    // Made only after the init succeeded; from here on, returns and throws alike release zlib's
    // state.
    const std::unique_ptr<z_stream, int (*)(z_streamp)> guard(&stream, inflateEnd);
    setInput(stream, data);
    for (Unpacked unpacked;;) {
        const int status = appendChunk(stream, inflate, Z_NO_FLUSH, unpacked.data);
        // Tested after every chunk, so the output passes the limit by at most one chunk before
        // this throws.
        if (unpacked.data.size() > maxDecompressedSize) {
            fail<InvalidDataException>("The gzip stream holds more than {0} bytes", maxDecompressedSize);
        }
        if (status == Z_STREAM_END) return unpacked;
        // zlib asks for more input when all of it is used up before the end.
        const bool stopped = status == Z_BUF_ERROR && stream.avail_in == 0;
        // Empty input ends up here at once: decompressUpToCut returns no data with cutOff set,
        // while decompress goes on to throw.
        if (stopped && cutAllowed) {
            unpacked.cutOff = true;
            return unpacked;
        }
        if (status != Z_OK)
            fail<InvalidDataException>("Bad gzip stream: {0}", stream.msg ? stream.msg : "it ends early");
    }
}

} // namespace

Bytes decompress(ByteSpan data) { return inflateAll(data, false).data; }

Unpacked decompressUpToCut(ByteSpan data) { return inflateAll(data, true); }

Bytes compress(ByteSpan data, int level) {
    Compressor compressor(level);
    auto output = compressor.write(data);
    const auto rest = compressor.finish();
    // finish returns what deflate still held back and the trailer, so it has to follow the output
    // of write.
    output.insert(output.end(), rest.begin(), rest.end());
    return output;
}

// make_unique zeroes the z_stream, and zlib takes the null allocator fields as a request for its
// own allocator.
Compressor::Compressor(int level) : stream_(std::make_unique<z_stream>()) {
    const int status = deflateInit2(stream_.get(), level, Z_DEFLATED, gzipWindowBits, memoryLevel, Z_DEFAULT_STRATEGY);
    if (status != Z_OK) throw std::bad_alloc();
}

Compressor::~Compressor() { deflateEnd(stream_.get()); }

Bytes Compressor::write(ByteSpan data) { return run(data, Z_NO_FLUSH); }

Bytes Compressor::flush() { return run({}, Z_SYNC_FLUSH); }

Bytes Compressor::finish() { return run({}, Z_FINISH); }

Bytes Compressor::run(ByteSpan data, int mode) {
    setInput(*stream_, data);
    Bytes output;
    // A completely filled chunk may mean that more output is waiting, so deflate runs until it
    // leaves some room. Stopping earlier would leave output behind that this call should return.
    do {
        const int status = appendChunk(*stream_, deflate, mode, output);
        if (status == Z_STREAM_ERROR) fail<InvalidOperationException>("The gzip stream is already finished");
    } while (stream_->avail_out == 0);
    return output;
}

Decompressor::Decompressor(Output output, std::size_t maxSize)
    : stream_(std::make_unique<z_stream>()), output_(std::move(output)), maxSize_(maxSize) {
    if (inflateInit2(stream_.get(), gzipWindowBits) != Z_OK) throw std::bad_alloc();
}

Decompressor::~Decompressor() { inflateEnd(stream_.get()); }

// A piece may end anywhere in the stream, since zlib remembers its position. failed_ is set before
// an error in the stream is thrown, so a later call is refused instead of going on from a broken
// state.
void Decompressor::write(ByteSpan data) {
    if (failed_) fail<InvalidDataException>("The gzip stream failed already");
    // An empty piece is accepted even after the end of the stream.
    if (data.empty()) return;
    if (finished_) {
        failed_ = true;
        fail<InvalidDataException>("Bytes after the end of the gzip stream");
    }
    setInput(*stream_, data);
    std::array<std::uint8_t, 16384> chunk;
    while (stream_->avail_in > 0 && !finished_) {
        stream_->next_out = chunk.data();
        stream_->avail_out = chunk.size();
        const int status = inflate(stream_.get(), Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - stream_->avail_out;
        if (status != Z_OK && status != Z_STREAM_END && !(status == Z_BUF_ERROR && produced > 0)) {
            failed_ = true;
            fail<InvalidDataException>("Bad gzip stream: {0}", stream_->msg ? stream_->msg : "it cannot be read");
        }
        // Checked before the output is handed on, so that nothing beyond the limit is passed or kept.
        if (produced > maxSize_ - size_) {
            failed_ = true;
            fail<InvalidDataException>("The gzip stream holds more than {0} bytes", maxSize_);
        }
        // size_ stays at or below maxSize_, which is why the subtraction in the check above cannot
        // wrap.
        size_ += produced;
        if (produced > 0 && output_) output_(ByteSpan(chunk.data(), produced));
        finished_ = status == Z_STREAM_END;
    }
    // This is stricter than decompress, which ignores whatever follows the first member.
    if (finished_ && stream_->avail_in > 0) {
        failed_ = true;
        fail<InvalidDataException>("Bytes after the end of the gzip stream");
    }
}

} // namespace qel::lib::GZip
