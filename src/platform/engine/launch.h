#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/system/application.h"

namespace kestrum {

/// What the command line asks for. An empty text or a zero leaves the choice to the engine.
struct LaunchOptions {
    std::string scene;
    std::string dataFolder;
    /// Keys and the texts for `PreferenceStore::setParsed`.
    std::vector<std::pair<std::string, std::string>> preferences;
    ApplicationFlags flags;
    int width = 1280, height = 720;
    /// Runs that many frames of exactly 1/60 s as fast as it can, in silence, and offscreen when there is no display.
    int frames = 0;
    /// An `InputScript`.
    std::string inputFile;
    /// Receives the last frame.
    std::string screenshotFile;
    bool failOnError = false;
    /// Reports the frame rate at the end.
    bool showStats = false;
    /// In real time, draws the next frame at once: neither the target frame rate nor vertical sync holds it back.
    bool uncapped = false;
};

/// Runs the program until it quits and answers its exit status. `startUp` registers the program's own types; it runs
/// with the assets, preferences and window ready, before the first scene loads.
int launch(const LaunchOptions& options, const std::function<void()>& startUp);

} // namespace kestrum
