#pragma once

#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "game/start_up.h"
#include "menus/registration.h"
#include "platform/engine/launch.h"

// How the menus' frame benchmarks run the game.
namespace menus {

/// The menus preview showing `templatePath`, filled by its `sample` where one is named, at 1920x1080 with the frame
/// limit lifted, keeping its data in `dataFolder`.
inline kestrum::LaunchOptions previewOptions(std::string dataFolder, std::string templatePath,
                                             std::string sample = "") {
    kestrum::LaunchOptions options;
    options.flags.commandLine = {"stravelle"};
    options.dataFolder = std::move(dataFolder);
    options.scene = "scenes/devtools/menus_preview";
    options.preferences = {{"MenusPreview:template", std::move(templatePath)}};
    if (!sample.empty()) options.preferences.emplace_back("MenusPreview:sample", std::move(sample));
    options.width = 1920;
    options.height = 1080;
    options.uncapped = true;
    return options;
}

/// Runs the game with `options` and the menus' types once an iteration, while a `Recorder` made of `args` keeps what
/// it measures of the frames and quits when it has seen enough; then its `report` adds the figures to `state`.
template <class Recorder, class... Args>
void runPreview(benchmark::State& state, const kestrum::LaunchOptions& options, const Args&... args) {
    for (auto _ : state) {
        const Recorder recorder(args...);
        const int status = kestrum::launch(options, [] {
            game::startUp();
            registerMenuTypes();
        });
        if (status != 0) state.SkipWithError("The preview ended with an error.");
        recorder.report(state);
    }
}

} // namespace menus
