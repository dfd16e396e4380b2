#include "core/functional/bi_mapper.h"

#include "core/text/utf8.h"

namespace qel::lib {

constinit const Encoding BiMapper<>::defaultEncoding{&utf8::decode, &utf8::encode};

BiMapper<>::BytesAsText BiMapper<>::byteArrString(const Encoding& encoding) {
    return {encoding.decode, encoding.encode};
}

} // namespace qel::lib
