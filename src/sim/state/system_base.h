#pragma once

#include "sim/state/fwd.h"

namespace lockstep {
struct Contact;
}

namespace detrix {

/// One stage of every step. It serves all frames of its game, so whatever affects a later step belongs in the frame.
/// It receives a signal by deriving from that signal's interface (see signals.h).
class SystemBase {
public:
    virtual ~SystemBase() = default;

    /// Its position among the systems, and so its bit in `Globals::systems`; -1 until it is added to a game.
    int32_t RuntimeIndex() const { return runtimeIndex_; }
    /// Only the first call counts.
    void setRuntimeIndex(int32_t index);

    virtual bool StartEnabled() const { return true; }
    virtual void OnInit(Frame&) {}
    virtual void OnEnabled(Frame&) {}
    virtual void OnDisabled(Frame&) {}
    virtual void Update(Frame& f) = 0;

private:
    int32_t runtimeIndex_ = -1;
};

/// For a system that drops contacts before any signal is raised for them. Only the first such system is asked.
class IEntityManifoldFilter {
public:
    virtual bool keepContact(Frame& f, const Contact& contact) = 0;

protected:
    ~IEntityManifoldFilter() = default;
};

} // namespace detrix
