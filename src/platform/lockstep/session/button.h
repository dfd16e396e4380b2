#pragma once

#include <cstdint>

#include "platform/lockstep/base.h"

namespace lockstep {

class BitStream;

/// A button that remembers the ticks of its last release and press. Ticks start at 1, so all zero is "never touched".
struct Button {
    std::int32_t frameUp = 0;
    std::int32_t frameDown = 0;
    std::int32_t frameCurrent = 0;

    /// Just pressed, or just released, at tick 1.
    static constexpr Button fromHeld(bool held) { return held ? Button{0, 1, 1} : Button{1, 0, 1}; }
    /// Held since an earlier tick, so not a new press.
    static constexpr Button stillHeld() { return {0, 1, 2}; }

    constexpr bool isDown() const { return frameDown > frameUp; }
    constexpr bool wasPressed() const { return frameDown == frameCurrent && frameDown > 0; }
    constexpr bool wasReleased() const { return frameUp == frameCurrent && frameUp > 0; }

    /// Moves on to `tick`, noting a press or a release when `held` changes.
    constexpr void update(std::int32_t tick, bool held) {
        frameCurrent = tick;
        if (held && !isDown()) frameDown = tick;
        if (!held && isDown()) frameUp = tick;
    }

    /// Makes the button down and newly pressed at `tick`, whatever it was.
    constexpr void forcePress(std::int32_t tick) { *this = {0, tick, tick}; }

    /// One bit in input mode, else the three ticks.
    void Serialize(BitStream& stream);

    constexpr std::int32_t GetHashCode() const { return frameUp ^ frameDown ^ frameCurrent; }
    friend constexpr bool operator==(const Button&, const Button&) = default;
};

} // namespace lockstep
