#include "platform/engine/launch.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include <malloc.h>

#include "platform/engine/audio/audio_device.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/engine.h"
#include "platform/engine/input/input_script.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/preference_store.h"
#include "platform/engine/system/random.h"
#include "platform/engine/window/screen.h"
#include "platform/engine/window/window.h"

namespace kestrum {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr float fixedFrameSeconds = 1 / 60.f;
/// After a longer stall the game goes on from where it was, without catching up.
constexpr float longestFrameSeconds = 1 / 3.f;
constexpr Seconds pausedPollInterval(0.05);
/// Bytes from which a block is mapped on its own and given back to the system once freed. A software driver takes
/// each texture's storage from the heap, as the game takes its sounds and rasterised pictures: freed after a match,
/// with the allocator's own bar raised as they went, they left some 18 MB of holes in the heap that the menu kept
/// resident.
constexpr int mappedBlockBytes = 1 << 20;

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

InputScript readScript(const std::string& file) {
    if (file.empty()) return {"", file};
    std::ifstream stream(file);
    if (!stream) fail("Can't read {0}.", file);
    return {std::string(std::istreambuf_iterator<char>(stream), {}), file};
}

void prepare(const LaunchOptions& options) {
    ::mallopt(M_MMAP_THRESHOLD, mappedBlockBytes);
    registerEngineTypes();
    Application::flags() = options.flags;
    Resources::mount(Resources::findAssetsFolder());
    Application::setDataFolder(options.dataFolder.empty() ? Application::defaultDataFolder() : options.dataFolder);
    for (const auto& [key, text] : options.preferences) preferences().setParsed(key, text);
}

void useRealWorld() {
    Random::initState(std::random_device()());
    Time::setRealClock([start = Clock::now()] { return Seconds(Clock::now() - start).count(); });
    Time::setMaximumDeltaTime(longestFrameSeconds);
    AudioDevice::open();
}

void loadFirstScene(const std::string& wanted) {
    const auto scenes = SceneManager::buildScenePaths();
    if (wanted.empty() && scenes.empty()) fail("The assets folder has no scene.");
    SceneManager::loadSceneNow(wanted.empty() ? scenes.front() : wanted);
    Application::onFirstSceneLoaded().emit();
}

/// The shortest time between frames. Vertical sync normally sets the pace, but not every display has it.
Seconds frameInterval(const Window& window, bool uncapped) {
    if (uncapped) return Seconds(0);
    if (const int target = Application::flags().targetFrameRate; target > 0) return Seconds(1. / target);
    return Seconds(Screen::settings().vSyncCount > 0 ? 0.98 * Screen::settings().vSyncCount / window.refreshRate() : 0);
}

void runInRealTime(Window& window, InputScript& script, bool uncapped) {
    auto previous = Clock::now(), due = previous;
    while (!Application::isQuitRequested()) {
        if (uncapped) Screen::settings().vSyncCount = 0;
        window.pollEvents();
        if (Application::isPaused()) {
            std::this_thread::sleep_for(pausedPollInterval);
            continue;
        }
        script.advance();
        const auto now = Clock::now();
        FrameLoop::step(static_cast<float>(Seconds(now - std::exchange(previous, now)).count()));
        due =
            std::max(due + std::chrono::duration_cast<Clock::duration>(frameInterval(window, uncapped)), Clock::now());
        std::this_thread::sleep_until(due);
    }
}

void runFixedFrames(Window& window, InputScript& script, int frames) {
    while (Time::frameCount() < frames && !Application::isQuitRequested()) {
        Screen::settings().vSyncCount = 0;
        window.pollEvents();
        script.advance();
        FrameLoop::step(fixedFrameSeconds);
    }
}

void reportStats(Seconds elapsed) {
    Debug::log(format("{0} frames at {1:F1} a second; the last had {2} draw calls and {3} triangles.",
                      Time::frameCount(), Time::frameCount() / elapsed.count(), Graphics::stats().drawCalls,
                      Graphics::stats().triangles));
}

void run(const LaunchOptions& options, const std::function<void()>& startUp) {
    prepare(options);
    auto script = readScript(options.inputFile);
    const bool isFixed = options.frames > 0;
    const bool hasDisplay = isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
    Window window({Application::product().name, options.width, options.height, isFixed && !hasDisplay});
    if (!isFixed) useRealWorld();
    startUp();
    loadFirstScene(options.scene);

    const auto start = Clock::now();
    isFixed ? runFixedFrames(window, script, options.frames) : runInRealTime(window, script, options.uncapped);
    if (options.showStats) reportStats(Clock::now() - start);
    if (!options.screenshotFile.empty()) {
        // The window's buffer is undefined once it has been shown, so the picture is drawn again.
        FrameLoop::hooks(Phase::Render).emit();
        Graphics::readPixels().savePng(options.screenshotFile);
    }
    Application::notifyQuit();
}

/// Ends the components while everything that they use still works, and keeps what they store as they go.
void shutDown() {
    SceneManager::reset();
    ObjectTable::collect();
    preferences().save();
    AudioDevice::close();
}

} // namespace

int launch(const LaunchOptions& options, const std::function<void()>& startUp) {
    const int errorsBefore = Debug::errorCount();
    bool failed = false;
    try {
        run(options, startUp);
    } catch (const std::exception& error) {
        Debug::logError(error.what());
        failed = true;
    }
    shutDown();
    return failed || (options.failOnError && Debug::errorCount() > errorsBefore);
}

} // namespace kestrum
