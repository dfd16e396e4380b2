#pragma once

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

Bytes compress(ByteSpan data);

/// Writes one gzip stream piece by piece. Each call returns the output that has become ready.
class Compressor {
public:
    Compressor();
    ~Compressor();

    Bytes write(ByteSpan data);
    /// Makes everything written so far decodable.
    Bytes flush();
    /// Ends the stream; nothing may be written afterwards.
    Bytes finish();

private:
    Bytes run(ByteSpan data, int mode);

    std::unique_ptr<z_stream_s> stream_;
};

} // namespace GZip
} // namespace qel::lib
