/*
 * Small systems that signal the fixed points of a step, set its length and time it.
 * UpdateTimerSystemStart stores a clock reading, and UpdateTimerSystemFinish, which must run later
 * in the same step, passes the time since then to one process-wide hook. The readings stay outside
 * the frame, so they are no part of the simulated state.
 */
#include "sim/systems/flow/bookkeeping_systems.h"

#include <atomic>
#include <chrono>

#include "sim/state/frame.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/flow/checksum_systems.h"

namespace detrix {
namespace {

using UpdateHook = std::function<void(const FrameUpdateInfo&)>;

std::atomic<std::shared_ptr<const UpdateHook>>& updateHook() {
    // Never deleted, so a thread that still runs during process exit finds it intact.
    static auto& hook = *new std::atomic<std::shared_ptr<const UpdateHook>>();
    return hook;
}

int64_t nanosecondsNow() { return std::chrono::steady_clock::now().time_since_epoch() / std::chrono::nanoseconds(1); }

} // namespace

void FrameTimer::setUpdateDone(UpdateHook hook) {
    updateHook() = hook ? std::make_shared<const UpdateHook>(std::move(hook)) : nullptr;
}

void FrameTimer::updateDone(const FrameUpdateInfo& info) {
    // The loaded pointer keeps the hook alive through the call, even if another thread replaces it
    // meanwhile.
    if (const auto hook = updateHook().load()) (*hook)(info);
}

void UpdateTimerSystemStart::GameUpdate(Frame&) { startedAtNanoseconds_ = some(nanosecondsNow()); }

TimeSpan UpdateTimerSystemStart::elapsed() const {
    // A tick is 100 ns: 1,500,000 ns make 15,000 ticks, or 1.5 ms.
    constexpr int64_t nanosecondsPerTick = 100;
    if (!startedAtNanoseconds_) return {};
    return TimeSpan((nanosecondsNow() - startedAtNanoseconds_.get()) / nanosecondsPerTick);
}

void UpdateTimerSystemFinish::GameUpdate(Frame& f) { FrameTimer::updateDone({f.NumberGame(), start_.elapsed()}); }

void StartOfFrameSystem::GameUpdate(Frame& f) { f.Signals().StartOfFrame(); }

void TimescaleSetterSystem::FirstOnEnable(Frame& f) { f.Global().timescale = 1; }

// At scale 0.5 and 60 steps a second the step lasts 1/120 s.
void TimescaleSetterSystem::GameUpdate(Frame& f) { f.setDeltaTime(f.Global().timescale / f.SimulationRate()); }

void PrePhysicsSystem::GameUpdate(Frame& f) {
    f.Signals().PrePhysics();
    ChecksumSystemExts::recordChecksum(f, ChecksumStep::PrePhysicsSystem, ChecksumType::Update);
}

void PhysicsSystemPre::onContact(Frame& f, Contact& contact) {
    // Runs ahead of the base handling, so the checksum and the dump show the state before it.
    ChecksumCheckSystem::onContact(f, contact);
    PhysicsSystemBase::onContact(f, contact);
}

void EndOfFrameSystem::GameUpdate(Frame& f) { f.Signals().EndOfFrame(); }

} // namespace detrix
