// The session's two speed figures: a login over loopback TLS, from the sign-in call to the logged-in session, and
// what an idle logged-in session costs the main thread each frame (the frame with it, against the frame without).
#include <filesystem>

#include <benchmark/benchmark.h>

#include "core/json/json.h"
#include "game/data/database/kestrum_db.h"
#include "game/start_up.h"
#include "online/session/push_messaging.h"
#include "online/session/session.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/engine.h"
#include "platform/engine/loop/frame_loop.h"
#include "server/local_server.h"
#include "toolkit/registration.h"
#include "toolkit/runtime.h"

namespace online {
namespace {

/// An engine with the game's assets, a local server in a fresh folder and a session for it.
struct World {
    World() {
        kestrum::registerEngineTypes();
        kestrum::FrameLoop::reset();
        kestrum::Debug::setConsoleOutput(false);
        vrk::initRuntime();
        vrk::registerToolkitTypes();
        game::registerTypes();
        kestrum::Resources::mount(kestrum::Resources::findAssetsFolder());
        game::KestrumDB::Init();
        FirebaseInit::service() = std::make_shared<OfflineCloudMessaging>();
        std::string pattern = (std::filesystem::temp_directory_path() / "stravelle-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        dataDir = pattern;
        server =
            std::make_unique<server::LocalServer>(server::LocalServerOptions{.dataDir = dataDir, .logRequests = false});
        ServerAPI::Options options;
        options.caFile = server->caFile().string();
        const ServerUrl url{{ServerHost{"localhost"}, ServerPort{static_cast<std::uint16_t>(server->gamePort())}},
                            false};
        session = std::make_unique<Session>(std::make_shared<ServerAPI>(url, options), GameInit::instance(true, false),
                                            std::make_shared<LoginTokenStore>(None, prefs));
    }
    ~World() {
        session.reset();
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }

    LoggedInSessionPtr logIn() {
        const auto login = session->signIn(GameConfigAsset::instance(), None, None);
        while (!login.isCompleted()) kestrum::FrameLoop::stepFrames(1, 1 / 60.f);
        const LoginOutcome outcome = login.value().get();
        if (!outcome.isC()) throw std::runtime_error("login failed: " + toText(outcome));
        return outcome.unsafeGetC();
    }

    std::filesystem::path dataDir;
    std::unique_ptr<server::LocalServer> server;
    std::shared_ptr<InMemoryDevicePrefsBackend> prefs = std::make_shared<InMemoryDevicePrefsBackend>();
    std::unique_ptr<Session> session;
};

World& world() {
    static World world;
    return world;
}

void BM_LoginOverLoopbackTls(benchmark::State& state) {
    World& w = world();
    (void)w.logIn();
    for (auto _ : state) {
        w.session->signOut();
        benchmark::DoNotOptimize(w.logIn());
    }
}
BENCHMARK(BM_LoginOverLoopbackTls)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

/// The login's exchange alone, with the same body and no session built of the reply: the transport and the server.
void BM_LoginExchangeOnly(benchmark::State& state) {
    World& w = world();
    (void)w.logIn();
    LoginRequest request{.gameVersion = Session::gameVersion(), .clientPlatform = ClientPlatform::current()};
    request.serverLoginToken = w.session->loginTokenStore().get(w.session->serverKey());
    const std::string body = Json::Serialize(JsonNode(request.toJsonObj()));
    for (auto _ : state) {
        const auto reply = w.session->serverApi()->postSimple("login", body);
        while (!reply.isCompleted()) kestrum::FrameLoop::stepFrames(1, 1 / 60.f);
        benchmark::DoNotOptimize(reply.value());
    }
}
BENCHMARK(BM_LoginExchangeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

/// A route that only writes one field: what any request costs over loopback TLS.
void BM_AcknowledgedRoute(benchmark::State& state) {
    // A fresh login: one made around it may have replaced the session's token.
    world().session->signOut();
    const LoggedInSessionPtr session = world().logIn();
    for (auto _ : state) {
        const auto reply = session->serverApi()->refreshDailyOffers();
        while (!reply.isCompleted()) kestrum::FrameLoop::stepFrames(1, 1 / 60.f);
        if (reply.value().get().isLeft()) {
            state.SkipWithError(toText(reply.value().get().unsafeGetLeft()).c_str());
            break;
        }
    }
}
BENCHMARK(BM_AcknowledgedRoute)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_FrameWithoutSession(benchmark::State& state) {
    world().session->signOut();
    for (auto _ : state) kestrum::FrameLoop::stepFrames(1, 1 / 60.f);
}
BENCHMARK(BM_FrameWithoutSession)->Unit(benchmark::kMicrosecond);

void BM_FrameWithIdleSession(benchmark::State& state) {
    world().session->signOut();
    const LoggedInSessionPtr session = world().logIn();
    for (auto _ : state) kestrum::FrameLoop::stepFrames(1, 1 / 60.f);
    if (session->actionQueue().executingAction()) state.SkipWithError("the queue was not idle");
}
BENCHMARK(BM_FrameWithIdleSession)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace online
