/*
 * Carries a button through a bit stream. Input mode drops the ticks, so a button pressed at tick
 * 40 reads back as {0, 1, 1}.
 */
#include "platform/lockstep/session/button.h"

#include "platform/lockstep/stream/bit_stream.h"

namespace lockstep {

void Button::Serialize(BitStream& stream) {
    if (!stream.inputMode()) {
        stream.Serialize(frameUp);
        stream.Serialize(frameDown);
        stream.Serialize(frameCurrent);
    } else if (stream.writing()) {
        stream.write(isDown());
    } else {
        *this = fromHeld(stream.read<bool>());
    }
}

} // namespace lockstep
