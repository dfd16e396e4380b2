/*
 * Reports where the enabled marks show in the window, as a JSON list of rectangles. Marks join and
 * leave one shared set through their enable and disable hooks. The report walks a copy of that
 * set, asks each mark for its drawn box in world units and projects two opposite corners through
 * the camera.
 */
#include "game/match/world/channel_mark.h"

#include <cmath>

#include "game/match/camera/kept_in_sight.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/window/screen.h"

namespace game {

// The set is created on first use and never deleted, so a mark disabled while the program shuts
// down still finds it.
EnabledSet<ChannelMark>& ChannelMark::instances() {
    static auto* set = new EnabledSet<ChannelMark>;
    return *set;
}

Option<Rect> ChannelMark::drawnRect() const { return spritesDrawnUnder(*this); }

JsonNode ChannelMark::shownBy(const kestrum::Camera* camera) {
    JsonList marks;
    if (!camera) return JsonNode(std::move(marks));
    // The picture can be drawn smaller than the window and stretched over its part of it.
    const auto area = Screen::pictureInWindow();
    // With a picture 1280 wide shown over an area 1920 wide the factor is 1.5, so x 100 lands at
    // area.x + 150.
    const float toWindowX = area.width / static_cast<float>(Screen::width());
    const float toWindowY = area.height / static_cast<float>(Screen::height());
    const auto inWindow = [&](Vector3 world) {
        const Vector3 shown = camera->worldToScreenPoint(world);
        return Vector2(area.x + shown.x * toWindowX,
                       area.y + (static_cast<float>(Screen::height()) - shown.y) * toWindowY);
    };
    for (const auto& mark : instances().snapshot()) {
        if (!mark->isActiveAndEnabled()) continue;
        const auto rect = mark->drawnRect();
        if (!rect) continue;
        const Rect drawn = rect.get();
        // The world's y grows upwards and the window's downwards: the box's top left is its min x and max y.
        const Vector2 topLeft = inWindow({drawn.x, drawn.yMax(), 0});
        const Vector2 bottomRight = inWindow({drawn.xMax(), drawn.y, 0});
        // Each value is rounded on its own: edges at 10.4 and 20.6 give x 10 and width 10, though
        // the right edge alone would round to 21.
        const auto px = [](float value) { return JsonNode(static_cast<std::int32_t>(std::lround(value))); };
        marks.push_back(JsonNode(JsonObject{{"name", JsonNode(mark->name)},
                                            {"step", mark->step ? JsonNode(mark->step.get()) : JsonNode()},
                                            {"x", px(topLeft.x)},
                                            {"y", px(topLeft.y)},
                                            {"width", px(bottomRight.x - topLeft.x)},
                                            {"height", px(bottomRight.y - topLeft.y)}}));
    }
    return JsonNode(std::move(marks));
}

} // namespace game
