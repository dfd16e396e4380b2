#pragma once

#include "game/metagame/economy/counters.h"
#include "game/screens/rewards/progress_bars.h"
#include "menus/framework/event_stream.h"
#include "menus/framework/screen_type.h"
#include "menus/widgets/small_widgets.h"
#include "platform/engine/text/text.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/references/scene_node_state.h"

namespace menus {

/// One screen button of the side bar, with its selected and unselected looks.
class SidebarTab final : public SceneComponent {
public:
    /// Applied when selected, inverted when not.
    SceneNodeStates onActive;
    QEL_FIELDS(storedAs(onActive, "_onActive"))

    void setActive(bool active) const { onActive.apply(active); }
};

/// The strip of five screen buttons beside the menu screens, with their dots and the chest-key bar.
class Sidebar final : public SceneComponent {
public:
    class Init;

    Handle<SidebarTab> specialOffer, armory, chests, social, battle;
    Handle<ProgressBar> barChests;
    Handle<Text> spinsCountText;
    Handle<RedDotNotification> buttonChestsNotification, shopNotification;
    QEL_FIELDS(storedAs(specialOffer, "_specialOffer"), storedAs(armory, "_armory"), storedAs(chests, "_chests"),
               storedAs(social, "_social"), storedAs(battle, "_battle"), storedAs(barChests, "_barChests"),
               storedAs(spinsCountText, "_spinsCountText"),
               storedAs(buttonChestsNotification, "_buttonChestsNotification"),
               storedAs(shopNotification, "_shopNotification"))

    std::array<Handle<SidebarTab>, 5> allTabs() const { return {specialOffer, armory, chests, social, battle}; }
};

/// What the side bar reads of the logged-in session.
struct SidebarSession {
    RxVal<ChestKeys> currentSpinKeysRx;
    RxVal<bool> spinWheelForAdAvailableRx, hasFreeShopOffersRx;
    /// The server's keys per spin; 0 counts no spins.
    std::uint32_t keysToSpin = 0;
};

class Sidebar::Init {
public:
    Init(Handle<Sidebar> backing, IDisposableTracker& tracker, RxVal<GameScreenType> activeScreen, EventStream events,
         const SidebarSession& session);

    /// The tab of a screen, if it has one.
    static Handle<SidebarTab> tabOf(const Sidebar& sidebar, GameScreenType type);
    /// Progress toward the next spin; empty on a whole number of spins, and when keys per spin is 0.
    static float keysBarFill(std::uint32_t keys, std::uint32_t keysToSpin);
    /// Whole spins; 0 when keys per spin is 0.
    static std::uint32_t spins(std::uint32_t keys, std::uint32_t keysToSpin);
    /// The number of spins, "Free" when only an advert spin is there, else nothing.
    static std::string spinsText(std::uint32_t spins, bool adSpin);

    void setKeysBar(std::uint32_t keys) const;

private:
    Handle<Sidebar> backing_;
    std::uint32_t keysToSpin_;
};

} // namespace menus
