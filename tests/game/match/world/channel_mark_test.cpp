#include "game/match/world/channel_mark.h"

#include "game/support/game_test.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/window/screen.h"

namespace game {
namespace {

class ChannelMarkTest : public GameTest {
protected:
    /// name x y width height, a line for each mark that the camera shows.
    std::vector<std::string> shown() const {
        std::vector<std::string> lines;
        const JsonNode marks = ChannelMark::shownBy(camera.get());
        for (const JsonNode& mark : *marks.asList()) {
            const JsonObject& fields = *mark.asObject();
            const auto number = [&](std::string_view key) { return fields.find(key)->asSigned().get(); };
            lines.push_back(format("{0} {1} {2} {3} {4}", *fields.find("name")->asText(), number("x"), number("y"),
                                   number("width"), number("height")));
        }
        return lines;
    }

    Handle<Camera> camera = spawn("{position: [0, 0, -10], Camera: {}}")->getComponent<Camera>();
};

// A mark's rectangle is that of what it draws, as the camera shows it in the window: its sprites and theirs beneath,
// up in the world being up in the window; a mark that draws nothing, or is off, is not listed. Each tells its lesson.
TEST_F(ChannelMarkTest, AMarkIsWhereItsSpritesShow) {
    const auto mark = spawn(R"(
position: [2, 1]
ChannelMark: {name: goal}
SpriteRenderer: {sprite: art/maps/world/goal, size: [1, 2]}
children:
  Below: {position: [0, -2], SpriteRenderer: {sprite: art/maps/world/goal, size: [1, 2]}}
  Off: {active: false, position: [0, 9], SpriteRenderer: {sprite: art/maps/world/goal, size: [1, 2]}}
)");
    const auto at = [&](Vector2 world) {
        const Vector3 point = camera->worldToScreenPoint({world, 0});
        return Vector2(point.x, static_cast<float>(Screen::height()) - point.y);
    };
    // The sprite from (1.5, 0) to (2.5, 2) and its child's a sprite's height lower.
    const Vector2 topLeft = at({1.5f, 2}), bottomRight = at({2.5f, -2});
    ASSERT_LT(topLeft.x, bottomRight.x);
    ASSERT_LT(topLeft.y, bottomRight.y);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], format("goal {0} {1} {2} {3}", std::lround(topLeft.x), std::lround(topLeft.y),
                                 std::lround(bottomRight.x - topLeft.x), std::lround(bottomRight.y - topLeft.y)));

    // A mark tells the step of the lesson that it belongs to, where it has one.
    const auto stepShown = [&] {
        const JsonNode marks = ChannelMark::shownBy(camera.get());
        return *marks.asList()->front().asObject()->find("step");
    };
    EXPECT_TRUE(stepShown().isNull());
    mark->getComponent<ChannelMark>()->step = some(3);
    EXPECT_EQ(stepShown().asSigned(), some<std::int64_t>(3));

    spawn("{ChannelMark: {name: nothing}}");
    EXPECT_EQ(shown().size(), 1u) << "a mark that draws nothing";
    mark->getComponent<ChannelMark>()->setEnabled(false);
    EXPECT_TRUE(shown().empty());
}

} // namespace
} // namespace game
