#pragma once

#include "sim/state/system_base.h"

namespace detrix {

/// Raises the general signal for `contact`, then the one for the kinds of entity involved, if there is one.
void raiseContactSignals(Frame& f, Contact& contact);

/// Steps the frame's physics and turns its contacts into signals.
class PhysicsSystemBase : public SystemBase {
public:
    void Update(Frame& f) override;

protected:
    virtual void onContact(Frame& f, Contact& contact) { raiseContactSignals(f, contact); }

private:
    class Listener;
};

} // namespace detrix
