// Players' names where they are shown beside badges: a name of twelve letters shows whole, clear of the badges at
// either side, on the main screen's party plate and in a row of the match's scoreboard.

#include "platform/engine/text/text.h"
#include "support/menu_test.h"

namespace menus {
namespace {

/// Names of twelve letters, from narrow to wide.
const std::vector<std::string> twelveLetters{"Bartholomeus", "ShadowHunter", "WarMachineMk", "SHADOWHUNTER"};

class NameRoomTest : public testing::MenuTest {
protected:
    Handle<SceneNode> load(const std::string& yaml) {
        const auto root = spawn("Canvas:\nchildren:\n" + yaml);
        step();
        return root;
    }

    /// Where the label's first line of text lies, from left to right in the world.
    static std::pair<float, float> inkOf(Text& label) {
        const auto box = label.layout().lines().front().box;
        const auto& transform = label.transform();
        return {transform.transformPoint(Vector2(box.xMin(), box.center().y)).x,
                transform.transformPoint(Vector2(box.xMax(), box.center().y)).x};
    }
    static std::pair<float, float> spanOf(const SceneNode& node) {
        const auto corners = node.getComponent<RectTransform>()->worldCorners();
        return {corners[0].x, corners[2].x};
    }
    /// Whether the label shows as many characters as `expected` has, so none went for an ellipsis.
    static bool showsWhole(Text& label, std::string_view expected) {
        const auto chars = label.layout().chars();
        return chars.size() == expected.size();
    }

    /// Four units, less what rounding takes.
    static constexpr float gap = 3.99f;
};

TEST_F(NameRoomTest, PartyPlateShowsATwelveLetterNameBetweenTheCrownAndTheReadyLight) {
    const auto root = load("  Slot: {extends: templates/menus/main/party_slot, size: [250, 460]}");
    const auto plate = root->find("Slot/Occupied/Info/Plate");
    for (const auto& path : {"Slot/Occupied", "Slot/Occupied/Info/Plate", "Slot/Occupied/Info/Plate/Leader",
                             "Slot/Occupied/Info/Plate/Ready"})
        root->find(path)->setActive(true);
    auto& label = *plate->find("Name")->getComponent<Text>();
    for (const auto& name : twelveLetters) {
        label.setText(name);
        step();
        EXPECT_TRUE(showsWhole(label, name)) << name;
        const auto [left, right] = inkOf(label);
        EXPECT_GE(left, spanOf(*plate->find("Leader")).second + gap) << name;
        EXPECT_LE(right, spanOf(*plate->find("Ready")).first - gap) << name;
        EXPECT_GE(label.layout().fontSize(), label.setting().minSize) << name;
    }
}

TEST_F(NameRoomTest, ScoreboardRowKeepsAGapBetweenTheRankBadgeAndTheName) {
    const auto root = load("  Row: {extends: templates/hud/team_score_row}");
    const auto row = root->find("Row");
    row->find("Rank")->setActive(true);
    auto& label = *row->find("Name")->getComponent<Text>();
    for (const auto& name : twelveLetters) {
        label.setText(name + " <size=50%>LVL 12");
        step();
        EXPECT_TRUE(showsWhole(label, name + " LVL 12")) << name;
        const auto [left, right] = inkOf(label);
        EXPECT_GE(left, spanOf(*row->find("Rank")).second + gap) << name;
        EXPECT_GE(left, spanOf(*row->find("Bot")).second + gap) << name;
        EXPECT_LE(right, spanOf(*row->find("Score")).first - gap) << name;
    }
}

} // namespace
} // namespace menus
