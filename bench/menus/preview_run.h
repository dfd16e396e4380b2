#pragma once

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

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

/// Runs `measure(state)` in a child process and copies the counters it sets into `state`. The engine starts once a
/// process, so a filter over several benchmarks gets a fresh one for each. `measure` returns the child's exit status.
template <class Measure>
void measureInChild(benchmark::State& state, Measure measure) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return state.SkipWithError("No pipe to the measuring process.");
    // Unwritten output would otherwise be written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return state.SkipWithError("The measuring process did not start.");
    if (child == 0) {
        close(pipeFds[0]);
        state.counters.clear();
        const int status = measure(state);
        std::ostringstream out;
        out.precision(17);
        for (const auto& [name, counter] : state.counters)
            out << name << '\t' << counter.value << '\t' << static_cast<int>(counter.flags) << '\n';
        const std::string text = out.str();
        for (std::size_t sent = 0; sent < text.size();) {
            const ssize_t wrote = write(pipeFds[1], text.data() + sent, text.size() - sent);
            if (wrote <= 0) break;
            sent += static_cast<std::size_t>(wrote);
        }
        std::fflush(nullptr);
        _exit(status);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) != 0;)
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::istringstream in(text);
    std::string name;
    double value = 0;
    int flags = 0;
    while (std::getline(in, name, '\t') && in >> value >> flags) {
        in.ignore(1);
        state.counters[name] = benchmark::Counter(value, static_cast<benchmark::Counter::Flags>(flags));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return state.SkipWithError("The preview ended with an error.");
    const auto frames = state.counters.find("frames");
    if (frames == state.counters.end() || frames->second.value <= 0)
        state.SkipWithError("The preview measured no frames.");
}

/// Runs the game with `options` and the menus' types once, while a `Recorder` made of `args` keeps what it measures
/// of the frames and quits when it has seen enough; then its `report` adds the figures to `state`. Gives the exit
/// status for `measureInChild`.
template <class Recorder, class... Args>
int previewOnce(benchmark::State& state, const kestrum::LaunchOptions& options, const Args&... args) {
    const Recorder recorder(args...);
    const int status = kestrum::launch(options, [] {
        game::startUp();
        registerMenuTypes();
    });
    recorder.report(state);
    return status == 0 ? 0 : 1;
}

/// `previewOnce` each iteration, in a process of its own; a run that measured no frames fails.
template <class Recorder, class... Args>
void runPreview(benchmark::State& state, const kestrum::LaunchOptions& options, const Args&... args) {
    for (auto _ : state)
        measureInChild(state,
                       [&](benchmark::State& measured) { return previewOnce<Recorder>(measured, options, args...); });
}

} // namespace menus
