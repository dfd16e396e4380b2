/*
 * Turns a configuration's named layers into the bit masks that the physics uses, and fails on a
 * name that is not listed.
 */
#include "platform/lockstep/physics/settings.h"

namespace lockstep {
namespace {

int32_t layerNamed(const SimulationConfig& config, const std::string& name) {
    for (const SimulationConfig::Layer& layer : config.layers) {
        if (layer.name == name) return layer.number;
    }
    fail<KeyNotFoundException>("Simulation configuration '{0}' has no layer '{1}'", config.guid, name);
}

} // namespace

void PhysicsSettings::setLayersTouch(int32_t a, int32_t b, bool touch) {
    // Writing both directions keeps the masks symmetric: letting 2 and 5 touch clears bit 5 of
    // entry 2 and bit 2 of entry 5.
    for (const auto& [own, other] : {std::pair(a, b), std::pair(b, a)}) {
        checkIndex(own, layerCount);
        ignoredLayers[own] = touch ? ignoredLayers[own] & ~layerBit(other) : ignoredLayers[own] | layerBit(other);
    }
}

PhysicsSettings SimulationConfig::physicsSettings() const {
    PhysicsSettings settings{gravity, solverIterations, defaultPhysicsMaterial};
    // Once layers are listed, every pair starts out ignored and the loop opens the named ones.
    // Even a layer's contact with itself must be named.
    if (!layers.empty()) settings.ignoredLayers.fill(allLayers);
    for (const Layer& layer : layers) {
        for (const std::string& other : layer.touches) {
            settings.setLayersTouch(layer.number, layerNamed(*this, other), true);
        }
    }
    return settings;
}

// A misspelt layer is better found now than when a match starts.
void SimulationConfig::loaded() { physicsSettings(); }

} // namespace lockstep
