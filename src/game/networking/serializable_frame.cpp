/*
 * Builds the serializer on first use and shares it from then on; the frame number, bytes and map
 * id are read in the order written.
 */
#include "game/networking/serializable_frame.h"

#include "core/binary/serialized_rw.h"

namespace game {

const ISerializedRW<SerializableFrame>& SerializableFrame::rw() {
    using namespace SerializedRW;
    static const auto& rw =
        immortal(and_(integer(), byteArray(), str(), construct<SerializableFrame>, &SerializableFrame::frameNumber,
                      &SerializableFrame::serializedFrame, &SerializableFrame::mapGuid));
    return rw;
}

} // namespace game
