/*
 * Supplies mappers between bytes and text, one for each supported encoding, built together on the
 * first request and shared from then on.
 */
#include "core/functional/bi_mapper.h"

#include "core/exts/encodings.h"

namespace qel::lib {
namespace {

BiMapper<>::BytesAsText mapperFor(Encoding encoding) {
    return {[encoding](const Bytes& bytes) { return EncodingExts::GetString(encoding, bytes); },
            [encoding](const std::string& text) { return EncodingExts::GetBytes(encoding, text); }};
}

} // namespace

// `constinit` has the value set at compile time, so initialisers of other statics can already read
// it.
constinit const Encoding BiMapper<>::defaultEncoding = Encoding::Utf8;

BiMapper<>::BytesAsText BiMapper<>::byteArrString(Encoding encoding) {
    // Kept, since mappers are equal only when they hold the same functions.
    static const BytesAsText mappers[] = {mapperFor(Encoding::Utf8), mapperFor(Encoding::StrictUtf8),
                                          mapperFor(Encoding::Ascii), mapperFor(Encoding::Utf16LittleEndian)};
    // The enum's number is the index, so the order of `mappers` has to follow that of `Encoding`.
    return mappers[static_cast<int>(encoding)];
}

} // namespace qel::lib
