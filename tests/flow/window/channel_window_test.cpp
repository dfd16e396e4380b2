// The test channel of the game in a real window: a real press where the channel puts a control reaches it, and what
// the press does comes back on the channel; a match launched from the menu loads with no frame of one flat colour.
//     xvfb-run -s "-screen 0 1280x720x24" build/dev/bin/flow_tests --gtest_filter='ChannelWindow*'

#include <filesystem>
#include <fstream>

#include "core/json/json.h"
#include "flow/scene/channel_reports.h"
#include "flow/window/menu_window_fixture.h"
#include "platform/engine/loop/time.h"
#include "toolkit/diagnostics/test_channel.h"

namespace flow::testing {
namespace {

class ChannelWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        if (IsSkipped()) return;
        shotPrefix = "channel-";
        passMenuHighlights();
        openTestChannel(file);
    }
    void TearDown() override {
        TestChannel::close();
        std::filesystem::remove(file);
        MenuWindowTest::TearDown();
    }

    /// The lines written so far, read.
    std::vector<JsonNode> lines() const {
        std::vector<JsonNode> read;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) read.push_back(Json::Deserialize(line));
        return read;
    }
    static std::string textOf(const JsonNode& object, std::string_view key) {
        const JsonNode* found = object.asObject() ? object.asObject()->find(key) : nullptr;
        return found && found->asText() ? *found->asText() : std::string();
    }
    static std::int64_t numberOf(const JsonNode& object, std::string_view key) {
        const JsonNode* found = object.asObject()->find(key);
        return found->asSigned().getOrElse(static_cast<std::int64_t>(found->asUnsigned().getOrElse(0)));
    }
    /// The last state's control whose path ends in `name`, or null.
    Option<JsonNode> reported(std::string_view name) const {
        Option<JsonNode> control;
        for (const auto& line : lines()) {
            if (textOf(line, "type") != "state") continue;
            control = None;
            for (const auto& shown : *line.asObject()->find("controls")->asList())
                if (textOf(shown, "name").ends_with(name)) control = some(shown);
        }
        return control;
    }
    bool eventCame(std::string_view event, std::string_view key, std::string_view value) const {
        for (const auto& line : lines())
            if (textOf(line, "event") == event && textOf(line, key) == value) return true;
        return false;
    }

    /// The events called `event` so far.
    std::vector<JsonNode> events(std::string_view event) const {
        std::vector<JsonNode> found;
        for (const auto& line : lines())
            if (textOf(line, "event") == event) found.push_back(line);
        return found;
    }

    const std::string file = ::testing::TempDir() + format("channel-window-{0}.jsonl", getpid());
};

TEST_F(ChannelWindowTest, APressWhereTheChannelPutsAControlReachesIt) {
    std::pair<int, int> at;
    const auto modes = [] { return findActive(nodeOf(controller().screens->backing->mainScreen), "GameModes"); };
    run({
        waitFor("the main screen, reported",
                [this] { return eventCame("screen", "screen", "Main") && reported("PlayArea/GameModes").isSome(); }),
        waitFor("the modes button where the channel says",
                [this, &at, modes] {
                    if (!menuSettled() || !clickable(modes())) return false;
                    const JsonNode control = reported("PlayArea/GameModes").get();
                    at = {static_cast<int>(numberOf(control, "pressX")), static_cast<int>(numberOf(control, "pressY"))};
                    const auto [x, y] = menus::testing::screenPoint(modes());
                    return std::abs(x - at.first) <= 1 && std::abs(y - at.second) <= 1;
                }),
        {"a real press there", [] { return true; },
         [&at] {
             menus::testing::xdotool(
                 format("search --name '^Stravelle$' mousemove --window %1 {0} {1} click 1", at.first, at.second));
         }},
        waitFor("the modes popup, reported as shown",
                [this] { return eventCame("popup", "popup", "GameModesPopup") && reported("Panel/Close").isSome(); }),
    });
}

TEST_F(ChannelWindowTest, AMatchLaunchedFromTheMenuLoadsWithNoFlatFrame) {
    std::int64_t launchedAt = 0;
    run({
        {"the main screen", [] { return showing(GameScreenType::Main); },
         [&launchedAt] {
             launchedAt = Time::frameCount();
             controller().startBotMatch(1);
         }},
        waitFor("the match, started", [this] { return !events("matchStarted").empty(); }),
    });
    EXPECT_EQ(events("matchLoading").size(), 1u);
    // From the menu's last frame to the match's first, each frame shows a screen, the last one held, or the menu's
    // shade over what lies under it (as the channel's readers count them).
    for (const auto& flat : events("flatFrame")) {
        if (numberOf(flat, "frame") < launchedAt) continue;
        const JsonNode* cover = flat.asObject()->find("cover");
        const JsonNode* shade = cover && cover->asObject() ? cover->asObject()->find("shade") : nullptr;
        // None outside the menu's scene; a whole one may be written as an integer.
        const double alpha = !shade            ? 0
                             : shade->asReal() ? shade->asReal().get()
                                               : static_cast<double>(shade->asSigned().getOrElse(0));
        const bool covered = alpha >= 0.95 || static_cast<double>(numberOf(flat, "spread")) / (1 - alpha) > 96;
        EXPECT_TRUE(covered) << "a flat frame: " << Json::Serialize(flat);
    }
}

} // namespace
} // namespace flow::testing
