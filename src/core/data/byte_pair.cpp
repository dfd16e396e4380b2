/*
 * Builds one shared serializer for `BytePair` from two byte serializers, with `b1` before `b2`.
 */
#include "core/data/byte_pair.h"

#include "core/binary/serialized_rw.h"

namespace qel::lib {

const ISerializedRW<BytePair>& BytePair::rw() {
    using namespace SerializedRW;
    static const auto& rw = immortal(and_(byte_(), byte_(), construct<BytePair>, &BytePair::b1, &BytePair::b2));
    return rw;
}

} // namespace qel::lib
