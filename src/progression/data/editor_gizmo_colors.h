#pragma once

#include "core/math/color.h"
#include "platform/engine/content/asset.h"
#include "progression/base.h"
#include "sim/data/map/collider_data.h"

namespace game {

/// How a map's objects are outlined for debugging.
class EditorGizmoColorsSO final : public Asset {
public:
    EditorGizmoColors ladder, sidewaysLadder, oneWayPlatform, movingPlatform, anchorableBodyAnchored,
        anchorableBodyUnanchored, lootBox, movingPlatformTrigger, characterTrigger, teleport, default_;
    QEL_FIELDS(ladder, sidewaysLadder, oneWayPlatform, movingPlatform, anchorableBodyAnchored, anchorableBodyUnanchored,
               lootBox, movingPlatformTrigger, characterTrigger, teleport, default_)

    /// By the tag first, then by the layer.
    const EditorGizmoColors& lookup(std::string_view tag, std::int32_t layer) const;

    /// The first one in the folder EDITOR, or null.
    static Handle<EditorGizmoColorsSO> load();
    /// The built-in colours when there is no such asset.
    static EditorGizmoColors loadAndGet(EditorGizmoColors EditorGizmoColorsSO::*which);
    static Option<EditorGizmoColors> loadAndLookup(std::string_view tag, std::int32_t layer);
};

namespace data::UColorExts {

inline Color32 toColor32(UColor c) { return {c.r, c.g, c.b, c.a}; }
inline Color toColor(UColor c) { return toColor32(c); }

} // namespace data::UColorExts
} // namespace game
