#pragma once

#include <array>
#include <vector>

#include "core/text/enum_names.h"
#include "platform/lockstep/math/fp_vector.h"
#include "platform/lockstep/physics/material.h"

namespace lockstep {

/// Bit n stands for layer n.
using LayerMask = int32_t;

constexpr int layerCount = 32;
constexpr LayerMask allLayers = -1;

constexpr LayerMask layerBit(int32_t layer) { return LayerMask{1} << (layer & (layerCount - 1)); }

/// What a physics step needs besides the bodies and the map; plain data in the frame.
struct PhysicsSettings {
    /// Units per second squared.
    FPVector2 gravity;
    /// Passes over all contacts in each of the solver's two stages; held to 1..64.
    int32_t solverIterations = 0;
    /// For bodies and map colliders that name none.
    AssetRef<PhysicsMaterial> defaultMaterial;
    /// For each layer, the layers that it passes through without a contact. Symmetric.
    std::array<LayerMask, layerCount> ignoredLayers{};

    void setLayersTouch(int32_t a, int32_t b, bool touch);
    LayerMask layersTouching(int32_t layer) const { return ~ignoredLayers[layer & (layerCount - 1)]; }

    bool operator==(const PhysicsSettings&) const = default;
};

static_assert(std::has_unique_object_representations_v<PhysicsSettings>);

/// The time by which a networked session is stepped: the engine's frame time, its unscaled frame time, or none, when
/// the session measures its own.
enum class SimulationUpdateTime { EngineDeltaTime, EngineUnscaledDeltaTime, Default };
QEL_ENUM_NAMES(SimulationUpdateTime, EngineDeltaTime, EngineUnscaledDeltaTime, Default)

/// The asset from which a frame's `PhysicsSettings` come, and how the runner steps a networked session of it.
struct SimulationConfig : AssetObject {
    struct Layer {
        int32_t number = 0;
        std::string name;
        /// Names of layers. It is enough for one of a pair to name the other.
        std::vector<std::string> touches;
        QEL_FIELDS(number, name, touches)
    };

    FPVector2 gravity{0, -10};
    int32_t solverIterations = 6;
    PhysicsMaterialLink defaultPhysicsMaterial;
    /// With none listed, all layers touch each other; otherwise only the pairs named do.
    std::vector<Layer> layers;
    /// Read by the runner when a session starts; it changes nothing that the simulation computes.
    SimulationUpdateTime deltaTimeType = SimulationUpdateTime::EngineDeltaTime;

    /// Throws where `touches` names a layer that is not listed.
    PhysicsSettings physicsSettings() const;
    void loaded() override;

    QEL_FIELDS(gravity, solverIterations, defaultPhysicsMaterial, layers, deltaTimeType)
};

using SimulationConfigLink = AssetLink<SimulationConfig>;

} // namespace lockstep
