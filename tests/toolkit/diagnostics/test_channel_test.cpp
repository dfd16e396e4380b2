#include "toolkit/diagnostics/test_channel.h"

#include <array>
#include <filesystem>
#include <fstream>

#include "core/json/json.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/ui/controls/selectable.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class TestChannelTest : public ToolkitTest {
protected:
    void SetUp() override { TestChannel::open(file); }
    void TearDown() override {
        TestChannel::close();
        std::filesystem::remove(file);
        ToolkitTest::TearDown();
    }

    /// Each line as it was written, without its time, which changes from run to run.
    std::vector<std::string> lines() const {
        std::vector<std::string> read;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find(",\"time\":");
            const auto next = line.find(',', at + 1);
            read.push_back(line.erase(at, next - at));
        }
        return read;
    }

    const std::string file = testing::TempDir() + format("channel-{0}.jsonl", getpid());
};

TEST_F(TestChannelTest, WritesEventsAtOnceAndStateWhenItChanges) {
    auto root =
        spawn("Canvas:\nchildren: {Go: {size: 100, HitArea: , Button: , children: {Label: {Text: {text: GO}}}}}");
    int read = 0;
    TestChannel::addStatePart("count", [&read] { return JsonNode(read); });
    TestChannel::setStatePart("menu", some(JsonNode(JsonObject{{"screen", JsonNode("Main")}})));
    TestChannel::event("screen", JsonObject{{"screen", JsonNode("Main")}});
    // Looked at every few frames; unchanged, the state is not written again.
    step(3 * TestChannel::framesBetweenLooks);
    read = 1;
    TestChannel::setStatePart("menu", None);
    step(TestChannel::framesBetweenLooks);
    root->find("Go")->setActive(false);
    TestChannel::removeStatePart("count");
    TestChannel::lookNow();
    TestChannel::close();
    TestChannel::event("after", {});

    const std::string go =
        R"("controls":[{"name":"Root/Go","x":590,"y":310,"width":100,"height":100,"pressX":640,"pressY":360,)"
        R"("text":"GO",)"
        R"("highlighted":false}],"texts":[{"name":"Root/Go/Label","x":590,"y":310,"width":100,)"
        R"("height":100,"text":"GO","alpha":1}],"panels":[])";
    EXPECT_THAT(lines(),
                ElementsAre(R"({"type":"event","seq":1,"frame":0,"event":"screen","screen":"Main"})",
                            R"({"type":"state","seq":2,"frame":10,)" + go + R"(,"menu":{"screen":"Main"},"count":0})",
                            R"({"type":"state","seq":3,"frame":40,)" + go + R"(,"count":1})",
                            R"({"type":"state","seq":4,"frame":40,"controls":[],"texts":[],"panels":[]})"));
}

// A popup's panel is listed once, from the controls that stand in it, so that a script can set its height against
// what it holds; a control outside every panel brings none.
TEST_F(TestChannelTest, ListsThePanelsThatShownControlsStandIn) {
    spawn(
        "Canvas:\nchildren:\n"
        "  Outside: {anchor: TopLeft, pivot: TopLeft, size: 50, HitArea: , Button: }\n"
        "  Popup: {children: {Panel: {size: [400, 200], children: {\n"
        "    Ok: {anchor: Left, pivot: Left, size: 80, HitArea: , Button: },\n"
        "    Close: {anchor: Right, pivot: Right, size: 80, HitArea: , Button: }}}}}");
    const JsonObject state = TestChannel::stateNow();
    const auto panels = Json::Serialize(*state.find("panels"));
    EXPECT_EQ(panels, R"([{"name":"Root/Popup/Panel","x":440,"y":260,"width":400,"height":200}])");
}

// A request's answer tells how the frames went on while it travelled: how many were drawn, the longest stretch of real
// time without one, from its start to its end, its whole time, and how long the main thread waited for it: nothing
// when the frame's own look for answers ends it, the stretch since the last frame drawn when a wait pumps the answers.
TEST_F(TestChannelTest, CountsTheFramesDrawnWhileATravelGoesOn) {
    double now = 10;
    Time::setRealClock([&now] { return now; });
    // The frames' processor time is another test's.
    TestChannel::setProcessorClock([] { return 0.0; });
    const auto frameAt = [&now](double at) {
        now = at;
        step(1);
    };
    // One poller each, as each looks once a frame.
    std::array<char, 8> pollers{};
    std::size_t looks = 0;
    const auto polled = [&](std::uint64_t token) {
        const TestChannel::FramePoll polling(&pollers.at(looks++));
        return Json::Serialize(JsonNode(TestChannel::travelEnded(token)));
    };
    const auto waited = [](std::uint64_t token) { return Json::Serialize(JsonNode(TestChannel::travelEnded(token))); };

    const std::uint64_t slow = TestChannel::travelStarted();
    frameAt(10.01);
    frameAt(10.02);
    // One frame took 0.28 s.
    frameAt(10.3);
    const std::uint64_t after = TestChannel::travelStarted();
    frameAt(10.31);
    now = 10.32;
    EXPECT_EQ(polled(slow), R"({"frames":4,"longestGap":0.28,"busiestFrame":0,"seconds":0.32,"held":0})");
    EXPECT_EQ(polled(slow), "{}") << "ended once";
    // To its end with no frame since the last.
    now = 10.5;
    EXPECT_EQ(polled(after), R"({"frames":1,"longestGap":0.19,"busiestFrame":0,"seconds":0.2,"held":0})");
    const std::uint64_t none = TestChannel::travelStarted();
    now = 10.75;
    EXPECT_EQ(polled(none), R"({"frames":0,"longestGap":0.25,"busiestFrame":0,"seconds":0.25,"held":0})");

    // A frame that waits for the answer on the main thread, pumping the answers itself.
    const std::uint64_t blocked = TestChannel::travelStarted();
    frameAt(10.76);
    now = 11;
    EXPECT_EQ(waited(blocked), R"({"frames":1,"longestGap":0.24,"busiestFrame":0,"seconds":0.25,"held":0.24})");
    const std::uint64_t inFrame = TestChannel::travelStarted();
    now = 11.1;
    EXPECT_EQ(waited(inFrame), R"({"frames":0,"longestGap":0.1,"busiestFrame":0,"seconds":0.1,"held":0.1})");
    // A poller's second look in one frame is a wait's.
    const std::uint64_t pumped = TestChannel::travelStarted();
    now = 11.2;
    { const TestChannel::FramePoll first(&looks); }
    {
        const TestChannel::FramePoll again(&looks);
        EXPECT_EQ(waited(pumped), R"({"frames":0,"longestGap":0.1,"busiestFrame":0,"seconds":0.1,"held":0.1})");
    }

    TestChannel::close();
    EXPECT_EQ(TestChannel::travelStarted(), 0u);
    EXPECT_EQ(polled(0), "{}");
    Time::setRealClock(nullptr);
}

// Beside the real time, the answer tells the most processor time that the main thread spent on one frame meanwhile:
// the frames drawn and the one under way at the end count, those before its start do not, and neither do the channel's
// own looks at the state, which a player's game never makes.
TEST_F(TestChannelTest, TellsTheBusiestFrameOfATravel) {
    double work = 0;
    TestChannel::setProcessorClock([&work] { return work; });
    const auto frameOf = [&work](double seconds) {
        work += seconds;
        step(1);
    };
    TestChannel::addStatePart("costly", [&work] {
        work += 0.5;
        return JsonNode(0);
    });
    const auto busiest = [](std::uint64_t token) {
        return TestChannel::travelEnded(token).find("busiestFrame")->asReal().get();
    };
    frameOf(0.2);
    const std::uint64_t travel = TestChannel::travelStarted();
    frameOf(0.02);
    frameOf(0.07);
    for (int i = 0; i < TestChannel::framesBetweenLooks; ++i) frameOf(0.01);
    const std::uint64_t later = TestChannel::travelStarted();
    frameOf(0.03);
    work += 0.04;
    EXPECT_DOUBLE_EQ(busiest(travel), 0.07);
    work += 0.05;
    EXPECT_DOUBLE_EQ(busiest(later), 0.09) << "the frame under way at its end";
}

TEST_F(TestChannelTest, ClosedItKeepsNothingAndAnUnwritableFileIsNamed) {
    TestChannel::close();
    EXPECT_FALSE(TestChannel::isOpen());
    TestChannel::setStatePart("menu", some(JsonNode(1)));
    TestChannel::addStatePart("count", [] { return JsonNode(2); });
    TestChannel::open(file);
    EXPECT_EQ(Json::Serialize(JsonNode(TestChannel::stateNow())), R"({"controls":[],"texts":[],"panels":[]})");
    try {
        TestChannel::open("/nonexistent/folder/channel.jsonl");
        ADD_FAILURE() << "opened";
    } catch (const InvalidOperationException& error) {
        EXPECT_THAT(error.message(), HasSubstr("/nonexistent/folder/channel.jsonl"));
    }
    EXPECT_FALSE(TestChannel::isOpen());
}

} // namespace
} // namespace vrk
