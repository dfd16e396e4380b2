/*
 * Reports the course of a match on the test channel, as events and as a state part that is
 * computed when somebody looks. The match calls in at each turn; the new state is stored first and
 * the event sent after it, so a reader woken by the event finds the state up to date. Players and
 * marks come from callbacks set through the `watch` functions. The calls that report a turn do
 * nothing while the channel is closed.
 */
#include "game/match/session/match_channel.h"

#include <cmath>
#include <utility>

#include "platform/engine/render/components/camera.h"
#include "platform/engine/window/screen.h"
#include "sim/data/match/runtime_player.h"
#include "sim/state/entities/character.h"
#include "sim/state/frame.h"
#include "toolkit/diagnostics/test_channel.h"

namespace game::MatchChannel {
namespace {

constexpr const char* part = "match";

// The names appear in the output under `held`, in this order, so changing one changes what readers
// see.
constexpr std::pair<InputButtons, const char*> heldButtons[] = {
    {InputButtons::jump, "jump"},           {InputButtons::melee, "melee"}, {InputButtons::ranged, "fire"},
    {InputButtons::pickUpWeapon, "pickUp"}, {InputButtons::down, "down"},   {InputButtons::up, "up"},
    {InputButtons::ability, "ability"},
};

struct Shown {
    std::string state;
    JsonNode result, step;
    std::function<JsonNode()> players, marks;
    /// Whether the part is read at each look.
    bool watched = false;
};

// Never deleted, so it stays usable while other statics are destroyed at exit.
Shown& shown() {
    static auto& it = *new Shown();
    return it;
}

/// The part of the window that the picture fills, in window pixels from the top left.
JsonNode pictureNow() {
    const auto area = Screen::pictureInWindow();
    const auto px = [](float value) { return JsonNode(static_cast<std::int32_t>(std::lround(value))); };
    return JsonNode(
        JsonObject{{"x", px(area.x)}, {"y", px(area.y)}, {"width", px(area.width)}, {"height", px(area.height)}});
}

// A missing reader gives an empty list, so the keys are the same at each look.
JsonNode matchNow() {
    const Shown& now = shown();
    return JsonNode(JsonObject{{"state", JsonNode(now.state)},
                               {"result", now.result},
                               {"tutorialStep", now.step},
                               {"players", now.players ? now.players() : JsonNode(JsonList{})},
                               {"marks", now.marks ? now.marks() : JsonNode(JsonList{})},
                               {"picture", pictureNow()}});
}

/// Read at each look, since the players move between the events.
void publish() {
    Shown& now = shown();
    // Registers the part once, however many events follow; `over` clears the flag so that the next
    // match registers it again.
    if (std::exchange(now.watched, true)) return;
    TestChannel::addStatePart(part, matchNow);
}

void enter(std::string state, std::string_view event) {
    if (!TestChannel::isOpen()) return;
    Shown& now = shown();
    now.state = std::move(state);
    // Keeps the result and the tutorial step of an earlier match out of the new state.
    now.result = now.step = JsonNode();
    publish();
    TestChannel::event(event);
}

/// Rounded to a hundredth of a unit, so that a character standing still writes no new state.
JsonNode units(float value) { return JsonNode(std::round(static_cast<double>(value) * 100) / 100); }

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

// The readers for players and marks stay set; only the state, the result, the step and the
// registration go.
void over() {
    if (!TestChannel::isOpen()) return;
    Shown& now = shown();
    now.state.clear();
    now.result = now.step = JsonNode();
    now.watched = false;
    TestChannel::removeStatePart(part);
}

// Kept even while the channel is closed. Whatever `read` captures must live until another reader,
// or an empty one, replaces it.
void watchPlayers(std::function<JsonNode()> read) { shown().players = std::move(read); }

void watchMarks(std::function<JsonNode()> read) { shown().marks = std::move(read); }

JsonNode playersOf(const Frame& f, QGuid localUser, const kestrum::Camera* camera, Option<Vector2> crosshair) {
    const Character* local = nullptr;
    // The local character has to be known before the list is built, since `enemy` is relative to
    // it. If the user is not in the frame, `enemy` stays empty for everyone.
    for (const Character& character : f.GetAllCharacters()) {
        const RuntimePlayer* player = character.getPlayerData(f);
        if (player && player->userId == localUser) local = &character;
    }
    // The picture can be drawn smaller than the window and stretched over its part of it.
    const auto area = Screen::pictureInWindow();
    const float toWindowX = area.width / static_cast<float>(Screen::width());
    const float toWindowY = area.height / static_cast<float>(Screen::height());
    const auto shownAt = [&](Vector2 world, JsonNode& windowX, JsonNode& windowY) {
        // Without a camera the nodes stay as they were, which leaves the positions empty.
        if (!camera) return;
        const Vector3 shown = camera->worldToScreenPoint({world, 0});
        windowX = JsonNode(static_cast<std::int32_t>(std::lround(area.x + shown.x * toWindowX)));
        // Screen y counts up from the bottom and window y down from the top. With a screen height
        // of 1000, a picture 500 high at y 100 and a point at 800, the result is 100 + (1000 -
        // 800) * 0.5 = 200.
        windowY = JsonNode(static_cast<std::int32_t>(
            std::lround(area.y + (static_cast<float>(Screen::height()) - shown.y) * toWindowY)));
    };
    JsonList players;
    for (const Character& character : f.GetAllCharacters()) {
        const Input& input = f.input(character);
        JsonList held;
        // Movement is not a button in the table, so it is derived from the movement type.
        if (!MovementType_::notMoving(input.movementType())) held.push_back(JsonNode("move"));
        for (const auto& [button, name] : heldButtons)
            if (input.IsDown(button)) held.push_back(JsonNode(name));
        const float x = character.transform2D.position.x.asFloat(), y = character.transform2D.position.y.asFloat();
        JsonNode screenX, screenY;
        shownAt({x, y}, screenX, screenY);
        JsonObject fields{
            {"name", JsonNode(character.name(f))},
            {"local", JsonNode(&character == local)},
            {"bot", JsonNode(character.isBot())},
            {"present", JsonNode(!character.shouldReplacePlayerByBot(f))},
            {"enemy", local ? JsonNode(local->isEnemyWith(character)) : JsonNode()},
            {"alive", JsonNode(character.isAlive())},
            {"health", JsonNode(character.health.hp)},
            {"deaths", JsonNode(character.stats(f).deaths)},
            {"startingWeapon", JsonNode(character.hasDefaultWeapon(f))},
            {"abilityReady", JsonNode(character.canUseAbility(f))},
            {"held", JsonNode(std::move(held))},
            {"x", units(x)},
            {"y", units(y)},
            {"screenX", screenX},
            {"screenY", screenY},
        };
        // Only the living local character has aim fields. They are present but empty when the
        // crosshair or the camera is missing.
        if (&character == local && character.isAlive()) {
            JsonNode aimX, aimY;
            if (crosshair) shownAt(crosshair.get(), aimX, aimY);
            fields.set("aimX", aimX);
            fields.set("aimY", aimY);
        }
        players.push_back(JsonNode(std::move(fields)));
    }
    return JsonNode(std::move(players));
}

} // namespace game::MatchChannel
