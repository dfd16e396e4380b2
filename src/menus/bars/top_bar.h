#pragma once

#include "menus/framework/event_stream.h"
#include "menus/framework/screen_type.h"
#include "menus/widgets/drop_down_menu.h"
#include "menus/widgets/small_widgets.h"
#include "online/records/config/server_game_config.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "toolkit/components/pointer_forwarders.h"

namespace game {
class GameConfigAsset;
}
namespace online {
class LoggedInSession;
}

namespace menus {

/// The strip along the top of the menu: the player's name, level and rank, the five balances (each a shortcut to
/// its shop section), the menu button with its drop-down, a back button and the chat server invitation.
class TopBar final : public SceneComponent {
public:
    class Init;

    Handle<InvisibleUIClickEventsReceiver> clickSoftCurrency, clickHardCurrency, clickResearchTokens, clickSkinTokens,
        clickDoublers, clickMenu;
    Handle<Text> doublersNumber, levelText, nicknameText, softText, hardText, researchTokensText, skinTokensText,
        discriminatorText;
    Handle<SceneNode> backButton, mobileSpacer, topBar, discriminatorBox;
    Handle<RedDotNotification> menuButtonNotificationDot;
    Handle<DropDownMenu> menu;
    Handle<Image> rankIconHolder;
    Handle<SceneNode> discordPanel, discordClickZone;
    /// Over the player's rank, name and level: opens the rewards of the player's levels.
    Handle<InvisibleUIClickEventsReceiver> clickPlayer;
    QEL_FIELDS(storedAs(clickSoftCurrency, "_clickSoftCurrency"), storedAs(clickHardCurrency, "_clickHardCurrency"),
               storedAs(clickResearchTokens, "_clickResearchTokens"), storedAs(clickSkinTokens, "_clickSkinTokens"),
               storedAs(clickDoublers, "_clickDoublers"), storedAs(clickMenu, "_clickMenu"),
               storedAs(doublersNumber, "_doublersNumber"), storedAs(levelText, "_levelText"),
               storedAs(nicknameText, "_nicknameText"), storedAs(softText, "_softText"),
               storedAs(hardText, "_hardText"), storedAs(researchTokensText, "_researchTokensText"),
               storedAs(skinTokensText, "_skinTokensText"), storedAs(discriminatorText, "_discriminatorText"),
               storedAs(backButton, "_backButton"), storedAs(mobileSpacer, "_mobileSpacer"),
               storedAs(topBar, "_topBar"), storedAs(discriminatorBox, "_discriminatorBox"),
               storedAs(menuButtonNotificationDot, "_menuButtonNotificationDot"), storedAs(menu, "_menu"),
               storedAs(rankIconHolder, "_rankIconHolder"), storedAs(discordPanel, "_discordPanel"),
               storedAs(discordClickZone, "_discordClickZone"), clickPlayer)

    /// Designers' check of long names: the nickname's length, or n letters A (n cut to 1..15).
    float testNickName() const;
    void setTestNickName(float length);
};

/// What the top bar reads of the logged-in session.
struct TopBarSession {
    GameStateRx gameStateRx;
    RxVal<std::string> playerNickname, playerDiscriminator;
    RxVal<Level> playerLevel;
    RxVal<MMR> playerMmr;
    /// Phone builds show the spacer.
    bool isMobile = false;

    static TopBarSession from(online::LoggedInSession& session);
};

/// Binds the bar for as long as the tracker lives; keeps no state of its own.
class TopBar::Init {
public:
    /// `activeScreen` is the active screen's type; `dropDownMenuExtended` follows the drop-down's open state.
    Init(Handle<TopBar> backing, IDisposableTracker& tracker, RxVal<GameScreenType> activeScreen, EventStream events,
         const TopBarSession& session, RxRef<bool> dropDownMenuExtended, const MMRRankTable& mmrRankTable,
         const game::GameConfigAsset& gameConfig, Observable<Unit> onScreenChanged);

    /// The screens that offer a back button.
    static bool showsBackButton(GameScreenType type);
    /// The screens under which the bar is hidden.
    static bool hidesBar(GameScreenType type);

private:
    RxVal<bool> allowExiting_;

public:
    const std::shared_ptr<DropDownMenu::Init> dropDownMenu;
};

} // namespace menus
