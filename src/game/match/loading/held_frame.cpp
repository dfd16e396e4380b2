/*
 * Copies the drawn screen into a single texture that bridges the scene being left and the loading
 * scene. holdThen() schedules the read, readScreen() swaps the new texture in, showOn() lends it
 * to an image and release() destroys it, so an image must drop the texture before release() runs.
 */
#include "game/match/loading/held_frame.h"

#include "platform/engine/render/graphics.h"
#include "platform/engine/window/screen.h"
#include "toolkit/async/async.h"

namespace game::HeldFrame {
namespace {

Handle<Texture>& held() {
    static auto& texture = *new Handle<Texture>();
    return texture;
}

void readScreen() {
    const int width = Screen::width(), height = Screen::height();
    if (width <= 0 || height <= 0) return;
    Bitmap pixels = Graphics::readPixels(nullptr, PixelRect{0, 0, width, height});
    // A failed read leaves the earlier frame held, since release() comes only after this check.
    if (pixels.pixels.empty()) return;
    // Drawn over the loading screen as it is: what shows through is the frame's, not the window's.
    for (auto& pixel : pixels.pixels) pixel.a = 255;
    release();
    held() = create<Texture>(std::move(pixels));
}

Routine readAtEndOfFrame(std::function<void()> next) {
    co_yield waitForEndOfFrame;
    readScreen();
    next();
}

} // namespace

void holdThen(std::function<void()> next) {
    if (!Graphics::hasDevice()) return next();
    (void)vrk::ASync::StartFrameRoutine(readAtEndOfFrame(std::move(next)));
}

void showOn(RawImage& image) {
    image.setTexture(held());
    image.setColor(held() ? Color::white : Color::black);
}

void release() {
    if (held()) destroy(held());
    held() = nullptr;
}

} // namespace game::HeldFrame
