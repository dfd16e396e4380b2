/*
 * Checks how a change in a user's presence becomes a message to the player. Each step feeds one
 * frame's input flags through `setAbsent`, then asks the notices what they see in that frame. The
 * notices remember earlier frames, so the order of steps matters: an absence is news only for a
 * user who has been seen present. The second test sends the same changes through the match HUD and
 * reads the message back.
 */
#include "game/match/hud/presence_notices.h"

#include <gmock/gmock.h>

#include "game/match/support/bot_match_view_test.h"
#include "platform/engine/text/rich_text.h"
#include "platform/lockstep/session/command.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

/// A bot match in which two of the characters are users in slots 1 and 2, whose presence the test sets. The first
/// has chosen a name that looks like markup.
class PresenceNoticesTest : public BotMatchViewTest {
protected:
    void SetUp() override {
        start(GameMode::TeamDeathmatch);
        spawnAll();
        auto characters = f().GetAllCharacters().begin();
        for (int slot = 1; slot <= 2; ++slot) {
            // The iterator is advanced before it is read, so the first character is passed over
            // and slots 1 and 2 go to the next two.
            Character& c = *f().GetCharacter((*++characters).entityRef());
            c.type = CharacterType::user(c.type.id);
            c.type.assignPlayer(slot);
            if (slot == 1) const_cast<ServerCharacterData&>(c.serverData(f())).name = "<color=#FF0000><b>Mallory";
            names.push_back(c.serverData(f()).name);
        }
    }

    /// The frame's inputs mark exactly `absent` as not present.
    void setAbsent(std::initializer_list<int> absent) {
        // Built afresh on every call, so a slot left out of `absent` is present again.
        auto inputs = lockstep::DeterministicTickInputSet::blank(f().Number(), 8, 4);
        for (const int slot : absent) inputs.inputs[slot].flags = lockstep::InputFlags::PlayerNotPresent;
        f().beginTick(inputs, true, commands);
    }

    lockstep::CommandSerializer commands;
    std::vector<std::string> names;
    PresenceNotices notices;
};

TEST_F(PresenceNoticesTest, NamesWhoGoesAbsentAndComesBackButNotWhoHasNotJoinedYet) {
    // Slot 2 has not joined yet: its coming is no news.
    setAbsent({2});
    EXPECT_THAT(notices.see(f(), *controller), IsEmpty());
    setAbsent({});
    EXPECT_THAT(notices.see(f(), *controller), IsEmpty());

    setAbsent({1});
    EXPECT_THAT(notices.see(f(), *controller), ElementsAre(RichText::literal(names[0]) + " is absent"));
    // Asked twice about the same inputs, the notices stay silent: an absence is told once, when it
    // begins.
    EXPECT_THAT(notices.see(f(), *controller), IsEmpty());
    setAbsent({1, 2});
    EXPECT_THAT(notices.see(f(), *controller), ElementsAre(names[1] + " is absent"));
    setAbsent({});
    EXPECT_THAT(notices.see(f(), *controller),
                UnorderedElementsAre(RichText::literal(names[0]) + " is back", names[1] + " is back"));
}

TEST_F(PresenceNoticesTest, TheMatchHudShowsThemAmongItsMessages) {
    const auto window = spawnGameWindow();
    DisposableTracker matchTracker;
    const auto hud = teamDeathmatchHud(window, matchTracker);
    RxRef<bool> inGame{true}, elsewhere{false};
    hud->connect({.game = &const_cast<DetrixGame&>(match->game()),
                  .players = controller.get(),
                  .localInput = &noOp,
                  .inGame = inGame,
                  .scoreboardShown = elsewhere,
                  .victoryShown = elsewhere,
                  .statsOpened = RxRef<bool>(false)});
    // Slot 1 has to be seen present first, or its absence would be that of a user who has not
    // joined yet.
    setAbsent({});
    hud->onUpdateDtx(f());
    setAbsent({1});
    hud->onUpdateDtx(f());

    const auto shown = window->messagesTransform->node().getComponentsInChildren<StatusMessage>();
    ASSERT_EQ(shown.size(), 1u);
    // Shown as written, with no style of its own.
    RichText read;
    // Parsing undoes the escaping, so the name can be compared as typed. A tag that took effect
    // would be missing from the characters.
    read.parse(shown[0]->text->text());
    std::u32string seen;
    for (const auto& c : read.chars) {
        seen += c.code;
        EXPECT_FALSE(c.hasColor || c.bold);
    }
    EXPECT_EQ(seen, U"<color=#FF0000><b>Mallory is absent");
    hud->Dispose();
    matchTracker.Dispose();
}

} // namespace
} // namespace game
