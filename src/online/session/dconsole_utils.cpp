/*
 * Registers the developer console's pages and builds the "Servers" page, whose commands switch the
 * process to another game server. Each command works in the same order: store the choice, sign the
 * running session out, make its replacement with force, then load the first scene. `init` runs its
 * registrations once, guarded by a process-wide flag, and hands the tracker it is given to the
 * pages.
 */
#include "online/session/dconsole_utils.h"

#include "game/console/dconsole_game.h"
#include "game/entry/game_init.h"
#include "online/session/session.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "progression/data/server_url_so.h"
#include "toolkit/console/dconsole_registrar.h"
#include "toolkit/console/dconsole_utils.h"
#include "toolkit/diagnostics/texture_size.h"

namespace online::DConsoleUtils {
namespace {

// Returned by reference so that `init` can test and set the flag in one step.
bool& done() {
    static bool initialized = false;
    return initialized;
}

template <class A>
Ref<A> refOf(PrefVal<A>& pref) {
    // Both lambdas keep a reference to `pref`, so it must outlive the Ref; the ones passed here
    // are function statics.
    return Ref<>::a([&pref] { return pref.value(); }, [&pref](A value) { pref.setValue(std::move(value)); });
}

/// The first scene starts everything again.
void restart() { SceneManager::loadScene(0); }

} // namespace

bool initialized() { return done(); }

void registerServersPage(IDisposableTracker& tracker, Ref<Option<ServerOverride>> serverOverride) {
    (void)DConsole::instance().registrarOnShow(
        tracker, "Servers", [serverOverride](DConsole&, DConsoleRegistrar& registrar) {
            (void)registrar.register_("Clear", [serverOverride] {
                // Cleared before `initSession`, which reads the stored override to pick the
                // server.
                serverOverride.setValue(None);
                // Sign out first: making the new session replaces the kept pointer and destroys
                // this one.
                if (auto& session = GlobalSession::maybeSession()) session->signOut();
                (void)Initializer::initSession(true);
                restart();
            });
            for (const auto& asset : Resources::loadAll<ServerUrlSO>(SERVERS_FOLDER)) {
                // A copy of the asset's name and address, so the command doesn't need the asset
                // when it runs.
                const ServerOverride chosen = ServerOverride::from(*asset);
                (void)registrar.register_(asset->name(), [serverOverride, chosen] {
                    serverOverride.setValue(Option(chosen));
                    if (auto& session = GlobalSession::maybeSession()) session->signOut();
                    (void)GlobalSession::init(chosen.url(), GameInit::instance(true, false), true);
                    restart();
                });
            }
        });
}

void init(IDisposableTracker& tracker, Ref<Option<ServerOverride>> serverOverride) {
    // The flag is set before the first page is registered, so even a call made during registration
    // returns here.
    if (std::exchange(done(), true)) return;
    namespace pages = vrk::DConsoleUtils;
    (void)pages::consoleLogger();
    (void)pages::registerAccess(tracker, DebugConsoleSettings::instance(), ClientPlatform::current().isMobile(),
                                pages::releaseMode());
    pages::registerGamePage(tracker, refOf(Initializer::devModeOverride()));
    registerServersPage(tracker, serverOverride);
    pages::registerLoggingPage(tracker);
    pages::registerFpsPage(tracker);
    pages::registerResolutionPage(tracker);
    (void)TextureSize::registerTextureConsole(tracker);
    game::DConsoleGame::Initialize(tracker);
}

void init() { init(NeverDisposeDisposableTracker::instance(), refOf(Initializer::serverOverride())); }

} // namespace online::DConsoleUtils
