/*
 * Plays one match between bots without a window and prints its result as a line of JSON, or lists
 * the map and mode pairs that can be played. A log hook sends warnings and errors to standard
 * error and counts the errors, which decide the exit status together with the match's end. Status
 * 1 stands for a failed run and 2 for bad arguments.
 */
#include <charconv>
#include <chrono>
#include <iostream>

#include <CLI/CLI.hpp>

#include "core/fields/assets_folder.h"
#include "core/log_hook.h"
#include "sim/headless/bot_match.h"

using namespace detrix;

namespace {

constexpr int matchFailed = 1;
constexpr int badArguments = 2;

// Global because the hook's lambdas capture nothing; play reads it after the match.
int loggedErrors = 0;

constexpr LogHook countingErrors{[](LogSeverity severity) { return severity >= LogSeverity::Warn; },
                                 [](LogSeverity severity, std::string_view text) {
                                     if (severity >= LogSeverity::Warn) std::cerr << text << '\n';
                                     // Warnings are printed but not counted, so they do not fail a
                                     // run.
                                     if (severity == LogSeverity::Error) ++loggedErrors;
                                 }};

GameMode parseMode(const std::string& name) {
    const Option<GameMode> mode = parseEnum<GameMode>(name);
    if (!mode) fail<ArgumentException>("Unknown mode '{0}'.", name);
    return mode.get();
}

int play(BotMatch& match) {
    // Only the playing is timed; the content and the match are built before.
    const auto start = std::chrono::steady_clock::now();
    const BotMatchResult result = match.play();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::cout << toJsonLine(result, loggedErrors, elapsed.count()) << '\n';
    return loggedErrors == 0 && result.ended ? 0 : matchFailed;
}

} // namespace

int main(int argc, char** argv) {
    BotMatchSettings settings;
    std::string mode;

    CLI::App app("Plays a whole match of Stravelle between bots and prints the result as JSON.", "stravelle-sim");
    auto* list = app.add_flag("--list")->description("Print a line 'MAP MODE' for each pair that can be played");
    auto* map = app.add_option("--map", settings.map, "The map")->type_name("MAP")->excludes(list);
    // --map needs both --mode and --seed, and cannot be combined with --list.
    map->needs(app.add_option("--mode", mode, "The mode")->type_name("MODE"));
    map->needs(app.add_option("--seed", settings.seed, "Decides everything left to chance")->type_name("N"));
    app.add_option("--bots", settings.bots, "How many play")->type_name("N")->capture_default_str();
    app.add_option("--rewind", settings.rewind, "Simulate the last K steps again after every step")
        ->type_name("K")
        ->check(CLI::Validator(
            [](const std::string& text) {
                std::int64_t steps = -1;
                const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), steps);
                // The whole text must be a number: "12x" stops at the x and is refused, as are
                // "-1" and an empty text.
                const bool fits = error == std::errc() && end == text.data() + text.size() && steps >= 0 &&
                                  steps <= BotMatchSettings::mostRewoundSteps;
                return fits ? std::string()
                            : format("must be 0 to {0}, the steps of ten seconds; each step rewound keeps a frame",
                                     BotMatchSettings::mostRewoundSteps);
            },
            "K"));
    app.add_option("--snapshot-every", settings.snapshotEvery, "Go on from the serialized frame every N steps")
        ->type_name("N");
    try {
        app.parse(argc, argv);
        // Thrown inside the try so that it is reported like CLI11's own errors.
        if (!*list && !*map) throw CLI::RequiredError("--list or --map");
    } catch (const CLI::ParseError& error) {
        // --help also arrives here as a ParseError, with exit code 0. CLI11's other codes become
        // 2.
        return app.exit(error) == 0 ? 0 : badArguments;
    }

    setLogHook(countingErrors);
    int failure = matchFailed;
    try {
        AssetFiles files(locateAssetsFolder());
        const GameContent content(files);
        if (*list) {
            for (const auto& [name, offered] : playablePairs(content))
                std::cout << name << ' ' << toText(offered) << '\n';
            return 0;
        }
        // From here until the match is built, an Exception blames the arguments, such as an
        // unknown mode; before and after, it counts as a failed run.
        failure = badArguments;
        settings.mode = parseMode(mode);
        BotMatch match(content, settings);
        failure = matchFailed;
        return play(match);
    } catch (const Exception& error) {
        std::cerr << error.message() << '\n';
        return failure;
    }
}
