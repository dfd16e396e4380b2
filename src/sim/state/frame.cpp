/*
 * Builds a frame, restarts it, copies it and switches its systems on and off. The state is one
 * flat block of memory that is zeroed or overwritten in place, while the scene keeps pointers into
 * it. What is derived from that block, such as the slot bounds and the cached map assets, has to
 * be brought up to date after an overwrite. Configuration and the system list come from a context
 * that frames can share.
 */
#include "sim/state/frame.h"

#include <cstring>

#include "platform/lockstep/physics/scene.h"
#include "platform/lockstep/session/log.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/data/match/technologies_cache.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_context.h"
#include "sim/state/player_data_map.h"
#include "sim/state/signals/signals.h"

namespace detrix {
namespace {

// The slots hold raw pointers into `state`, so that block must outlive the scene and never move.
// Kinds of entity without a `dynamicBody` are left out at compile time.
std::unique_ptr<DynamicScene> createScene(FrameState& state) {
    std::vector<BodySlot> slots;
    state.entities.forEachSlot([&](auto& slot) {
        if constexpr (requires { slot.dynamicBody; }) {
            slots.push_back({&slot.entity(), &slot.transform2D, &slot.dynamicBody});
        }
    });
    const auto isLive = [](const void* entity) { return static_cast<const Entity*>(entity)->isLive(); };
    return std::make_unique<DynamicScene>(std::move(slots), isLive, state.globals.physicsSettings, state.globals.map);
}

IEntityManifoldFilter* firstContactFilter(const FrameContext& context) {
    for (const auto& system : context.systems) {
        if (auto* filter = dynamic_cast<IEntityManifoldFilter*>(system.get())) return filter;
    }
    return nullptr;
}

// Catches only what derives from `std::exception`; anything else still reaches the caller.
void runGuarded(SystemBase& system, void (SystemBase::*hook)(Frame&), Frame& f) {
    try {
        (system.*hook)(f);
    } catch (const std::exception& error) {
        gameLog().exception("## Simulation Code Threw Exception ##", error);
    }
}

} // namespace

Frame::Frame()
    : context_(std::make_shared<FrameContext>()),
      state_(std::make_unique<FrameState>()),
      players_(std::make_shared<PlayerDataMap>()),
      events_(std::make_unique<FrameEvents>()),
      signals_(std::make_unique<FrameSignals>(*this, Global().systems, Systems())),
      scene_(createScene(*state_)) {
    destroyQueue_.reserve(EntitySlots::totalCount);
}

Frame::Frame(std::shared_ptr<FrameContext> context) : Frame() {
    context_ = std::move(context);
    // The delegated constructor made the signals from the systems of its own blank context, which
    // the line above has just replaced.
    signals_ = std::make_unique<FrameSignals>(*this, Global().systems, Systems());
    contactFilter_ = firstContactFilter(*context_);

    giveSlotsTheirIdentity();
    setMap(runtimeConfig().Map);
    Global().rngSession = RNGSession(runtimeConfig().Seed);
    // Dividing `FP(1)` keeps the fraction: at 30 steps a second, integer division would give 0.
    Global().deltaTime = FP(1) / SimulationRate();
    Global().physicsSettings =
        context_->simulationConfig ? simulationConfig().physicsSettings() : SimulationConfig().physicsSettings();
    markStartEnabledSystems();
}

Frame::~Frame() = default;

// Every start-enabled bit is set before the first hook runs, so an early `OnInit` already sees
// later systems as enabled. Unlike in `SystemEnable`, a hook's exception reaches the caller.
void Frame::InitSystems() {
    markStartEnabledSystems();
    for (const auto& system : Systems()) {
        system->OnInit(*this);
        if (system->StartEnabled()) system->OnEnabled(*this);
    }
}

AssetRef<Map> Frame::resetGameState(AssetRef<Map> nextMap) {
    const Globals kept = Global();
    std::memset(static_cast<void*>(state_.get()), 0, sizeof(FrameState));
    destroyQueue_.clear();
    scene_->slotsChanged();
    findSlotBounds();

    Globals& globals = Global();
    globals.physicsSettings = kept.physicsSettings;
    globals.rngSession = kept.rngSession;
    globals.deltaTime = kept.deltaTime;
    globals.playerStats = kept.playerStats;
    for (PlayerStats& stats : globals.playerStats) {
        stats.kills = 0;
        stats.deaths = 0;
        stats.score = 0;
    }
    setMap(nextMap.isEmpty() ? kept.map : nextMap);

    // The wipe zeroed the slots, so this must come before the system hooks, which may use
    // entities.
    giveSlotsTheirIdentity();
    InitSystems();
    return globals.map;
}

void Frame::Reset() { events_->clear(); }

void Frame::CopyFrom(const FrameBase& other) {
    const auto& source = dynamic_cast<const Frame&>(other);
    if (&source == this) return;
    // Copying into the existing block keeps the scene's pointers valid, and they go on pointing at
    // this frame's slots, not the source's.
    std::memcpy(state_.get(), source.state_.get(), sizeof(FrameState));
    scene_->slotsChanged();
    slotBounds_ = source.slotBounds_;
    players_ = source.players_;
    blackboards_ = source.blackboards_;
    playerlessInputs_ = source.playerlessInputs_;
    map_ = source.map_;
    mapExtras_ = source.mapExtras_;
    gameConfig_ = source.gameConfig_;
}

int32_t Frame::SimulationRate() const { return sessionConfig().simulationRate; }

const SimulationConfig& Frame::simulationConfig() const {
    return required(context_->simulationConfig, "simulation configuration");
}

const IServerGameData& Frame::serverGameData() const {
    return required(context_->serverGameData.get(), "match description");
}

const TechnologiesCache& Frame::technologiesCache() const {
    return required(context_->technologiesCache.get(), "technologies");
}

// A missing link leaves everything after it null: without a map there are no extras, and without
// extras no game configuration. The accessors then throw.
void Frame::setMap(AssetRef<Map> map) {
    Global().map = map;
    map_ = map.asset();
    mapExtras_ = map_ ? assetCast<MapExtraData>(map_->userAsset.instance()) : nullptr;
    gameConfig_ = mapExtras_ ? mapExtras_->kestrumConfigureable.gameConfig.instance() : nullptr;
}

void Frame::setEditorServerGameData(std::shared_ptr<const IServerGameData> data) {
    // Stored first, since the recalculation reads it back through `serverGameData()`.
    context_->serverGameData = std::move(data);
    mutableOf(&technologiesCache())->recalculate(serverGameData(), mapExtras());
}

const RuntimeConfig& Frame::runtimeConfig() const { return context_->runtimeConfig; }

const DeterministicSessionConfig& Frame::sessionConfig() const { return context_->sessionConfig; }

EditorTestingArgs* Frame::maybeEditorTestingArgs() const { return context_->maybeEditorTestingArgs.get(); }

std::span<const std::shared_ptr<SystemBase>> Frame::Systems() const { return context_->systems; }

bool Frame::SystemEnable(int32_t index) {
    SystemBase& system = *Systems()[checkIndex(index, Systems().size())];
    if (SystemIsEnabled(index)) return false;
    // Set before the hook, so a nested call for the same system returns false instead of
    // recursing. The bit stays set even if the hook throws.
    Global().systems.Set(index);
    runGuarded(system, &SystemBase::OnEnabled, *this);
    return true;
}

void Frame::SystemDisable(int32_t index) {
    SystemBase& system = *Systems()[checkIndex(index, Systems().size())];
    if (!SystemIsEnabled(index)) return;
    Global().systems.Clear(index);
    runGuarded(system, &SystemBase::OnDisabled, *this);
}

// The bits go by `RuntimeIndex()`, and `SystemEnable` uses the same number as a position in
// `Systems()`, so the two must agree.
void Frame::markStartEnabledSystems() {
    Global().systems.ClearAll();
    for (const auto& system : Systems()) Global().systems.Set(system->RuntimeIndex(), system->StartEnabled());
}

SystemBase* Frame::findSystem(const std::type_info& type) const {
    for (const auto& system : Systems()) {
        const SystemBase& candidate = *system;
        if (typeid(candidate) == type) return system.get();
    }
    gameLog().error(
        format("System '{0}' not found, did you forget to add it to SystemSetup.CreateSystems ?", shortTypeName(type)));
    return nullptr;
}

void Frame::failMissing(const char* what) { fail<NullReferenceException>("The frame has no {0}.", what); }

} // namespace detrix
