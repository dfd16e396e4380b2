#include "toolkit/console/dconsole_utils.h"

#include "platform/engine/engine.h"
#include "platform/engine/system/application.h"
#include "platform/engine/system/preference_store.h"
#include "platform/engine/window/screen.h"
#include "reactive/log/backtrace.h"
#include "reactive/log/default_scoped_log.h"
#include "reactive/log/loggers.h"
#include "toolkit/console/dconsole_registrar.h"

namespace vrk::DConsoleUtils {

bool releaseMode(bool debugBuild, const std::function<std::vector<std::string>()>& commandLine,
                 std::string_view unlockSwitch) {
    if (debugBuild) return false;
    try {
        const auto arguments = commandLine();
        return std::ranges::find(arguments, unlockSwitch) == arguments.end();
    } catch (...) {
        // What cannot be read unlocks nothing.
        return true;
    }
}

bool releaseMode() {
    return releaseMode(
        Application::isDebugBuild(), [] { return Application::flags().commandLine; },
        DebugConsoleSettings::instance().unlockSwitch);
}

Observable<Unit> registerAccess(IDisposableTracker& tracker, const DebugConsoleSettings& settings, bool mobile,
                                bool releaseMode) {
    const auto unlockCode = releaseMode ? Option(settings.unlockCode) : Option<std::string>();
    const auto taps = mobile ? Option(DConsole::DebugSequenceMouseData(2, 2, settings.phoneTapSequence))
                             : Option<DConsole::DebugSequenceMouseData>();
    const auto opened =
        DConsole::registerDebugSequence(tracker, unlockCode, taps, None, nullptr, settings.keyboardShortcut);
    (void)opened.subscribe(tracker, [] { Debug::log("Debug console sequence invoked"); });
    return opened;
}

ILog& consoleLogger() {
    static auto& logger = *new DefaultScopedLog(format("[{0}]", Application::product().name));
    return logger;
}

Handle<HUDFPS>& rememberedFpsMeter() {
    static auto& meter = *new Handle<HUDFPS>();
    return meter;
}

const std::vector<Resolution>& RESOLUTIONS() {
    static const std::vector<Resolution> sizes{{2560, 1440}, {1920, 1080}, {1366, 768}, {1334, 750},  {1280, 720},
                                               {1136, 640},  {854, 480},   {640, 360},  {2048, 1536}, {1024, 768},
                                               {960, 720},   {800, 600},   {640, 480}};
    return sizes;
}

void registerResolution(DConsoleRegistrar& registrar, const std::string& text, Resolution res) {
    (void)registrar.register_(format("{0}: {1}x{2}", text, res.width, res.height), [res] {
        auto& log = consoleLogger();
        if (log.isDebug()) log.debug(format("Setting resolution to {0}x{1}", res.width, res.height));
        Screen::settings().fullScreen = true;
        Screen::setResolution(res.width, res.height);
    });
}

void registerGamePage(IDisposableTracker& tracker, Ref<Option<bool>> devModeOverride) {
    (void)DConsole::instance().registrarOnShow(
        tracker, "Game", [devModeOverride](DConsole&, DConsoleRegistrar& registrar) {
            (void)registrar.register_("App Version", [] { return Application::product().version; });
            (void)registrar.register_("Kestrum Version", [] { return std::string(ENGINE_VERSION); });
            registrar.registerToggleOpt("Dev Mode Override", devModeOverride);
            registrar.registerCountdown("Clear DevicePrefs", 5, [] { preferences().deleteAll(); });
        });
}

void registerLoggingPage(IDisposableTracker& tracker) {
    (void)DConsole::instance().registrarOnShow(tracker, "Logging", [](DConsole&, DConsoleRegistrar& registrar) {
        constexpr std::string_view self = "DConsole";
        (void)registrar.register_("Generate example backtrace", [] {
            const auto backtrace = Backtrace::generateFromHere(0);
            if (backtrace.isNone()) return;
            for (const auto& element : backtrace.get().elements) {
                consoleLogger().debug(format("UBT: {0}", element.asString()));
            }
        });
        (void)registrar.register_("Log warn msg",
                                  [self] { consoleLogger().warn(format("{0} test warn message.", self)); });
        (void)registrar.register_("Log error msg",
                                  [self] { consoleLogger().error(format("{0} test error message.", self)); });
        (void)registrar.register_("Log exception", [self] {
            try {
                throw Exception("Test exception");
            } catch (...) {
                consoleLogger().error(format("{0} test exception.", self), std::current_exception());
            }
        });
        (void)registrar.register_("Log nested exception", [self] {
            try {
                try {
                    throw Exception("Test exception");
                } catch (...) {
                    throw Exception("Outer exception", std::current_exception());
                }
            } catch (...) {
                consoleLogger().error(format("{0} test exception.", self), std::current_exception());
            }
        });
        (void)registrar.register_("Throw exception", [] {
            throw Exception("Well, you've requested a test exception, so here you have it!");
        });
    });
}

void registerFpsPage(IDisposableTracker& tracker) {
    (void)DConsole::instance().registrarOnShow(tracker, "FPS", [](DConsole&, DConsoleRegistrar& registrar) {
        (void)registrar.register_("targetFrameRate", [] { return Application::flags().targetFrameRate; });
        for (const int fps : {15, 30, 45, 60}) {
            (void)registrar.register_(format("target fps={0}", fps), [fps] {
                Application::flags().targetFrameRate = fps;
                return fps;
            });
        }
        (void)registrar.register_("vSyncCount", [] { return Screen::settings().vSyncCount; });
        for (const int count : {0, 1, 2, 3}) {
            (void)registrar.register_(format("vSyncCount={0}", count), [count] {
                Screen::settings().vSyncCount = count;
                return count;
            });
        }
        (void)registrar.register_("Show FPS meter", [] {
            rememberedFpsMeter() = HUDFPS::create();
            return toText(rememberedFpsMeter());
        });
        (void)registrar.register_("Hide FPS meter", HasObjFunc<Handle<HUDFPS>>([]() -> Option<Handle<HUDFPS>> {
                                      auto& meter = rememberedFpsMeter();
                                      return meter ? Option(meter) : Option<Handle<HUDFPS>>();
                                  }),
                                  [](const Handle<HUDFPS>& meter) {
                                      destroy(Handle<SceneNode>(&meter->node()));
                                      rememberedFpsMeter() = nullptr;
                                  });
    });
}

void registerResolutionPage(IDisposableTracker& tracker) {
    if (Application::isEditor()) return;
    (void)DConsole::instance().registrarOnShow(
        tracker, "Change resolution", [](DConsole&, DConsoleRegistrar& registrar) {
            registerResolution(registrar, "Default resolution", {Screen::width(), Screen::height()});
            for (const auto& res : RESOLUTIONS()) registerResolution(registrar, "Set res to", res);
        });
}

} // namespace vrk::DConsoleUtils
