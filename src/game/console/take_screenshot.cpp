/*
 * Takes screenshots from two keys, each starting a routine that spreads capture and encoding over
 * frames. The single shot reads back the finished screen; the series resizes the window for each
 * size and renders the cameras into a texture of the full size, so a picture can be larger than
 * the window. Both kinds of shot get their names from fileName and share its counter, startNumber.
 * While a series runs, SeriesPause holds the time scale at 0.
 */
#include "game/console/take_screenshot.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/engine/window/screen.h"
#include "toolkit/input/input_exts.h"

namespace game {
namespace {

/// A 24-bit picture: what the targets read back carries alpha, which the files do not need.
void dropAlpha(Bitmap& bitmap) {
    for (auto& pixel : bitmap.pixels) pixel.a = 255;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw Exception(format("Could not write {0}", path));
}

/// Gives the game its time back however a series ends: done, failed or stopped with its component.
class SeriesPause {
public:
    // The time scale is read in the initialiser, before the body sets it to 0; otherwise the
    // destructor could not give back the old pace.
    explicit SeriesPause(bool& running) : running_(&running), timeScale_(Time::timeScale()) {
        *running_ = true;
        Time::setTimeScale(0);
    }
    SeriesPause(const SeriesPause&) = delete;
    SeriesPause& operator=(const SeriesPause&) = delete;
    ~SeriesPause() {
        Time::setTimeScale(timeScale_);
        *running_ = false;
    }

private:
    bool* running_;
    float timeScale_;
};

} // namespace

Handle<TakeScreenshot> TakeScreenshot::create() {
    const auto node = SceneNode::create("Take Screenshot");
    dontDestroyOnLoad(node);
    return node->addComponent<TakeScreenshot>();
}

std::string TakeScreenshot::folder() { return format("{0}/../Screenshots", Application::persistentDataPath()); }

std::string TakeScreenshot::ScreenShotName(int width, int height) {
    return format("{0}/../Screenshots/{1}x{2}_", Application::persistentDataPath(), width, height);
}

std::string TakeScreenshot::fileName(int w, int h) {
    const std::string prefix = ScreenShotName(w, h);
    // With startNumber 1 and files 1 and 2 of this size on disk, the result ends in 3.png and
    // startNumber becomes 4. The prefix holds the size, so files of other sizes do not count as
    // taken.
    int n = startNumber;
    while (std::filesystem::exists(format("{0}{1}.png", prefix, n))) ++n;
    startNumber = n + 1;
    return format("{0}{1}.png", prefix, n);
}

std::pair<int, int> TakeScreenshot::windowSize(int w, int h) {
    // 2732x2048 becomes 1366x1024 in one step; 1242x2208 needs two, 621x1104 and then 310x552, as
    // integer division drops the half.
    while (h > 1080) {
        w /= 2;
        h /= 2;
    }
    return {w, h};
}

void TakeScreenshot::start() { std::filesystem::create_directories(folder()); }

void TakeScreenshot::update() {
    if (_keyCodeSingle.getKeyDown(EngineInput())) startRoutine(ScreenshotEncode());
    // A second series would remember the first one's standstill as the game's time scale.
    if (_keyCodeMulti.getKeyDown(EngineInput()) && !seriesRunning_) startRoutine(ScreenshotMultiRes());
}

Routine TakeScreenshot::ScreenshotEncode() {
    co_yield waitForEndOfFrame;
    const int w = Screen::width(), h = Screen::height();
    Bitmap texture = Graphics::readPixels(nullptr, PixelRect{0, 0, w, h});
    dropAlpha(texture);
    co_yield nextFrame;
    // The name is picked after the last wait, so no other routine runs between the search for a
    // free number and the write.
    const std::string name = fileName(w, h);
    writeFile(name, texture.encodePng());
    Debug::log(format("Took screenshot to: {0}", name));
}

Routine TakeScreenshot::ScreenshotMultiRes() {
    const SeriesPause pause(seriesRunning_);
    // A copy, because screenshotSizes may change while the routine waits inside the loop, which
    // could invalidate the iteration.
    const auto sizes = screenshotSizes;
    for (const auto& size : sizes) {
        int w = static_cast<int>(std::lround(size.x)), h = static_cast<int>(std::lround(size.y));
        if (portrait) std::swap(w, h);
        const auto [windowW, windowH] = windowSize(w, h);
        Screen::settings().fullScreen = false;
        Screen::setResolution(windowW, windowH);
        co_yield nextFrame;
        co_yield ScreenshotEncodeV3(w, h);
        // The next size of the series takes the same number.
        --startNumber;
    }
}

Routine TakeScreenshot::ScreenshotEncodeV3(int w, int h) {
    const std::string name = fileName(w, h);
    co_yield waitForEndOfFrame;
    const Handle<RenderTexture> target = kestrum::create<RenderTexture>(w, h);
    for (const auto& camera : Camera::all()) {
        camera->targetTexture = target;
        camera->render();
        camera->targetTexture = nullptr;
    }
    // The pixels have to be read before the target is destroyed; encoding then works from the
    // bitmap alone.
    Bitmap texture = Graphics::readPixels(target, PixelRect{0, 0, w, h});
    dropAlpha(texture);
    if (const auto main = Camera::main()) main->targetTexture = nullptr;
    destroy(target);
    co_yield nextFrame;
    writeFile(name, texture.encodePng());
}

} // namespace game
