/*
 * Passes two camera callbacks on as stream events, after logging each one when the log is verbose.
 */
#include "toolkit/components/forwarders.h"

#include "platform/engine/render/components/camera.h"
#include "reactive/log/log.h"

namespace vrk {
namespace {

void logRendering(const SceneComponent& forwarder, const Camera& camera) {
    // Leaving early spares the building of several strings on each camera callback when they would
    // not be written.
    if (!Log::d().isVerbose()) return;
    Log::d().verbose(format("{0} this = {1}, camera current = {2}", shortTypeName(typeid(forwarder)),
                            forwarder.ToString(), camera.ToString()));
}

} // namespace

void OnRenderObjectForwarder::onRenderObject(Camera& camera) {
    logRendering(*this, camera);
    onEvent_.push(camera);
}

void OnWillRenderObjectForwarder::onWillRenderObject(Camera& camera) {
    logRendering(*this, camera);
    onEvent_.push(camera);
}

} // namespace vrk
