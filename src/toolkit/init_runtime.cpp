#include "toolkit/init_runtime.h"

#include "core/comparers/configuration.h"
#include "core/pools/disposal_queue.h"
#include "platform/engine/system/application.h"
#include "platform/phone/stand_in_runtime.h"
#include "reactive/threads/on_main_thread.h"
#include "toolkit/async/advert_paused_clock.h"
#include "toolkit/async/async.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/diagnostics/tarnel_disposer.h"
#include "toolkit/log/kestrum_log.h"

namespace vrk {

namespace {

/// Sets the default logger's level from the console.
void registerDefaultLoggerConsole() {
    (void)DConsole::instance().registrarOnShow(
        NeverDisposeDisposableTracker::instance(), "Default Logger", [](DConsole&, DConsoleRegistrar& r) {
            std::vector<LogLevel> levels;
            for (const auto& entry : enumEntries<LogLevel>()) levels.push_back(static_cast<LogLevel>(entry.value));
            r.registerEnum("level",
                           Ref<>::a([] { return Log::d().level(); }, [](LogLevel level) { Log::d().setLevel(level); }),
                           levels);
        });
}

} // namespace

void initRuntime() {
    const bool useConsoleLog = Application::flags().isBatchMode;
    Log::setDefault(useConsoleLog ? static_cast<ILog&>(ConsoleLog::instance()) : KestrumLog::instance());
    Log::init(Application::isEditor() || Application::isDebugBuild());

    OnMainThread::setComplaintSink([](std::string_view text) { Debug::logError(text); });
    OnMainThread::init();
    ASync::EveryFrame(OnMainThread::onUpdate);
    // After the main thread is known: registering logs, and the engine's log may hand lines to the main thread.
    registerDefaultLoggerConsole();

    Configuration::setEngineEnums(Configuration::registerEnums<RuntimePlatform>);
    DisposalQueue::setOnFirstUse([] { OnMainThread::run(TarnelDisposer::create); });

    // The stand-in phone shows its view intents with the desktop's opener.
    phone::StandInRuntime::instance().device.browser = [](const std::string& address) {
        Application::openURL(address);
    };

    // It must hear of every pause, also of those before its first reading.
    RealTimeButPauseWhenAdIsShowing::instance();
}

} // namespace vrk
