#include <charconv>
#include <iostream>

#include <CLI/CLI.hpp>

#include "core/fields/assets_folder.h"
#include "flow/registration.h"
#include "flow/scene/channel_reports.h"
#include "flow/startup/launch_arguments.h"
#include "game/start_up.h"
#include "game/tester/map_loading_tester.h"
#include "game/tester/match_choice.h"
#include "game/tester/replay_runner.h"
#include "game/tester/run_report.h"
#include "online/session/dconsole_utils.h"
#include "platform/engine/launch.h"
#include "platform/engine/system/crash_report.h"
#include "platform/engine/system/system_info.h"
#include "platform/engine/window/screen.h"
#include "sim/maps/game_content.h"

using namespace kestrum;

#ifdef __SANITIZE_ADDRESS__
/// Unloading the graphics driver at exit would turn what its globals hold into leaks.
extern "C" __attribute__((visibility("default"))) int dlclose(void*) { return 0; }
#endif

namespace {

void addPreference(LaunchOptions& options, const std::string& text) {
    const auto equals = text.find('=');
    if (equals == text.npos) throw CLI::ValidationError("expected KEY=VALUE");
    options.preferences.emplace_back(text.substr(0, equals), text.substr(equals + 1));
}

void setPlatform(LaunchOptions& options, const std::string& name) {
    const auto platform = parseEnum<RuntimePlatform>(name);
    if (platform.isNone()) throw CLI::ValidationError("expected a platform such as Android or LinuxPlayer");
    options.flags.platform = platform.get();
}

void setSize(LaunchOptions& options, const std::string& text) {
    char extra = 0;
    const bool isPair = std::sscanf(text.c_str(), "%4dx%4d%c", &options.width, &options.height, &extra) == 2;
    if (!isPair || options.width < 1 || options.height < 1)
        throw CLI::ValidationError("expected WxH, such as 1280x720");
}

/// A count that nobody would mean as 0 or less.
const CLI::Validator oneOrMore(
    [](const std::string& text) {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size() && value >= 1
                   ? std::string()
                   : std::string("must be 1 or more");
    },
    "N >= 1");

/// The window may be no larger than the display, nor than the largest picture that the renderer can draw into; an
/// empty text when it fits.
std::string sizeProblem(const LaunchOptions& options) {
    // Drawn offscreen there is no display to fit, and its size is the window's own.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool offscreen = (driver && std::string_view(driver) == "offscreen") ||
                           (options.frames > 0 && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"));
    const Vector2 display = offscreen ? Vector2() : Screen::displaySize();
    const int texture = SystemInfo::maxTextureSize();
    int widest = texture > 0 ? texture : INT32_MAX, highest = widest;
    if (display.x >= 1 && display.y >= 1) {
        widest = std::min(widest, static_cast<int>(display.x));
        highest = std::min(highest, static_cast<int>(display.y));
    }
    if (options.width <= widest && options.height <= highest) return {};
    return format("--size: {0}x{1} is larger than the {2}x{3} that the {4}", options.width, options.height, widest,
                  highest, offscreen ? "renderer's largest picture allows" : "display and the renderer allow");
}

void describeOptions(CLI::App& app, LaunchOptions& options) {
    const auto addParsed = [&](const char* name, const char* form, const char* help, auto parse) {
        const auto apply = [&options, parse](const std::string& text) { parse(options, text); };
        app.add_option(name)->description(help)->type_name(form)->take_all()->each(apply);
    };
    app.add_option("--scene", options.scene, "The scene to start in")->type_name("NAME");
    app.add_option("--data-dir", options.dataFolder, "Where the player's data is kept")->type_name("DIR");
    addParsed("--pref", "KEY=VALUE", "Sets a preference; 'text:' before the value keeps a number a text",
              addPreference);
    addParsed("--platform", "NAME", "The platform to behave as (default: Android)", setPlatform);
    addParsed("--size", "WxH", "The window's size (default: 1280x720)", setSize);
    app.add_flag("--debug", options.flags.isDebugBuild, "Behaves as a development build");
    app.add_option("--frames", options.frames, "Runs N frames of 1/60 s and quits")->type_name("N")->check(oneOrMore);
    app.add_option("--input", options.inputFile, "Plays scripted keys and touches")->type_name("FILE");
    app.add_option("--screenshot", options.screenshotFile, "Writes the last frame as a PNG")->type_name("FILE");
    app.add_flag("--fail-on-error", options.failOnError, "Exits with 1 if an error was logged");
    app.add_flag("--stats", options.showStats, "Reports the frame rate at the end");
    // The game reads its own switches, such as -sessionId, from the command line.
    app.allow_extras();
}

constexpr int badArguments = 2;

/// The tester's match: four against four.
const game::MatchChoice defaultMatch{
    some(std::string("foundry")), some(std::string("TeamDeathmatch")), some(8), {}, {}};

void describeMatch(CLI::App& app, game::MatchChoice& choice, std::string& replay, std::int32_t& matches) {
    const auto addText = [&](const char* name, Option<std::string>& field, const char* help) {
        app.add_option_function<std::string>(
               name, [&field](const std::string& text) { field = some(text); }, help)
            ->type_name("NAME");
    };
    addText("--map", choice.map, "The map of the match (default: foundry)");
    addText("--mode", choice.mode, "The mode (default: TeamDeathmatch where the map has it, else its first)");
    app.add_option_function<std::int32_t>(
           "--players", [&choice](std::int32_t players) { choice.players = some(players); },
           "Players in the match, you and bots (default: 8; in the tutorial 2, you and a guide)")
        ->type_name("N");
    addText("--character", choice.character, "Your character");
    addText("--weapon", choice.weapon, "Your starting weapon: one of the starting weapons, such as pistol or smg");
    app.add_option("--matches", matches,
                   "Quits after N matches, printing the results of each as JSON (with --frames: 1)")
        ->type_name("N")
        ->check(oneOrMore);
    app.add_option("--replay", replay, "Plays the replay in this file, or at this http or https address")
        ->type_name("FILE|URL");
    app.add_option("--record", game::MapLoadingTester::recordTo(), "Writes each match's replay to this file as it goes")
        ->type_name("FILE");
}

/// The match that the options choose; an unknown name prints the choices.
Option<game::CheckedMatchChoice> checkMatch(const game::MatchChoice& choice) {
    AssetFiles files(locateAssetsFolder());
    const detrix::GameContent content(files);
    const auto checked = game::checkMatchChoice(choice, defaultMatch, content);
    if (checked.isLeft()) {
        std::cerr << checked.unsafeGetLeft() << '\n';
        return None;
    }
    return some(checked.unsafeGetRight());
}

} // namespace

int main(int argc, char** argv) {
    // A crash leaves its stack in the log, which is all that a player's report may carry.
    reportCrashes();
    LaunchOptions options;
    options.flags.commandLine.assign(argv, argv + argc);
    CLI::App app("Stravelle, a 2D multiplayer platform shooter.");
    app.footer(
        "Environment:\n  STRAVELLE_ASSETS DIR  The content folder to play with, in place of the assets folder "
        "above the program");
    describeOptions(app, options);
    game::MatchChoice choice;
    std::string replay;
    std::int32_t matches = 0;
    describeMatch(app, choice, replay, matches);
    bool tester = false;
    app.add_flag("--tester", tester, "Starts in the map tester, which plays matches against bots without a login");
    std::string testChannel;
    app.add_option("--test-channel", testChannel,
                   "Writes what the screen shows and what happens, as lines of JSON, to this file for scripts that "
                   "drive the game")
        ->type_name("FILE");
    CLI11_PARSE(app, argc, argv);
    for (const auto& extra : app.remaining()) {
        if (extra.starts_with("--")) return app.exit(CLI::ExtrasError({extra}));
    }
    if (!replay.empty() && options.scene.empty()) options.scene = "replay_runner";
    // Scripts that count frames or matches play in the tester, as do the options of its match.
    const bool matchChosen = choice.map || choice.mode || choice.players || choice.character || choice.weapon;
    if (options.scene.empty() && (tester || options.frames > 0 || matches > 0 || matchChosen)) options.scene = "tester";
    // Only the tester plays the chosen match. Checking it bakes every map, which a player's start to the menus would
    // wait for.
    Option<game::CheckedMatchChoice> match;
    if (options.scene == "tester" || matchChosen) {
        try {
            match = checkMatch(choice);
        } catch (const Exception& error) {
            std::cerr << error.message() << '\n';
            return 1;
        }
        if (!match) return badArguments;
    }
    // A run of so many frames plays one match unless more are asked for, and leaves each finish screen by itself.
    if (options.frames > 0 && matches == 0) matches = 1;
    game::MapLoadingTester::matchesBeforeQuit() = matches;
    // Such a run leaves each finish screen after the screen's own delay.
    game::MapLoadingTester::unattended() = matches > 0;
    bool badSize = false;
    const int status = launch(options, [&options, &match, &replay, &badSize, &testChannel] {
        if (const std::string problem = sizeProblem(options); !problem.empty()) {
            badSize = true;
            throw CLI::ValidationError(problem);
        }
        game::startUp();
        // The console's process-wide pages, once and before anything is shown.
        online::DConsoleUtils::init();
        flow::registerFlowTypes();
        if (!testChannel.empty()) flow::openTestChannel(testChannel);
        flow::LaunchArguments::apply();
        if (match) game::applyMatchChoice(match.get());
        if (!replay.empty()) {
            Application::onFirstSceneLoaded().add([replay] { game::ReplayRunner::launchFromCommandLine(replay); });
        }
    });
    if (badSize) return badArguments;
    return status != 0 ? status : game::RunReport::failed() ? 1 : 0;
}
