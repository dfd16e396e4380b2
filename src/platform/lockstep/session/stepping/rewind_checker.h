#pragma once

#include <deque>

#include "platform/lockstep/session/stepping/timeline.h"

namespace lockstep {

/// Finds state that lives outside the frame without a second machine: after every step it goes back some steps,
/// simulates them again and reports the first checksum that comes out differently.
class RewindChecker {
public:
    RewindChecker(int steps, IDeterministicGame& game, const CommandSerializer& commands, Timeline& timeline);

    /// Call with the first frame and then with each verified one.
    void check(const FramePtr& frame);

private:
    struct Original {
        FramePtr frame;
        std::uint64_t checksum = 0;
    };

    void report(const Original& original, const FrameBase& repeated, std::uint64_t checksum);

    std::size_t steps_;
    IDeterministicGame& game_;
    const CommandSerializer& commands_;
    Timeline& timeline_;
    std::deque<Original> history_;
};

} // namespace lockstep
