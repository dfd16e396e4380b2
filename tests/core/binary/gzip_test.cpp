/*
 * Feeds one compressed stream to the incremental decompressor in pieces of several sizes and
 * checks what reaches the sink, when the stream counts as finished, and how the size limit, a cut,
 * noise and a trailing byte show.
 */
#include "core/binary/gzip.h"

#include <gtest/gtest.h>

namespace qel::lib {
namespace {

Bytes counting(std::size_t size) {
    Bytes bytes(size);
    // The `i / 251` term shifts the pattern by one after each 251 bytes, so the contents do not
    // simply repeat every 256.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 7 + i / 251);
    return bytes;
}

TEST(GZipDecompressor, InflatesPieceByPieceAsWholeWithinItsLimit) {
    const Bytes contents = counting(100'000);
    const Bytes stream = GZip::compress(contents, GZip::fastestLevel);
    for (const std::size_t piece : {std::size_t(1), std::size_t(1000), stream.size()}) {
        Bytes out;
        GZip::Decompressor inflater([&](ByteSpan bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); });
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            // Asked before each piece, the last one too, so only the final bytes of the stream may
            // finish it.
            EXPECT_FALSE(inflater.finished());
            inflater.write(ByteSpan(stream).subspan(at, std::min(piece, stream.size() - at)));
        }
        EXPECT_TRUE(inflater.finished()) << piece;
        EXPECT_EQ(out, contents) << piece;
        EXPECT_EQ(inflater.size(), contents.size());
    }

    // Past the limit it fails before handing on a byte beyond it, and takes nothing more.
    std::size_t handed = 0;
    GZip::Decompressor bounded([&](ByteSpan bytes) { handed += bytes.size(); }, 50'000);
    EXPECT_THROW(bounded.write(stream), InvalidDataException);
    EXPECT_LE(handed, 50'000u);
    EXPECT_THROW(bounded.write(stream), InvalidDataException);

    // A cut stream is not finished; noise and bytes after the end fail.
    GZip::Decompressor cut({});
    // The last four bytes of a gzip stream hold the length of its contents, so only part of the
    // trailer is missing here.
    cut.write(ByteSpan(stream).first(stream.size() - 4));
    EXPECT_FALSE(cut.finished());
    GZip::Decompressor noise({});
    EXPECT_THROW(noise.write(contents), InvalidDataException);
    Bytes followed = stream;
    followed.push_back(0);
    GZip::Decompressor after({});
    EXPECT_THROW(after.write(followed), InvalidDataException);
}

} // namespace
} // namespace qel::lib
