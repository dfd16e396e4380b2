/*
 * Settles a packet's fate when it is sent: it is dropped, or stored once or twice under its time
 * of arrival. receive() then hands out the earliest one that is due.
 */
#include "platform/lockstep/session/online/lossy_link.h"

namespace lockstep {

// The result is at least 0 and below 1, so a loss of 0 drops nothing and a loss of 1 everything.
double LossyLink::draw() { return static_cast<double>(random_()) / 0x1p32; }

void LossyLink::send(ByteView packet, double now) {
    if (draw() < conditions_.loss) return;
    const int copies = draw() < conditions_.duplication ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        double delay = conditions_.delaySeconds + (2 * draw() - 1) * conditions_.jitterSeconds;
        if (draw() < conditions_.reordering)
            delay += LinkConditions::heldBackSeconds +
                     draw() * (LinkConditions::heldBackMostSeconds - LinkConditions::heldBackSeconds);
        inFlight_.emplace(now + delay, Bytes(packet.begin(), packet.end()));
    }
}

bool LossyLink::receive(Bytes& packet, double now) {
    if (inFlight_.empty() || inFlight_.begin()->first > now) return false;
    packet = std::move(inFlight_.begin()->second);
    inFlight_.erase(inFlight_.begin());
    return true;
}

} // namespace lockstep
