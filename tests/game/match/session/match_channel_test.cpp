/*
 * Checks what MatchChannel tells about a running match: the list of players read from a frame, the
 * place of the local crosshair on the screen, and the "match" part of TestChannel's state. The
 * fixture runs a real local match and waits for its characters, and the tests then look at the
 * verified frame without stepping further, or edit it in place. Both channels are used through
 * static functions, so whatever a test sets is taken back in TearDown.
 */
#include "game/match/session/match_channel.h"

#include <filesystem>

#include <unistd.h>

#include "game/match/session/session_fixture.h"
#include "platform/engine/render/components/camera.h"
#include "sim/state/entities/character.h"
#include "toolkit/diagnostics/test_channel.h"

namespace game {
namespace {

/// A local match of the player and two bots, without teams.
class MatchChannelTest : public SessionTest {
protected:
    // The session is a member and so already exists here. The mode is asserted because the
    // expectations about enemies hold only without teams, and three characters are the player and
    // the two bots.
    void SetUp() override {
        ASSERT_EQ(firstMode(), GameMode::Deathmatch);
        ASSERT_TRUE(stepUntilCharacters(3));
    }
    void TearDown() override {
        // The source goes first: the one set in the last test refers to a local variable of that
        // test, which has ended by now.
        MatchChannel::watchPlayers({});
        MatchChannel::over();
        TestChannel::close();
        std::filesystem::remove(file);
        SessionTest::TearDown();
    }

    // Gives write access to the frame that the running session owns. Edits are meant to be read
    // back before the next step, as the simulation may change the same values when it goes on.
    static Frame& frame() { return const_cast<Frame&>(*verified()); }
    /// The members of a player's object, by key; null for a missing one.
    struct Fields {
        // Only a reference, so the node that was read has to outlive this object; `at` returns a
        // copy, which may be kept.
        const JsonObject& object;
        JsonNode at(std::string_view key) const {
            const JsonNode* found = object.find(key);
            return found ? *found : JsonNode();
        }
    };
    // Dereferences without a check, so the node must be an object.
    static Fields field(const JsonNode& node) { return {*node.asObject()}; }

    DetrixSession session{localMatch(None, 2), nullptr};
    // The process id keeps test processes that run at the same time from sharing a file.
    const std::string file = testing::TempDir() + format("match-channel-{0}.jsonl", getpid());
};

TEST_F(MatchChannelTest, PlayersTellWhoIsLocalWhereEachStandsItsHealthAndWhatItHolds) {
    Character* bot = nullptr;
    for (Character& c : frame().GetAllCharacters())
        if (c.isBot()) bot = &c;
    ASSERT_NE(bot, nullptr);
    // -3/4 is -0.75, which binary numbers hold exactly, so the position can be compared below
    // without a tolerance.
    bot->transform2D.position = FPVector2(FP(12), FP(-3) / FP(4));
    bot->health.hp = 41;
    bot->stats(frame()).deaths = 2;
    Input& held = bot->type.union_.botInput();
    // Cleared first, so that only the three inputs set below count as held, whatever the bot was
    // doing in this frame.
    held = Input::DEFAULT_BOT_INPUT;
    held.setMovementType(MovementType::Left);
    held.ranged = Button::fromHeld(true);
    held.ability = Button::fromHeld(true);

    const JsonNode players = MatchChannel::playersOf(frame(), me, nullptr);
    ASSERT_NE(players.asList(), nullptr);
    ASSERT_EQ(players.asList()->size(), 3u);
    std::int32_t locals = 0;
    for (const JsonNode& player : *players.asList()) {
        const Fields p = field(player);
        const bool local = p.at("local").asBool().get();
        locals += local;
        EXPECT_EQ(p.at("bot").asBool().get(), !local);
        // Without teams every other character is an enemy, and the local one is none of its own.
        EXPECT_EQ(p.at("enemy").asBool().get(), !local);
        EXPECT_TRUE(p.at("screenX").isNull()) << "no camera, no place on the screen";
    }
    EXPECT_EQ(locals, 1);
    const JsonNode* moved = nullptr;
    // The list is searched by the odd health of 41 given above, which marks the edited bot. The
    // pointer leads into `players` and is later compared by address to skip this entry.
    for (const JsonNode& player : *players.asList())
        if (field(player).at("health").asSigned() == some<std::int64_t>(41)) moved = &player;
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(field(*moved).at("x").asReal(), some(12.0));
    EXPECT_EQ(field(*moved).at("y").asReal(), some(-0.75));
    EXPECT_EQ(field(*moved).at("name").ToString(), bot->name(frame()));
    EXPECT_EQ(field(*moved).at("deaths").asUnsigned(), some<std::uint64_t>(2));
    // Lists compare in order, so this fixes the sequence as well as the contents: movement, then
    // the ranged button as "fire", then the ability.
    EXPECT_EQ(field(*moved).at("held"), JsonNode(JsonList{JsonNode("move"), JsonNode("fire"), JsonNode("ability")}));
    EXPECT_EQ(field(*moved).at("startingWeapon").asBool(), some(bot->hasDefaultWeapon(frame())));
    EXPECT_EQ(field(*moved).at("abilityReady").asBool(), some(bot->canUseAbility(frame())));
    for (const JsonNode& player : *players.asList()) {
        if (&player == moved) continue;
        EXPECT_EQ(field(player).at("held"), JsonNode(JsonList{})) << "a bot at rest, or the player with no keys down";
    }

    // Nobody is local to a user who does not play, so nobody is anybody's enemy.
    const JsonNode watched = MatchChannel::playersOf(frame(), QGuid::fromName("nobody"), nullptr);
    for (const JsonNode& player : *watched.asList()) {
        EXPECT_FALSE(field(player).at("local").asBool().get());
        EXPECT_TRUE(field(player).at("enemy").isNull());
    }
}

TEST_F(MatchChannelTest, TheLocalCharactersCrosshairShowsWhereTheCameraShowsIt) {
    const Handle<Camera> camera = spawn("{position: [0, 0, -10], Camera: {}}")->getComponent<Camera>();
    // The local character's fields.
    const auto local = [&](Option<Vector2> crosshair) {
        JsonObject found;
        const JsonNode players = MatchChannel::playersOf(frame(), me, camera.get(), crosshair);
        for (const JsonNode& player : *players.asList()) {
            if (field(player).at("local").asBool().get()) {
                // Copied, since `players` ends with this call.
                found = *player.asObject();
            } else {
                EXPECT_EQ(player.asObject()->find("aimX"), nullptr) << "only the local character aims here";
            }
        }
        return found;
    };
    const auto number = [](const JsonObject& fields, std::string_view key) {
        return Fields{fields}.at(key).asSigned().get();
    };
    const Character* mine = nullptr;
    // SetUp only counts characters, and the local one may not be alive yet. stepUntil returns
    // without another step once the condition holds, so `mine` still points into the current
    // verified frame afterwards.
    ASSERT_TRUE(stepUntil([&mine] {
        for (const Character& c : frame().GetAllCharacters())
            if (!c.isBot() && c.isAlive()) mine = &c;
        return mine != nullptr;
    }));
    const Vector2 at(mine->transform2D.position.x.asFloat(), mine->transform2D.position.y.asFloat());
    // On the character itself, the crosshair shows where the character does; a unit higher is nearer the top.
    const JsonObject onIt = local(some(at)), above = local(some(at + Vector2(0, 1)));
    EXPECT_EQ(number(onIt, "aimX"), number(onIt, "screenX"));
    EXPECT_EQ(number(onIt, "aimY"), number(onIt, "screenY"));
    EXPECT_EQ(number(above, "aimX"), number(onIt, "aimX"));
    EXPECT_LT(number(above, "aimY"), number(onIt, "aimY"));
    EXPECT_TRUE(Fields{local(None)}.at("aimX").isNull()) << "no crosshair shows";
}

TEST_F(MatchChannelTest, TheMatchPartReadsThePlayersAtEachLookUntilTheMatchIsOver) {
    TestChannel::open(file);
    // Counts the calls of the source and is also its answer, so each number expected below tells
    // how often the source has been asked.
    std::int32_t reads = 0;
    MatchChannel::watchPlayers([&reads] { return JsonNode(JsonList{JsonNode(++reads)}); });
    MatchChannel::started();
    // None means that the state has no "match" part at all, which differs from a part with an
    // empty list of players.
    const auto players = [] {
        const JsonObject state = TestChannel::stateNow();
        const JsonNode* match = state.find("match");
        return match ? some(field(*match).at("players")) : Option<JsonNode>();
    };
    EXPECT_EQ(players(), some(JsonNode(JsonList{JsonNode(1)})));
    EXPECT_EQ(players(), some(JsonNode(JsonList{JsonNode(2)}))) << "read again, not kept";
    MatchChannel::ended(some(MatchFinished::WinStatus::Won));
    // The end of the match does not stop the reading; the part goes only with over().
    EXPECT_EQ(players(), some(JsonNode(JsonList{JsonNode(3)})));
    MatchChannel::watchPlayers({});
    EXPECT_EQ(players(), some(JsonNode(JsonList{})));
    MatchChannel::over();
    EXPECT_EQ(players(), None) << "the part is gone";
}

} // namespace
} // namespace game
