#include "menus/boards/registration.h"

#include "menus/boards/leaderboards_screen.h"
#include "menus/boards/replays_popup.h"
#include "platform/engine/content/registration.h"

namespace menus {

void registerBoardTypes() {
    kestrum::registerObjectTypes<LeaderboardsPlayerRow, LeaderboardsRow, LeaderboardsScreen, ReplaysPopupButton,
                                 ReplaysPopup>();
}

} // namespace menus
