// The characters, the armory and the skill trees through real clicks in the game's window over a local server.

#include "flow/window/menu_window_fixture.h"
#include "menus/main/main_screen.h"

namespace flow::testing {
namespace {

class ArmoryWindowTest : public MenuWindowTest {};

TEST_F(ArmoryWindowTest, TheSwitchButtonOpensTheCharacterSelection) {
    run({
        click(
            "the switch-character button", [] { return controller().screens->backing->mainScreen->buttonSwitch; },
            [] { return showing(GameScreenType::Main); }),
        waitFor("the character selection", [] { return showing(GameScreenType::CharacterSelection); }),
    });
}

} // namespace
} // namespace flow::testing
