#pragma once

union SDL_Event;
struct SDL_Window;

namespace kestrum {

/// Turns one event of the desktop into input, a pause or a request to quit.
void handleDesktopEvent(const SDL_Event& event, SDL_Window& window);

} // namespace kestrum
