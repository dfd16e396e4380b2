// The session's two speed figures: a login over loopback TLS, from the sign-in call to the logged-in session, and
// what an idle logged-in session costs the main thread each frame (the frame with it, against the frame without).
#include <benchmark/benchmark.h>

#include "core/json/json.h"
#include "session_world.h"

namespace online {
namespace {

using World = SessionWorld;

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
