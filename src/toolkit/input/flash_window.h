#pragma once

#include <cstdint>

namespace vrk {

/// Draws the player's eye to the window. Each call answers whether the platform did.
class IFlashWindow {
public:
    virtual ~IFlashWindow() = default;

    virtual bool Flash() = 0;
    virtual bool Flash(std::uint32_t count) = 0;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
};

class FlashWindowNoOp final : public IFlashWindow {
public:
    bool Flash() override { return false; }
    bool Flash(std::uint32_t) override { return false; }
    bool Start() override { return false; }
    bool Stop() override { return false; }
};

namespace FlashWindow {

inline IFlashWindow& instance() {
    static auto& window = *new FlashWindowNoOp;
    return window;
}

} // namespace FlashWindow
} // namespace vrk
