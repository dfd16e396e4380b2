/*
 * Picks outline colours from the first `EditorGizmoColorsSO` found. Both static getters call
 * `load` anew each time; without an asset one gives default colours and the other `None`.
 */
#include "progression/data/editor_gizmo_colors.h"

#include "platform/engine/content/resources.h"
#include "sim/values/layers.h"

namespace game {

const EditorGizmoColors& EditorGizmoColorsSO::lookup(std::string_view tag, std::int32_t layer) const {
    // The tag wins, so a ladder on a one-way platform layer keeps the ladder colours.
    if (tag == detrix::Tags::LADDER) return ladder;
    if (tag == detrix::Tags::SIDEWAYS_LADDER) return sidewaysLadder;
    return detrix::Layers::isLayerOneWayPlatform(layer) ? oneWayPlatform : default_;
}

Handle<EditorGizmoColorsSO> EditorGizmoColorsSO::load() {
    const auto all = Resources::loadAll<EditorGizmoColorsSO>("EDITOR");
    return all.empty() ? nullptr : all.front();
}

EditorGizmoColors EditorGizmoColorsSO::loadAndGet(EditorGizmoColors EditorGizmoColorsSO::*which) {
    const auto colors = load();
    // `which` is a pointer to a member, so the caller names the colour set to read.
    return colors ? (*colors).*which : EditorGizmoColors::default_();
}

Option<EditorGizmoColors> EditorGizmoColorsSO::loadAndLookup(std::string_view tag, std::int32_t layer) {
    const auto colors = load();
    return colors ? some(colors->lookup(tag, layer)) : None;
}

} // namespace game
