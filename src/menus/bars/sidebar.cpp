#include "menus/bars/sidebar.h"

#include "menus/framework/screen_events.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

Handle<SidebarTab> Sidebar::Init::tabOf(const Sidebar& sidebar, GameScreenType type) {
    switch (type) {
        case GameScreenType::Main: return sidebar.battle;
        case GameScreenType::Armory: return sidebar.armory;
        case GameScreenType::Shop: return sidebar.specialOffer;
        case GameScreenType::Social: return sidebar.social;
        case GameScreenType::SpinWheel: return sidebar.chests;
        default: return {};
    }
}

float Sidebar::Init::keysBarFill(std::uint32_t keys, std::uint32_t keysToSpin) {
    if (keysToSpin == 0) return 0;
    return static_cast<float>(keys % keysToSpin) / static_cast<float>(keysToSpin);
}

std::uint32_t Sidebar::Init::spins(std::uint32_t keys, std::uint32_t keysToSpin) {
    return keysToSpin == 0 ? 0 : keys / keysToSpin;
}

std::string Sidebar::Init::spinsText(std::uint32_t spins, bool adSpin) {
    if (spins > 0) return toText(spins);
    return adSpin ? "Free" : "";
}

void Sidebar::Init::setKeysBar(std::uint32_t keys) const {
    backing_->barChests->setFill(keysBarFill(keys, keysToSpin_));
}

Sidebar::Init::Init(Handle<Sidebar> backing, IDisposableTracker& tracker, RxVal<GameScreenType> activeScreen,
                    EventStream events, const SidebarSession& session)
    : backing_(backing), keysToSpin_(session.keysToSpin) {
    for (const auto& tab : backing->allTabs()) tab->setActive(false);

    auto current = std::make_shared<Handle<SidebarTab>>();
    activeScreen.subscribe(tracker, [backing, current](GameScreenType type) {
        const auto tab = tabOf(*backing, type);
        if (*current && *current != tab) (*current)->setActive(false);
        backing->node().setActive(bool(tab));
        if (tab) tab->setActive(true);
        *current = tab;
    });

    using Type = ScreenEvents::SimpleButton::Type;
    const std::array<std::pair<Handle<SidebarTab>, Type>, 5> clicks{{{backing->battle, Type::Battle},
                                                                     {backing->specialOffer, Type::Shop},
                                                                     {backing->armory, Type::Armory},
                                                                     {backing->chests, Type::WheelOfFortune},
                                                                     {backing->social, Type::Social}}};
    for (const auto& [tab, type] : clicks) {
        UIExts::uiClick(Handle<SceneNode>(&tab->node())).subscribe(tracker, [events, type](Unit) {
            events.push(toEvent(type));
        });
    }

    session.currentSpinKeysRx.subscribe(tracker, [backing, keysToSpin = keysToSpin_](ChestKeys keys) {
        backing->barChests->setFill(keysBarFill(keys.keys, keysToSpin));
    });
    const auto keysToSpin = session.keysToSpin;
    RxValOps::zip(session.currentSpinKeysRx, session.spinWheelForAdAvailableRx,
                  [keysToSpin](ChestKeys keys, bool adSpin) { return spinsText(spins(keys.keys, keysToSpin), adSpin); })
        .subscribe(tracker, [backing](const std::string& text) {
            backing->buttonChestsNotification->setState(!text.empty());
            backing->spinsCountText->setText(text);
        });
    session.hasFreeShopOffersRx.subscribe(tracker, [backing](bool free) { backing->shopNotification->setState(free); });
}

} // namespace menus
