/*
 * Sets up what an online benchmark needs, in order: the engine, a temporary folder, a server that
 * keeps its data there, and a session pointed at that server's port. Teardown runs the other way,
 * except that the engine stays up for later instances. Logging in steps the frame loop on the
 * calling thread until the sign-in completes.
 */
#pragma once

#include <filesystem>

#include "game/start_up.h"
#include "online/session/push_messaging.h"
#include "online/session/session.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/engine.h"
#include "platform/engine/loop/frame_loop.h"
#include "progression/data/database/kestrum_db.h"
#include "server/local_server.h"
#include "toolkit/init_runtime.h"
#include "toolkit/registration.h"

namespace online {

/// An engine with the game's assets, a local server in a fresh folder unless told otherwise, and sessions for it.
struct SessionWorld {
    /// The engine and the game's assets, once for the process.
    static void startEngine() {
        // A static local runs its initialiser once, so later worlds pass straight through.
        static const bool started = [] {
            kestrum::registerEngineTypes();
            kestrum::FrameLoop::reset();
            kestrum::Debug::setConsoleOutput(false);
            vrk::initRuntime();
            vrk::registerToolkitTypes();
            game::registerTypes();
            kestrum::Resources::mount(kestrum::Resources::findAssetsFolder());
            game::KestrumDB::Init();
            FirebaseInit::service() = std::make_shared<OfflineCloudMessaging>();
            return true;
        }();
        (void)started;
    }

    explicit SessionWorld(bool localServer = true) {
        startEngine();
        if (!localServer) return;
        // `mkdtemp` replaces the six X's in place, so `pattern` holds the real folder name
        // afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "stravelle-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        dataDir = pattern;
        server =
            std::make_unique<server::LocalServer>(server::LocalServerOptions{.dataDir = dataDir, .logRequests = false});
        ServerAPI::Options options;
        // The certificate file and the port are read from the running server, so it has to exist
        // before these options are built.
        options.caFile = server->caFile().string();
        const ServerUrl url{{ServerHost{"localhost"}, ServerPort{static_cast<std::uint16_t>(server->gamePort())}},
                            false};
        session = makeSession(std::make_shared<ServerAPI>(url, options));
    }
    ~SessionWorld() {
        // The session goes before the server it talks to, and the folder last, once the server is
        // gone. The error code keeps a failed removal from throwing out of the destructor.
        session.reset();
        server.reset();
        std::error_code ignored;
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ignored);
    }

    /// Of an account of its own.
    std::unique_ptr<Session> makeSession(std::shared_ptr<ServerAPI> api) const {
        return std::make_unique<Session>(
            std::move(api), GameInit::instance(true, false),
            std::make_shared<LoginTokenStore>(None, std::make_shared<InMemoryDevicePrefsBackend>()));
    }

    static LoggedInSessionPtr logIn(Session& session) {
        const auto login = session.signIn(GameConfigAsset::instance(), None, None);
        while (!login.isCompleted()) kestrum::FrameLoop::stepFrames(1, 1 / 60.f);
        const LoginOutcome outcome = login.value().get();
        if (!outcome.isC()) throw std::runtime_error("login failed: " + toText(outcome));
        return outcome.unsafeGetC();
    }
    // Needs `localServer` to have been true, as `session` is null otherwise.
    LoggedInSessionPtr logIn() { return logIn(*session); }

    std::filesystem::path dataDir;
    std::unique_ptr<server::LocalServer> server;
    std::unique_ptr<Session> session;
};

} // namespace online
