#include "game/match/session/match_channel.h"

#include "toolkit/diagnostics/test_channel.h"

namespace game::MatchChannel {
namespace {

constexpr const char* part = "match";

struct Shown {
    std::string state;
    JsonNode result, step;
};

Shown& shown() {
    static auto& it = *new Shown();
    return it;
}

void publish() {
    const Shown& now = shown();
    TestChannel::setStatePart(
        part,
        some(JsonNode(JsonObject{{"state", JsonNode(now.state)}, {"result", now.result}, {"tutorialStep", now.step}})));
}

void enter(std::string state, std::string_view event) {
    if (!TestChannel::isOpen()) return;
    shown() = {std::move(state), JsonNode(), JsonNode()};
    publish();
    TestChannel::event(event);
}

} // namespace

void loading() { enter("loading", "matchLoading"); }

void started() { enter("playing", "matchStarted"); }

void tutorialStep(std::int32_t step, bool ended) {
    if (!TestChannel::isOpen()) return;
    JsonObject fields{{"step", JsonNode(step)}, {"ended", JsonNode(ended)}};
    shown().step = JsonNode(fields);
    publish();
    TestChannel::event("tutorialStep", std::move(fields));
}

void ended(Option<MatchFinished::WinStatus> result) {
    if (!TestChannel::isOpen()) return;
    shown().state = "ended";
    shown().result = result ? JsonNode(toText(result.get())) : JsonNode();
    publish();
    TestChannel::event("matchEnded", JsonObject{{"result", shown().result}});
}

void over() {
    if (!TestChannel::isOpen()) return;
    shown() = {};
    TestChannel::setStatePart(part, None);
}

} // namespace game::MatchChannel
