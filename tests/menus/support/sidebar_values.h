#pragma once

#include <cstdint>

#include "menus/bars/sidebar.h"

namespace menus::testing {

/// What a sidebar reads of the session, each value a cell of its own that a test may change, and the session made of
/// them: no keys, no offers, no tutorials, two weapons without dots and a pool of 8 of 10 keys.
struct SidebarValues {
    SidebarSession session(std::uint32_t keysToSpin) const {
        SidebarSession s{keys, adSpin, freeOffers, keysToSpin};
        s.specialOfferRx = offer;
        s.nextOffersRefresh = refresh;
        s.wheelOfFortuneTutorialShouldStart = wheelTutorial;
        s.feedbackWasAsked = feedbackAsked;
        s.researchTutorialShouldStart = researchTutorial;
        s.buyStartingWeaponTutorialShouldStart = buyTutorial;
        s.hasIncomingFriendRequests = friendRequests;
        s.showFeedbackPopupAfterMatch = true;
        s.activeUiTutorialOpt = activeTutorial;
        s.weaponDots = {weaponDot1, weaponDot2};
        s.currentPoolKeysRx = pool;
        s.maxChestKeys = maxKeys;
        return s;
    }

    RxRef<ChestKeys> keys{ChestKeys{0}};
    RxRef<bool> adSpin{false}, freeOffers{false};
    RxRef<Option<SpecialOffer>> offer{None};
    RxRef<UnixTime> refresh{UnixTime::now() + (3 * 3600 + 120)};
    RxRef<bool> wheelTutorial{false}, feedbackAsked{false}, researchTutorial{false}, buyTutorial{false},
        friendRequests{false}, weaponDot1{false}, weaponDot2{false};
    RxRef<Option<UiTutorial>> activeTutorial{None};
    RxRef<ChestKeys> pool{ChestKeys{8}};
    RxRef<MaxChestKeys> maxKeys{MaxChestKeys{10}};
};

} // namespace menus::testing
