#pragma once

#include "flow/scene/main_entry_point.h"
#include "game/data/assets/character_data_asset.h"
#include "game/data/assets/game_config_asset.h"
#include "game/metagame/at_least_one.h"
#include "menus/bars/top_bar.h"
#include "menus/framework/event_stream.h"
#include "menus/framework/game_screen_controller.h"
#include "menus/framework/popup.h"
#include "online/matchmaking/matchmaking_manager.h"
#include "online/session/initializer.h"
#include "online/session/logged_in_session.h"
#include "online/session/pending_action.h"
#include "reactive/log/loggers.h"
#include "reactive/streams/subject.h"
#include "toolkit/prefs/pref_val.h"

namespace flow {

class Screens;

/// The game configuration with the menu's views of its characters, in configuration order.
struct MenuConfig {
    Handle<GameConfigAsset> game;
    std::vector<Handle<CharacterDataAsset>> characters;
};

/// A volume level (0 to 1) as a mixer's gain in decibels: -100 for a level below 0.001 in magnitude.
float volumeInDecibels(float level);

/// The menu controller: exists while the player is logged in and the main scene is loaded. It owns the screen set,
/// the screen history, the event stream, matchmaking, the one open popup and the waiting-for-server counter, and
/// drives the menu's services every frame. Main thread only; made by `MainEntryPoint` after login and started at
/// once with `start`.
class MainEntryPoint::Init {
public:
    Init(Handle<MainEntryPoint> backing, LoggedInSessionPtr session, RxVal<bool> appPaused,
         online::Initializer& initializer);
    Init(const Init&) = delete;
    Init& operator=(const Init&) = delete;
    ~Init();

    /// Once, right after construction: the pending action of an earlier scene, or the normal start.
    void start();
    /// The nickname screen first when the player has none, else `normalInitNicknameSet`.
    void normalInit();
    void afterLoginAndPendingAction() { normalInit(); }
    /// The rest of the normal start, once the player has a nickname.
    void normalInitNicknameSet();
    /// Once a frame, through the main scene object's `updateEvent`.
    void update();
    /// Forgets the open popup, then closes it; true when one was open.
    bool closePopup();
    /// The controller's own back handling: closes the open popup.
    bool handleBack() { return closePopup(); }
    void Dispose();

    /// The open popup, if any; setting one closes the one before.
    const Option<std::shared_ptr<IPopup>>& maybeActivePopup() const { return maybeActivePopup_.value(); }
    void setMaybeActivePopup(Option<std::shared_ptr<IPopup>> popup);
    void setActivePopup(std::shared_ptr<IPopup> popup) { setMaybeActivePopup(some(std::move(popup))); }
    static constexpr bool showFullErrorMessages = true;

    /// Signs the session out, cleans up after a match, stores `pendingAction` and loads the main scene again. A
    /// failure of the sign-out or the clean-up is logged and the reload still happens.
    static void restartGame(Session* session, Option<PendingActionPtr> pendingAction);
    static void cleanUpAfterMatch() { game::MainEntryPoint::cleanUpAfterMatch(); }

    const Handle<MainEntryPoint> backing;
    const LoggedInSessionPtr session;

private:
    /// Declared first so that its block outlives what the stream hands it to.
    AtLeastOne eventBlock_;

public:
    EventStream screenEvents;
    AtLeastOne waitingForServer;
    std::unique_ptr<Screens> screens;
    std::unique_ptr<GameScreenController> sc;
    MenuConfig cfg;
    const RxVal<bool> appPaused;
    std::shared_ptr<MatchmakingManager> matchmakingManager;
    ScopedLog log;
    online::Initializer& initializer;

private:
    RxRef<Option<std::shared_ptr<IPopup>>> maybeActivePopup_{None};

public:
    const RxVal<bool> isPopupActive;
    Option<PrefVal<bool>> joinDiscordDisplayed;
    Option<std::shared_ptr<TopBar::Init>> maybeTopBarInit;
    RxRef<bool> dropDownMenuExtended{false};
    Subject<Unit> onScreenChanged;
    RxRef<bool> weaponSkillTreePopupActive{false};
    std::int32_t lastEventHandledAtFrame = 0;

    // ---- Screen event dispatch, request errors, tutorials, popups and pending actions: flow/events ----
    // (members of those operations are declared in this block)
    // ---- end of flow/events ----

    /// Owns every subscription of the controller; last, so that it ends them before the members they capture go.
    DisposableTracker tracker;
};

} // namespace flow
