#pragma once

#include "core/json/json_node.h"
#include "core/math/rect.h"
#include "game/match/world/enabled_set.h"
#include "platform/engine/scene/component.h"

namespace kestrum {
class Camera;
}

namespace game {

/// A thing of the match's world that the test channel reports where it shows, such as a tutorial's arrow or its
/// target, so that a script can tell that no control of the screen covers it and that the window shows it while its
/// lesson does. Its rectangle is that of the sprites drawn on its node and under it.
class ChannelMark final : public SceneComponent {
public:
    /// What the channel calls it.
    std::string name;
    QEL_FIELDS(name)

    /// The index of the tutorial step whose lesson it belongs to, or none; the map's world sets it as it is built.
    Option<std::int32_t> step;

    static EnabledSet<ChannelMark>& instances();

    /// The box of the sprites that it draws, in world units (y up); none while it draws nothing.
    Option<Rect> drawnRect() const;

    /// Each shown mark, as {"name", "step" (its lesson's step, or null), "x", "y", "width", "height": its rectangle in
    /// window pixels from the top left, as `camera` shows it}; none without a camera, nor for a mark that draws
    /// nothing.
    static JsonNode shownBy(const kestrum::Camera* camera);

private:
    void onEnable() override { instances().add(this); }
    void onDisable() override { instances().remove(this); }
};

} // namespace game
