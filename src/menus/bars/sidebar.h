#pragma once

#include "game/screens/rewards/particle_token_controller.h"
#include "game/screens/rewards/progress_bars.h"
#include "game/sounds/gameplay_sound.h"
#include "menus/framework/event_stream.h"
#include "menus/framework/game_screen_controller.h"
#include "menus/framework/screen_type.h"
#include "menus/widgets/small_widgets.h"
#include "menus/widgets/token_pool_display.h"
#include "menus/widgets/tutorial_click_button.h"
#include "online/matchmaking/matchmaking_state.h"
#include "online/progress/ui_tutorial.h"
#include "online/session/player_values.h"
#include "platform/engine/text/text.h"
#include "progression/metagame/economy/counters.h"
#include "reactive/streams/subject.h"
#include "toolkit/async/frame_routine.h"
#include "toolkit/code_events/code_event.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/references/scene_node_state.h"
#include "toolkit/tweens/serialization/serialized_ease.h"

namespace online {
class LoggedInSession;
}

namespace menus {

/// One screen button of the side bar, with its selected and unselected looks.
class SidebarTab final : public SceneComponent {
public:
    /// Designers' looks: fired in order when the tab is selected, and when it is not.
    CodeEvents onActive, onInActive;
    /// Applied when selected, inverted when not.
    SceneNodeStates states;
    QEL_FIELDS(storedAs(onActive, "_onActive"), storedAs(onInActive, "_onInActive"), storedAs(states, "_states"))

    /// Fires `onActive` or `onInActive` (a failing event is logged and the rest still run), then sets `states`.
    void setActive(bool active) const;
    /// The target of the selection frame.
    Handle<RectTransform> rt() const { return node().getComponent<RectTransform>(); }
};

/// The strip of five screen buttons beside the menu screens, with their dots, the shop's count-down, the chest-key
/// bar, the frame that glides to the selected tab and the tutorials that point at two of them.
class Sidebar final : public SceneComponent {
public:
    class Init;

    /// The chest-key animation's parts, from the menu's shared assets.
    struct AddKeysAnimation {
        Handle<GameplaySound> addSound;
        qel::lib::Duration particlesDuration{1200}, delayBefore{300}, delayAfter{300};
        Handle<ParticleTokenController> particles;
        TokenParticle particle;
        /// The pool label counted down while keys leave it.
        Handle<TokenPoolDisplay> toGiveText;
        QEL_FIELDS(addSound, particlesDuration, delayBefore, delayAfter, particles, particle, toGiveText)
    };

    Handle<SidebarTab> specialOffer, armory, chests, social, battle;
    Handle<ProgressBar> barChests;
    Handle<RectTransform> selection;
    Handle<Text> shopTimer;
    SimpleSerializedEase selectionEase = SimpleSerializedEase::QuadOut;
    Handle<UIClickForwarder> specialOfferClick;
    /// Applied while a special offer exists, inverted while none does.
    SceneNodeStates onSpecialOffer;
    qel::lib::Duration selectionDuration{250};
    Handle<Text> spinsCountText;
    Handle<RedDotNotification> buttonChestsNotification, buttonArmoryNotification, buttonSocialNotification,
        shopNotification;
    Handle<UiTutorialClickButton> goToArmoryTutorial, goToWheelOfFortuneTutorial;
    QEL_FIELDS(storedAs(specialOffer, "_specialOffer"), storedAs(armory, "_armory"), storedAs(chests, "_chests"),
               storedAs(social, "_social"), storedAs(battle, "_battle"), storedAs(barChests, "_barChests"),
               storedAs(selection, "_selection"), storedAs(shopTimer, "_shopTimer"),
               storedAs(selectionEase, "_selectionEase"), storedAs(specialOfferClick, "_specialOfferClick"),
               storedAs(onSpecialOffer, "_onSpecialOffer"), storedAs(selectionDuration, "_selectionDuration"),
               storedAs(spinsCountText, "_spinsCountText"),
               storedAs(buttonChestsNotification, "_buttonChestsNotification"),
               storedAs(buttonArmoryNotification, "_buttonArmoryNotification"),
               storedAs(buttonSocialNotification, "_buttonSocialNotification"),
               storedAs(shopNotification, "_shopNotification"), storedAs(goToArmoryTutorial, "_goToArmoryTutorial"),
               storedAs(goToWheelOfFortuneTutorial, "_goToWheelOfFortuneTutorial"))

    /// Told each time the bar's rectangle changes size.
    Subject<Unit> onRectTransformDimensionsChanged;

    std::array<Handle<SidebarTab>, 5> allTabs() const { return {specialOffer, armory, chests, social, battle}; }

protected:
    void onRectTransformDimensionsChange() override { onRectTransformDimensionsChanged.push(Unit()); }
};

/// What the side bar reads of the logged-in session. Values left out stay at their defaults (nothing shown).
struct SidebarSession {
    RxVal<ChestKeys> currentSpinKeysRx;
    RxVal<bool> spinWheelForAdAvailableRx, hasFreeShopOffersRx;
    /// The server's keys per spin; 0 counts no spins.
    std::uint32_t keysToSpin = 0;
    RxVal<Option<SpecialOffer>> specialOfferRx;
    /// The next refresh of the shop's offers.
    RxVal<UnixTime> nextOffersRefresh;
    RxVal<bool> wheelOfFortuneTutorialShouldStart, feedbackWasAsked, researchTutorialShouldStart,
        buyStartingWeaponTutorialShouldStart, hasIncomingFriendRequests;
    /// The server asks for feedback after a match: the wheel tutorial waits for it.
    bool showFeedbackPopupAfterMatch = false;
    RxRef<Option<UiTutorial>> activeUiTutorialOpt;
    /// One flag a weapon: its armory dot.
    std::vector<RxVal<bool>> weaponDots;
    RxVal<ChestKeys> currentPoolKeysRx;
    RxVal<MaxChestKeys> maxChestKeys;

    static SidebarSession from(online::LoggedInSession& session);
};

class Sidebar::Init {
public:
    /// `activeScreen` is the shown screen's type; `spinWheelAnimationIsPlaying` holds back the armory tutorials.
    Init(Handle<Sidebar> backing, IDisposableTracker& tracker, RxVal<GameScreenType> activeScreen, EventStream events,
         const SidebarSession& session, AddKeysAnimation addKeysAnimation = {},
         RxVal<bool> spinWheelAnimationIsPlaying = RxVal<bool>::constant(false));
    ~Init();
    Init(const Init&) = delete;
    Init& operator=(const Init&) = delete;

    /// The tab of a screen, if it has one.
    static Handle<SidebarTab> tabOf(const Sidebar& sidebar, GameScreenType type);
    /// Progress toward the next spin; empty on a whole number of spins, and when keys per spin is 0.
    static float keysBarFill(std::uint32_t keys, std::uint32_t keysToSpin);
    /// Whole spins; 0 when keys per spin is 0.
    static std::uint32_t spins(std::uint32_t keys, std::uint32_t keysToSpin);
    /// The number of spins, "Free" when only an advert spin is there, else nothing.
    static std::string spinsText(std::uint32_t spins, bool adSpin);

    void setKeysBar(std::uint32_t keys) const;
    /// Flies `spinKeysGiven` keys from the pool into the spin bar, counting both labels along; stops once
    /// `inMainScreen` is false. Completes when the animation's routine has ended.
    Future<Unit> playAddKeysAnimation(std::uint32_t spinKeysGiven, std::uint32_t initialSpinKeys,
                                      std::uint32_t initialKeysInPool, std::uint32_t poolKeysLost,
                                      std::function<bool()> inMainScreen);
    /// Plays the controller's pending animation, if any, from the session's keys now; it stops once another screen
    /// shows or a match is about to start.
    void playPendingAddKeysAnimation(GameScreenController& controller, RxVal<Option<GameScreenType>> activeScreen,
                                     RxVal<Option<MatchmakingState>> matchmakingState);
    /// While keys may fly: the main screen shows and no match was found.
    static bool stillInMainScreen(const Option<GameScreenType>& activeScreen,
                                  const Option<MatchmakingState>& matchmakingState);
    /// Stops a glide under way.
    void Dispose();

    /// The selected tab, none on other screens.
    const RxVal<Handle<SidebarTab>> selectedTab;

private:
    void select(Handle<SidebarTab> previous, Handle<SidebarTab> current);

    Handle<Sidebar> backing_;
    std::uint32_t keysToSpin_;
    AddKeysAnimation addKeysAnimation_;
    RxVal<MaxChestKeys> maxChestKeys_;
    RxVal<ChestKeys> currentSpinKeys_, currentPoolKeys_;
    FrameRoutinePtr animateSelectionFrameRoutine_;
    Handle<SidebarTab> current_;
    std::shared_ptr<UiTutorialClickButton::Init> wheelTutorial_, armoryTutorial_;
    IDisposableTracker& tracker_;
};

} // namespace menus
