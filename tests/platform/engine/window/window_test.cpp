/*
 * Checks that a wish to keep the screen awake, set in Screen's settings, reaches SDL only when the
 * window polls its events, and can be taken back the same way.
 */
#include "platform/engine/window/window.h"

#include <SDL.h>

#include "platform/engine/support/engine_test.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

class WindowTest : public EngineTest {
protected:
    Window window{{"Test", 64, 64, true}};
};

TEST_F(WindowTest, TheScreenSleepsAsTheSystemSaysUntilTheGameAsksItToStayAwake) {
    window.pollEvents();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "the system's idle time-out by default";
    Screen::settings().neverSleep = true;
    EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "a wish waits for the next frame";
    window.pollEvents();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    // A frame between two polls must not use up the wish.
    step();
    window.pollEvents();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled()) << "it stays awake";
    Screen::settings().neverSleep = false;
    window.pollEvents();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

} // namespace
} // namespace kestrum
