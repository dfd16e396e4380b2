#include "platform/engine/render/graphics.h"

#include <array>
#include <charconv>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include "platform/engine/content/registration.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/assets/atlas.h"
#include "platform/engine/render/components/inert_settings.h"
#include "platform/engine/render/components/line_renderer.h"
#include "platform/engine/render/components/mesh_renderer.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/render/culling_group.h"
#include "platform/engine/render/device/graphics_device.h"
#include "platform/engine/render/painter.h"
#include "platform/engine/scene/unloads.h"
#include "platform/engine/text/glyph_atlas.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

/// Bytes freed and resident since the memory was last given back for which it is given back again outside a fight: what
/// a menu lets go of after a scene's release (the reward screens, the pictures that the atlas lets go of once idle,
/// pixels freed aside) stayed resident, some 4 MB after a match.
constexpr std::int64_t worthGivingBack = 2 << 20;
/// Frames between looks at the memory, and that pass after a scene went before the first, while what takes its place is
/// built.
constexpr int freedLookFrames = 120;

struct Frame {
    Signal<Painter&> overlayPass;
    /// Taken for the length of a pass, so that passes may nest.
    DrawList spareList;
    std::vector<Handle<Camera>> cameras;
    std::vector<std::string> screenshots;
    RenderStats stats;
    int unloadsSeen = 0;
    /// The engine frame in which a scene was seen gone, until its pictures have been let go.
    int unloadedInFrame = -1;
    /// Set when a scene's pictures have been let go; their textures are deleted as that frame ends.
    bool releasePending = false;
    /// Set when the memory was given back ahead of the next scene to go.
    bool trimmed = false;
    /// Set when the memory is to be given back in the next frame, once the driver has let go of what it drew with.
    bool trimPending = false;
    /// Set with `trimPending` by a look rather than by a scene's going.
    bool trimPendingFromLook = false;
    /// The bytes of anonymous resident memory that the allocator did not lend as the memory was last given back: what
    /// they grew by since was freed, or given back, taken again and freed, which the allocator does not count as free.
    /// After a look gave it back, taken at the next look: what each frame takes and frees again is resident only once a
    /// frame has run, and measured at the trim it counted as freed at every look. Unset until the first look.
    Option<std::int64_t> unlentAfterTrim;
    /// Frames until the memory is looked at again.
    int framesToLook = freedLookFrames;
    /// Times the memory was given back.
    int trims = 0;
};

Frame& frame() {
    static auto& instance = *new Frame;
    return instance;
}

/// Seconds of a frame that may go in making the levels of pictures that others stand in for.
constexpr double waitingLevelsBudget = 0.0015;

/// The bytes of the process's anonymous resident memory that the allocator does not lend: what it holds free, and what
/// the driver maps itself. It allocates nothing.
std::int64_t residentUnlent() {
    static const auto page = static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
    // Pages of the whole, resident and of files resident.
    std::array<char, 256> text{};
    std::ptrdiff_t length = 0;
    if (const int file = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC); file >= 0) {
        length = std::max<std::ptrdiff_t>(::read(file, text.data(), text.size() - 1), 0);
        ::close(file);
    }
    std::array<std::int64_t, 3> pages{};
    const char *at = text.data(), *end = text.data() + length;
    for (auto& count : pages) {
        while (at < end && *at == ' ') ++at;
        at = std::from_chars(at, end, count).ptr;
    }
    const auto lent = ::mallinfo2();
    return (pages[1] - pages[2]) * page - static_cast<std::int64_t>(lent.uordblks + lent.hblkhd);
}

/// Gives the memory that the process has freed back to the system, whole free pages in the middle of its heap too.
void giveBackMemory(bool afterLook = false) {
    malloc_trim(0);
    auto& state = frame();
    ++state.trims;
    state.unlentAfterTrim = afterLook ? None : some(residentUnlent());
}

/// Whether enough was freed and stayed resident since the memory was last given back for it to go back again. What was
/// taken and freed again between two looks counts for nothing. The first look only counts.
bool freedEnough() {
    auto& state = frame();
    const auto now = residentUnlent();
    if (state.unlentAfterTrim.isNone()) state.unlentAfterTrim = some(now);
    return now - state.unlentAfterTrim.get() >= worthGivingBack;
}

bool clearsScreen(Handle<Camera> camera) {
    return !camera->targetTexture && camera->clearFlags <= CameraClearFlags::SolidColor;
}

/// After a scene has gone and the scenes that stay have drawn a frame, lets go of the pictures and glyphs that they did
/// not draw with, of what the device and the painter keep from the frames before and of the programs that only the
/// gone scene drew with, and gives the memory that the process no longer uses back to the system in the frame after,
/// once the driver has let go of it, unless that was done just before the scene went. What is shown again later is made
/// again as it is drawn. Outside a fight, what is freed later goes back too, once it comes to `worthGivingBack`.
void releaseWhatScenesLeft() {
    auto& state = frame();
    if (state.unloadedInFrame >= 0 && Time::frameCount() > state.unloadedInFrame) {
        // What the scenes that stay drew in the frame after is theirs too: made again, it would cost their next frame.
        const int since = std::exchange(state.unloadedInFrame, -1);
        Atlas::releaseUndrawnSince(since);
        // A page grown for the gone scene's texts starts over too, though not as a fight starts, whose loading put its
        // texts' glyphs there: the fonts keep their glyphs' fields, so the texts that stay only put theirs on it again.
        // After a match the menu kept one of 2,048 pixels a side, 4 MB.
        const auto glyphs = GlyphAtlas::texture();
        const bool grown = glyphs->width() > GlyphAtlas::firstSide && !Atlas::isRenewing();
        if (glyphs->lastDrawnFrame() < since || grown) GlyphAtlas::clear();
    }
    // A frame after the release, as the two in one frame took up to 30 ms after a match.
    if (std::exchange(state.trimPending, false)) giveBackMemory(std::exchange(state.trimPendingFromLook, false));
    if (std::exchange(state.releasePending, false)) {
        if (auto* device = GraphicsDevice::current()) device->releaseDrawn();
        state.spareList = {};
        state.trimPending = !std::exchange(state.trimmed, false);
        state.trimPendingFromLook = false;
    }
    if (--state.framesToLook <= 0) {
        state.framesToLook = freedLookFrames;
        // A fight's frames reuse what the last freed, and have no time for a trim.
        if (!Atlas::isRenewing() && freedEnough()) state.trimPending = state.trimPendingFromLook = true;
    }
    if (std::exchange(state.unloadsSeen, scenesUnloaded()) == scenesUnloaded()) return;
    state.unloadedInFrame = Time::frameCount();
    state.framesToLook = freedLookFrames;
    // The programs that the scene's first frame draws with stay; the gone scene's own go.
    if (auto* device = GraphicsDevice::current()) device->noteProgramsInUse();
    state.releasePending = true;
}

void renderFrame() {
    auto& state = frame();
    state.stats = {};
    releaseWhatScenesLeft();
    Atlas::trim();
    Sprite::makeWaitingLevels(waitingLevelsBudget);
    CullingGroup::updateAll();
    Camera::collectAll(state.cameras);
    if (auto* device = GraphicsDevice::current()) {
        const auto area = Screen::pictureInWindow();
        const int fromBottom = Screen::windowHeight() - static_cast<int>(area.yMax());
        device->setScreenSize(
            Screen::width(), Screen::height(), Screen::windowWidth(), Screen::windowHeight(),
            {static_cast<int>(area.x), fromBottom, static_cast<int>(area.width), static_cast<int>(area.height)});
        if (std::ranges::none_of(state.cameras, clearsScreen)) device->clear(nullptr, Color::black);
    }
    for (const auto camera : state.cameras) {
        if (camera && camera->isActiveAndEnabled()) camera->render();
    }
    Graphics::paint(nullptr, Projection::pixels(Screen::size()),
                    [](Painter& painter) { frame().overlayPass.emit(painter); });
    for (const auto& file : std::exchange(state.screenshots, {})) Graphics::readPixels().savePng(file);
}

Vector2 sizeOf(Handle<RenderTexture> target) {
    return target.isNull() ? Screen::size() : Vector2(target->width(), target->height());
}

} // namespace

Signal<Painter&>& Graphics::overlayPass() { return frame().overlayPass; }

void Graphics::paint(Handle<RenderTexture> target, const Projection& projection,
                     const std::function<void(Painter&)>& paint, Camera* camera) {
    auto* device = GraphicsDevice::current();
    auto list = std::move(frame().spareList);
    list.clear();
    Painter painter(device ? &list : nullptr, projection, camera);
    paint(painter);
    painter.finish();
    if (device) {
        device->draw(target.get(), list);
        frame().stats.uploadSeconds += device->takeUploadSeconds();
    }
    frame().stats.drawCalls += static_cast<int>(list.batches.size());
    frame().stats.triangles += static_cast<int>(list.indices.size() / 3);
    frame().stats.vertices += static_cast<int>(list.vertices.size());
    frame().stats.passes += !list.batches.empty();
    frame().spareList = std::move(list);
}

void Graphics::blit(Texture& source, Handle<RenderTexture> target, Rect uv) {
    std::vector<Vertex> quad;
    appendQuad(quad, {{}, sizeOf(target)}, Color::white, uv);
    if (auto* device = GraphicsDevice::current()) device->clear(target.get(), Color::clear);
    paint(target, Projection::pixels(sizeOf(target)),
          [&](Painter& painter) { painter.draw({.vertices = quad, .texture = &source}); });
}

bool Graphics::hasDevice() { return GraphicsDevice::current() != nullptr; }

Bitmap Graphics::readPixels(Handle<RenderTexture> target, PixelRect area) {
    auto* device = GraphicsDevice::current();
    return device ? device->read(target.get(), area) : Bitmap(area.width, area.height, Color::black);
}

Bitmap Graphics::readPixels(Handle<RenderTexture> target) {
    const auto size = sizeOf(target);
    return readPixels(target, {0, 0, static_cast<int>(size.x), static_cast<int>(size.y)});
}

void Graphics::captureScreenshot(std::string file) { frame().screenshots.push_back(std::move(file)); }
RenderStats Graphics::stats() { return frame().stats; }

void Graphics::trimMemoryBeforeNextUnload() {
    giveBackMemory();
    frame().trimmed = true;
}

int Graphics::timesMemoryGivenBack() { return frame().trims; }

bool Graphics::prepareDrawing(int step) {
    // Text first, graded or not, so that the first link of the driver's programs comes apart from the upload of the
    // first page of pictures; then pictures: neither, graded, dissolving and both; then untextured shapes.
    constexpr int textSteps = 2, pictureSteps = 4, steps = textSteps + pictureSteps + 1;
    if (step < 0 || step >= steps) return false;
    auto* device = GraphicsDevice::current();
    const bool text = step < textSteps, plain = step == steps - 1;
    Texture* texture = plain ? nullptr : text ? GlyphAtlas::texture().get() : Atlas::firstPage();
    if (device && (texture || plain)) {
        DrawState state;
        state.texture = texture;
        state.clip = {0, 0, Screen::width(), Screen::height()};
        state.grades = step % 2 == 1;
        state.disintegrates = !text && !plain && step - textSteps >= 2;
        state.disintegration = {0.5f, 1};
        state.distanceField = text;
        device->prepare(state);
    }
    return step + 1 < steps;
}

void registerRendering() {
    registerObjectTypes<Camera, SortingGroup, SpriteRenderer, MeshRenderer, LineRenderer, TrailRenderer,
                        SpriteShapeRenderer, Light, Sprite, Material, Mesh>();
    for (const char* extension : {".svg", ".png"}) Resources::addLoader(extension, Sprite::load);
    FrameLoop::hooks(Phase::Effects).add(TrailRenderer::recordAll);
    FrameLoop::hooks(Phase::Render).add(renderFrame);
    FrameLoop::onReset().add([] {
        frame().screenshots.clear();
        frame().trimmed = false;
        frame().trimPending = false;
        frame().trimPendingFromLook = false;
        frame().unlentAfterTrim = None;
        frame().framesToLook = freedLookFrames;
        renderSettings = {};
    });
}

} // namespace kestrum
