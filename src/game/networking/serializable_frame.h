#pragma once

#include "core/data/forward.h"
#include "game/base.h"

namespace game {

/// The verified frame that the master client sends to a player who joins a running match.
struct SerializableFrame {
    std::int32_t frameNumber = 0;
    std::vector<std::uint8_t> serializedFrame;
    std::string mapGuid;
    QEL_RECORD(SerializableFrame, frameNumber, serializedFrame, mapGuid)

    static const ISerializedRW<SerializableFrame>& rw();
};

} // namespace game
