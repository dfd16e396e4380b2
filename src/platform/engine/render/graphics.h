#pragma once

#include "platform/engine/loop/signal.h"
#include "platform/engine/render/assets/texture.h"
#include "platform/engine/render/projection.h"

namespace kestrum {

class Camera;
class Painter;

struct RenderStats {
    int drawCalls = 0, triangles = 0, vertices = 0;
    /// Lists handed to the device, one for each pass that drew something.
    int passes = 0;
    /// Seconds that the device took to bring textures up to date, with any wait for the driver.
    double uploadSeconds = 0;
};

/// The frame's drawing. A null target is the screen. Without a window nothing is drawn and read-backs are black.
namespace Graphics {

/// After all cameras, with the world's x and y as screen pixels. Its listeners outlast `FrameLoop::reset`.
Signal<Painter&>& overlayPass();
/// Runs one pass over what the target holds.
void paint(Handle<RenderTexture> target, const Projection& projection, const std::function<void(Painter&)>& paint,
           Camera* camera = nullptr);
/// Stretches the part `uv` of `source` over the whole target.
void blit(Texture& source, Handle<RenderTexture> target, Rect uv = {0, 0, 1, 1});

/// Whether a window's device draws the frames; without one, read-backs are black.
bool hasDevice();
/// For the screen, call these at the end of a frame.
Bitmap readPixels(Handle<RenderTexture> target, PixelRect area);
Bitmap readPixels(Handle<RenderTexture> target = nullptr);
/// Writes the screen to a PNG file as soon as a frame is drawn.
void captureScreenshot(std::string file);

/// Of the last frame.
RenderStats stats();

/// Gives the memory that the process has freed back to the system now, rather than after the next scene has gone: for a
/// loading screen, which trims before the match that it shows and goes in one of its frames, where the trim, and the
/// wait for the driver to let go of the gone scene's textures first, would take milliseconds of that frame; what its
/// going frees is kept for the match to reuse. Between frames.
void trimMemoryBeforeNextUnload();
/// How often the memory was given back to the system: after a scene went, before one goes, and outside a fight as a
/// few megabytes more were freed since the last time.
int timesMemoryGivenBack();

/// Makes one of the programs, with the driver's code for each, that pictures of the atlas and text are drawn with,
/// graded or not and pictures dissolving or not, ahead of their first draw: `step` from 0 names which, and the answer
/// is whether there are more. As a loading screen shows, a step a frame, so that a match's first tint or dissolve costs
/// none of its frames.
bool prepareDrawing(int step);

} // namespace Graphics

/// Registers the rendering components, assets and picture loaders and hooks drawing into the frame.
void registerRendering();

} // namespace kestrum
