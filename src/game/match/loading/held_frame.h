#pragma once

#include <functional>

#include "game/base.h"
#include "platform/engine/ui/graphics/image.h"

namespace game {

/// The last frame drawn before a match's loading screen, which the screen comes in over, fading, so that the player
/// sees the screen that was left dissolve into it and no frame of one flat colour between them.
namespace HeldFrame {

/// Reads the screen at the end of this frame, once it is drawn, in place of what was held, and then runs `next`;
/// without a window it runs `next` at once and holds nothing.
void holdThen(std::function<void()> next);
/// Shows the held frame on `image`, in its own colours, or black while none is held.
void showOn(RawImage& image);
/// Lets the held frame go.
void release();

} // namespace HeldFrame
} // namespace game
