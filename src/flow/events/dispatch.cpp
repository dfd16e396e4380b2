/*
 * Receives the menu's events, passes them through a gate and turns each into navigation, a popup
 * or a queued session action. Both entry points reject null and then hand the event to the gate,
 * whose callback is dispatch. Dispatch tries the event's type against a list in order, and what it
 * does not know goes on to the match and account handler and then to the economy handler. The
 * returned bool travels back the same way and says whether someone recognized the event. Screens
 * are opened through small helpers that log a missing screen and leave navigation alone.
 */
#include "flow/events/event_stream_handling.h"
#include "online/records/state/game_state.h"
#include "online/session/session.h"
#include "platform/engine/loop/time.h"

namespace flow {

using namespace ScreenEvents;

// The gate's callback captures this, so the object has to stay at its address for as long as the
// gate can call it. The event is passed twice: as a reference for the type tests, and as a shared
// pointer for a handler that must keep it. An empty frameCount falls back to the engine's counter;
// a given one replaces it.
EventStreamHandling::EventStreamHandling(MenuHost& host, std::function<int()> frameCount)
    : host_(host),
      gate_([this](const ScreenEventPtr& event) { return dispatch(*event, event); }, AtLeastOne(),
            host.waitingForServer().activated(),
            frameCount ? std::move(frameCount) : std::function<int()>([] { return Time::frameCount(); }), &host.log()) {
}

// Runs before the members are destroyed, so tracker_ is disposed while gate_ and the rest still
// exist.
EventStreamHandling::~EventStreamHandling() { tracker_.Dispose(); }

bool EventStreamHandling::handleEvent(const ScreenEventPtr& event) {
    // Null takes the forced path just to be logged and refused there. The gate's callback
    // dereferences the event, so null must not get into the gate.
    if (!event) return handleEventForced(event);
    return gate_.push(event);
}

// Uses the gate's forcePush in place of push; the event still ends in the same dispatch callback.
bool EventStreamHandling::handleEventForced(const ScreenEventPtr& event) {
    if (!event) {
        host_.log().error("Unhandled event: null");
        return false;
    }
    return gate_.forcePush(event);
}

void EventStreamHandling::queue(SessionActionPtr action) { session().queueAction(std::move(action)); }

// Takes an untyped pointer because only null matters. The text in what completes "The menu has no
// ... in this build", so pass a phrase without an article, such as "stats popup".
bool EventStreamHandling::available(const void* part, std::string_view what) {
    if (!part) host_.log().error(format("The menu has no {0} in this build", what));
    return part != nullptr;
}

void EventStreamHandling::pushScreen(const MenuScreenPtr& screen) {
    if (available(screen.get(), "such screen")) sc().goToNextScreen(screen);
}

void EventStreamHandling::replaceScreen(const MenuScreenPtr& screen) {
    if (available(screen.get(), "such screen")) sc().replaceCurrentScreenIfDifferent(screen);
}

void EventStreamHandling::backToScreen(const MenuScreenPtr& screen) {
    if (available(screen.get(), "such screen")) sc().backTo(screen);
}

// Both parameters are the same event. Tests run from top to bottom and the first match wins, so a
// type derived from one tested earlier would be taken by the earlier branch. True means the event
// was recognized, not that its action succeeded.
bool EventStreamHandling::dispatch(const ScreenEvent& event, const ScreenEventPtr& pinned) {
    if (const auto* action = dynamic_cast<const SessionAction*>(&event)) {
        // Queues the shared pointer itself, so the queue shares ownership of the action and it can
        // outlive this call.
        queue(std::static_pointer_cast<const SessionAction>(pinned));
        (void)action;
        return true;
    }
    if (dynamic_cast<const Back*>(&event)) {
        sc().userClickedBack();
        return true;
    }
    if (const auto* run = dynamic_cast<const RunAction*>(&event)) {
        run->action();
        return true;
    }
    if (const auto* wrapped = dynamic_cast<const SessionActionScreenEvent*>(&event)) {
        queue(wrapped->sessionAction);
        return true;
    }
    if (dynamic_cast<const PartyMemberClick*>(&event) || dynamic_cast<const ChestUnlockClicked*>(&event)) return true;
    if (const auto* upgrades = dynamic_cast<const CharacterUpgrades*>(&event)) {
        pushScreen(host_.characterSkillTree(upgrades->characterAsset));
        return true;
    }
    // Shared by the two events below: the choice is queued first, then the menu goes back to the
    // main screen.
    const auto select = [this](Handle<CharacterDataAsset> character) {
        queue(std::make_shared<SessionAction::SelectCharacter>(character->guid));
        backToScreen(host_.screen(MenuScreen::Main));
    };
    if (const auto* selected = dynamic_cast<const CharacterSelect*>(&event)) {
        select(selected->characterAsset);
        return true;
    }
    if (const auto* clicked = dynamic_cast<const CharacterClicked*>(&event)) {
        const auto character = clicked->character.asset;
        // Unlike CharacterSelect above, a click may be on a character the player does not own, and
        // that one leads to the unlock popup instead.
        if (session().gameState()->upgradableState(character->guid).unlocked) {
            select(character);
        } else {
            lockedCharacterClicked(character);
        }
        return true;
    }
    if (const auto* stats = dynamic_cast<const StatsClick*>(&event)) {
        const PreparedPopup popup = host_.statsPopup(stats->data, stats->scrollToTop);
        if (available(popup.popup.get(), "stats popup")) {
            // Made the active popup before it is shown; without a popup neither step happens.
            host_.setActivePopup(popup.popup);
            popup.show();
        }
        return true;
    }
    if (dynamic_cast<const MessagePopupClicked*>(&event)) {
        host_.closePopup();
        return true;
    }
    if (const auto* equip = dynamic_cast<const UnlockPopupEquipClicked*>(&event)) {
        // The action runs while the popup is still the active one, and the popup closes
        // afterwards.
        equip->equipAction();
        host_.closePopup();
        return true;
    }
    if (const auto* fromTree = dynamic_cast<const EquipFromSkillTree*>(&event)) {
        // Returns to the root first, so the main screen replaces the root and not a screen opened
        // above it.
        sc().backToRoot();
        replaceScreen(host_.screen(MenuScreen::Main));
        queue(std::make_shared<SessionAction::SelectStartingWeapon>(host_.selectedCharacter().asset->guid,
                                                                    fromTree->weapon->guid));
        return true;
    }
    if (const auto* search = dynamic_cast<const SearchForUser*>(&event)) {
        sc().backToRoot();
        replaceScreen(host_.socialSearching(search->query));
        return true;
    }
    if (const auto* vip = dynamic_cast<const ShowVipPopup*>(&event)) {
        showVipPopup(vip->vipLevel);
        return true;
    }
    if (const auto* info = dynamic_cast<const ShowInfoPopup*>(&event)) {
        showMessagePopup({.message = info->text, .info = info->infoText, .onClose = info->onClose});
        return true;
    }
    if (const auto* shop = dynamic_cast<const GoToShop*>(&event)) {
        goToShop(shop->scrollTo);
        return true;
    }
    if (const auto* button = dynamic_cast<const SimpleButton*>(&event)) {
        handleSimpleButton(button->type);
        return true;
    }
    if (const auto* message = dynamic_cast<const InformationMessage*>(&event)) {
        handleInformationMessage(message->type);
        return true;
    }
    if (const auto* playground = dynamic_cast<const LoadPlayground*>(&event)) {
        playTutorial(*playground);
        return true;
    }
    // The economy handler is asked only if the first one declines, and false from both is the
    // answer for an unknown event.
    return handleMatchAndAccountEvent(event) || handleEconomyEvent(event);
}

void EventStreamHandling::goToShop(GoToShop::ScrollTo scrollTo) {
    // Runs before the target is looked up, so an unmapped scrollTo is logged with the menu already
    // at its root.
    sc().backToRoot();
    using enum GoToShop::ScrollTo;
    Option<ShopSection> section;
    switch (scrollTo) {
        // Maps the event's names to the shop's: SoftCurrency opens at toGold, HardCurrency at
        // toGems. A value without a case leaves section empty.
        case SoftCurrency: section = some(ShopSection::toGold); break;
        case HardCurrency: section = some(ShopSection::toGems); break;
        case Doublers: section = some(ShopSection::toDoublers); break;
        case ResearchTokens: section = some(ShopSection::toResearchTokens); break;
        case SkinTokens: section = some(ShopSection::toSkinTokens); break;
        case SpecialOffer: section = some(ShopSection::toOffers); break;
    }
    if (section.isNone()) {
        host_.log().error(format("Unhandled {0} evt: {1}", "GoToShop", scrollTo));
        return;
    }
    replaceScreen(host_.shopScrolledTo(section.get()));
}

void EventStreamHandling::handleSimpleButton(SimpleButton::Type type) {
    using enum SimpleButton::Type;
    // Every case returns and there is no default, so a compiler can warn of a missing enumerator,
    // and a value outside the list reaches the exception at the end.
    switch (type) {
        case Armory: replaceScreen(host_.screen(MenuScreen::Armory)); return;
        case CustomizeCharacter: pushScreen(host_.characterCustomization(host_.selectedCharacter(), false)); return;
        case SwitchCharacter: pushScreen(host_.screen(MenuScreen::CharacterSelection)); return;
        case Shop: replaceScreen(host_.screen(MenuScreen::Shop)); return;
        case Settings: pushScreen(host_.screen(MenuScreen::Settings)); return;
        case PowerOff: showExitGamePopup(); return;
        case RestartGame:
        case ExitErrorScreen: host_.restartGame(None); return;
        case SignOut:
            // Forgotten before the restart, so the restart begins without the old session.
            session().globalSession().forget();
            host_.restartGame(None);
            return;
        case CancelMatchmaking: host_.cancelMatchmaking(); return;
        case WheelOfFortune: goToSpinWheelScreen(None); return;
        case Discord: showDiscordPopup(true); return;
        case RefreshDailyQuests: refreshDailyQuests(); return;
        case GoogleSignIn: googleSignIn(); return;
        case GoogleSignOut: return;
        case Battle: replaceScreen(host_.screen(MenuScreen::Main)); return;
        case Social: replaceScreen(host_.screen(MenuScreen::Social)); return;
        case SocialAddFriends:
            replaceScreen(host_.screen(MenuScreen::Social));
            host_.showSocialAddFriends();
            return;
        case GameModes:
            // During matchmaking the click is ignored without a message.
            if (!host_.matchmakingInProgress()) showGameModesPopup();
            return;
        case CharacterUpgrades: pushScreen(host_.characterSkillTree(host_.selectedCharacter().asset)); return;
        case RefreshShopOffers: refreshShopOffers(); return;
        case LevelRewards: pushScreen(host_.screen(MenuScreen::LevelRewards)); return;
        case Leaderboards:
            // Going to the root first puts the leaderboards directly above it, whatever was open
            // before.
            sc().backToRoot();
            pushScreen(host_.screen(MenuScreen::Leaderboards));
            return;
        case Inbox: showInboxPopup(); return;
        case Replays: showReplaysPopup(); return;
        case Feedback: showFeedbackPopup(true); return;
        case SpinWheel: spinWheelClicked(); return;
        case ViewAdToSpinWheel: viewAdToSpinWheel(); return;
        case ViewAdToDoubleSpinReward: viewAdToDoubleSpinReward(); return;
    }
    fail<ArgumentOutOfRangeException>(format("SimpleButton type {0}", static_cast<int>(type)));
}

void EventStreamHandling::handleInformationMessage(InformationMessage::Type type) {
    // A function, so that each popup gets a button of its own.
    const auto closes = [this] { return MessagePopup::Button{"OK", SessionCallback([this] { host_.closePopup(); })}; };
    // Used for the messages about game modes: closing one brings the modes popup back, so the
    // player can go on choosing.
    const SessionCallback reopensModes([this] { showGameModesPopup(); });
    const std::string technologyInfo = "Click on the technology buttons to see more information.";
    using enum InformationMessage::Type;
    switch (type) {
        case APInfo:
            showMessagePopup({.message = "Activation points let you upgrade your weapons and characters!",
                              .info = some(technologyInfo),
                              .confirmButton = some(closes())});
            return;
        case CanSpendAP:
            showMessagePopup({.message = "You have unused Activation Points to use on these technologies!",
                              .info = some(technologyInfo),
                              .confirmButton = some(closes())});
            return;
        case CantDeselectAllModes:
            showMessagePopup({.message = "At least one game mode must be selected", .onClose = reopensModes});
            return;
        case CantChangePartyModesUnlessLeader:
            showMessagePopup({.message = "Only a party leader can change game modes", .onClose = reopensModes});
            return;
        case CantOpenDeathmatchSinglePlayer:
            showMessagePopup({.message = "Deathmatch is only available in party", .onClose = reopensModes});
            return;
        case PoolTokens:
            showMessagePopup({.message =
                                  "Amount of battle tokens you can earn from battles.\n\nTokens are used to spin "
                                  "the Reward Wheel."});
            return;
        case CantSelectCampaignMultiPlayer: showMessagePopup({.message = "Campaign isn't available in party "}); return;
    }
    fail<ArgumentOutOfRangeException>(format("InformationMessage type {0}", static_cast<int>(type)));
}

} // namespace flow
