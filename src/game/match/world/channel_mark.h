#pragma once

#include "core/json/json_node.h"
#include "game/match/world/enabled_set.h"
#include "platform/engine/scene/component.h"

namespace kestrum {
class Camera;
}

namespace game {

/// A thing of the match's world that the test channel reports where it shows, such as a tutorial's arrow or its
/// target, so that a script can tell that no control of the screen covers it. Its rectangle is that of the sprites
/// drawn on its node and under it.
class ChannelMark final : public SceneComponent {
public:
    /// What the channel calls it.
    std::string name;
    QEL_FIELDS(name)

    static EnabledSet<ChannelMark>& instances();

    /// Each shown mark, as {"name", "x", "y", "width", "height": its rectangle in window pixels from the top left, as
    /// `camera` shows it}; none without a camera, nor for a mark that draws nothing.
    static JsonNode shownBy(const kestrum::Camera* camera);

private:
    void onEnable() override { instances().add(this); }
    void onDisable() override { instances().remove(this); }
};

} // namespace game
