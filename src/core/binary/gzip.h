#pragma once

#include <functional>
#include <memory>

#include "core/binary/bytes.h"
#include "core/errors.h"

struct z_stream_s;

namespace qel::lib {

QEL_EXCEPTION(InvalidDataException);

namespace GZip {

/// Replays are downloaded, and a small file can unpack to gigabytes.
inline constexpr std::size_t maxDecompressedSize = 64 << 20;

/// The contents of the first gzip member of `data`. Throws `InvalidDataException` when that is damaged, cut short or
/// larger than `maxDecompressedSize`.
Bytes decompress(ByteSpan data);

/// What a gzip stream gave, and whether it stopped before its end.
struct Unpacked {
    Bytes data;
    bool cutOff = false;
};

/// As `decompress`, but a stream that stops early, as the file of a writer that was killed does, gives what it holds
/// up to there with `cutOff` set. Damage still throws.
Unpacked decompressUpToCut(ByteSpan data);

/// zlib's levels: 1 is the fastest, 9 the smallest.
inline constexpr int defaultLevel = -1;
inline constexpr int fastestLevel = 1;

Bytes compress(ByteSpan data, int level = defaultLevel);

/// Writes one gzip stream piece by piece. Each call returns the output that has become ready.
class Compressor {
public:
    explicit Compressor(int level = defaultLevel);
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    Bytes write(ByteSpan data);
    /// Makes everything written so far decodable.
    Bytes flush();
    /// Ends the stream; nothing may be written afterwards.
    Bytes finish();

private:
    Bytes run(ByteSpan data, int mode);

    std::unique_ptr<z_stream_s> stream_;
};

/// Reads one gzip stream piece by piece as it arrives, so that neither the stream nor what it holds is kept whole.
class Decompressor {
public:
    using Output = std::function<void(ByteSpan)>;

    /// `output` gets the contents in pieces; a stream that holds more than `maxSize` bytes fails.
    explicit Decompressor(Output output, std::size_t maxSize = maxDecompressedSize);
    ~Decompressor();
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    /// Inflates the next bytes of the stream. Throws `InvalidDataException` when the stream is damaged, holds more
    /// than the limit, or goes on after its end; the decompressor then takes no more.
    void write(ByteSpan data);
    /// Whether the stream's trailer has come: a stream cut off before it is not whole.
    bool finished() const { return finished_; }
    /// The bytes of contents so far.
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<z_stream_s> stream_;
    Output output_;
    std::size_t maxSize_;
    std::size_t size_ = 0;
    bool finished_ = false;
    bool failed_ = false;
};

} // namespace GZip
} // namespace qel::lib
