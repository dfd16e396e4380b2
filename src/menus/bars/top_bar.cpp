/*
 * Wires the menu's top bar to the session's reactive values and turns its clicks into screen
 * events. The Init constructor does nearly all the work: session values flow into texts, icons and
 * active flags, while clicks flow out through the event stream. Its subscriptions are tied to the
 * tracker passed in, and the handlers capture what they need by value instead of pointing at Init.
 * The active screen's type decides what is visible and whether the shop and level shortcuts
 * respond. The drop-down's open state is mirrored into a shared value, which in turn controls the
 * notification dot.
 */
#include "menus/bars/top_bar.h"

#include <algorithm>
#include <cmath>

#include "core/text/utf8.h"
#include "menus/framework/screen_events.h"
#include "online/records/state/game_state.h"
#include "online/session/logged_in_session.h"
#include "platform/engine/text/rich_text.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/metagame/client_identity.h"
#include "reactive/streams/observable_ops.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

// Counts code points, not bytes, so a two-byte UTF-8 letter such as é adds 1 to the length.
float TopBar::testNickName() const { return static_cast<float>(utf8::toCodePoints(nicknameText->text()).size()); }

void TopBar::setTestNickName(float length) {
    // NaN and both infinities become 1 here, so infinity does not end up at the upper limit. The
    // clamp has to come before the cast, because converting a negative or oversized float to an
    // unsigned integer is undefined. Thus 3.9 gives 3 letters, 0.5 gives 1 and 40 gives 15.
    const float whole = std::isfinite(length) ? std::trunc(length) : 1.0f;
    const auto count = static_cast<std::size_t>(std::clamp(whole, 1.0f, 15.0f));
    nicknameText->setText(std::string(count, 'A'));
}

// The values are matched to the struct's fields by position. Nickname and discriminator have the
// same type, so swapping them would still compile.
TopBarSession TopBarSession::from(online::LoggedInSession& session) {
    return {session.gameStateRx(), session.playerNickname, session.playerDiscriminator,
            session.playerLevel,   session.playerMmr,      ClientPlatform::current().isMobile()};
}

// A type that is not listed gets no back button, so a new screen that needs one must be added
// here.
bool TopBar::Init::showsBackButton(GameScreenType type) {
    switch (type) {
        case GameScreenType::Settings:
        case GameScreenType::WeaponSkillTree:
        case GameScreenType::CharacterCustomization:
        case GameScreenType::CharacterSelection:
        case GameScreenType::LevelRewards:
        case GameScreenType::Leaderboards: return true;
        default: return false;
    }
}

// Unlisted types keep the bar visible, the opposite default to an allow list.
bool TopBar::Init::hidesBar(GameScreenType type) {
    return type == GameScreenType::Error || type == GameScreenType::Loading || type == GameScreenType::SetNickname ||
           type == GameScreenType::MatchRewards;
}

namespace {

std::shared_ptr<DropDownMenu::Init> makeDropDown(Handle<TopBar> backing, IDisposableTracker& tracker,
                                                 const RxVal<bool>& allowExiting, const EventStream& events,
                                                 const TopBarSession& session, Observable<Unit> onScreenChanged) {
    // A click on the notification dot toggles the menu just like a click on the button itself, so
    // the dot does not block the button.
    const auto toggles =
        ObservableOps::join(UIExts::uiClick(backing->clickMenu),
                            UIExts::uiClick(Handle<SceneNode>(&backing->menuButtonNotificationDot->node())));
    return std::make_shared<DropDownMenu::Init>(backing->menu, tracker, allowExiting, events, session.gameStateRx,
                                                toggles, std::move(onScreenChanged), !session.isMobile);
}

} // namespace

// The drop-down is built from allowExiting_, which works because that member is declared before
// dropDownMenu and is therefore initialized first. Keep that order in the class.
TopBar::Init::Init(Handle<TopBar> backing, IDisposableTracker& tracker, RxVal<GameScreenType> activeScreen,
                   EventStream events, const TopBarSession& session, RxRef<bool> dropDownMenuExtended,
                   const MMRRankTable& mmrRankTable, const game::GameConfigAsset& gameConfig,
                   Observable<Unit> onScreenChanged)
    : allowExiting_(activeScreen.map([](GameScreenType type) { return !GameScreenType_::isImportant(type); })),
      dropDownMenu(makeDropDown(backing, tracker, allowExiting_, events, session, onScreenChanged)) {
    // A local copy lets the click handlers capture the value itself instead of this, so they do
    // not depend on the Init object staying alive.
    const auto allowExiting = allowExiting_;

    session.playerNickname.subscribe(
        tracker, [backing](const std::string& name) { backing->nicknameText->setText(RichText::literal(name)); });
    session.playerDiscriminator.subscribe(tracker, [backing](const std::string& discriminator) {
        // An empty discriminator hides the whole box, so the bare "#" written by the next line is
        // not seen. With 1234 the text reads #1234.
        backing->discriminatorBox->setActive(!discriminator.empty());
        backing->discriminatorText->setText(format("#{0}", RichText::literal(discriminator)));
    });
    session.playerLevel.subscribe(
        tracker, [backing](Level level) { backing->levelText->setText(format("LVL {0}", level.oneBased())); });
    // All five balances are rewritten on each new game state, whichever of them changed.
    session.gameStateRx.subscribe(tracker, [backing](const std::shared_ptr<GameState>& state) {
        const auto& user = *state->user();
        backing->softText->setText(toText(user.softCurrency));
        backing->hardText->setText(toText(user.hardCurrency));
        backing->researchTokensText->setText(toText(user.researchTokens));
        backing->skinTokensText->setText(toText(user.skinTokens));
        backing->doublersNumber->setText(format("{0}", user.doublers));
    });

    // Publishes the open state to the caller's value, which the notification dot below also reads.
    dropDownMenu->state().subscribe(tracker,
                                    [dropDownMenuExtended](bool open) { dropDownMenuExtended.setValue(open); });

    using ScrollTo = ScreenEvents::GoToShop::ScrollTo;
    const auto shortcut = [](Handle<InvisibleUIClickEventsReceiver> zone, ScrollTo target) {
        return UIExts::uiClick(Handle<SceneComponent>(zone)).map([target](Unit) { return target; });
    };
    // The five zones are merged into one stream of targets, so the exit check and the event are
    // written once for all of them.
    const auto shopClicks =
        ObservableOps::joinAll(shortcut(backing->clickSoftCurrency, ScrollTo::SoftCurrency),
                               std::vector{shortcut(backing->clickHardCurrency, ScrollTo::HardCurrency),
                                           shortcut(backing->clickDoublers, ScrollTo::Doublers),
                                           shortcut(backing->clickResearchTokens, ScrollTo::ResearchTokens),
                                           shortcut(backing->clickSkinTokens, ScrollTo::SkinTokens)});
    shopClicks.subscribe(tracker, [allowExiting, events](ScrollTo target) {
        // Read at the moment of the click, so the shortcuts follow the current screen: on an
        // important one the click is dropped, not queued.
        if (!allowExiting.value()) return;
        events.push(std::make_shared<const ScreenEvents::GoToShop>(target));
    });

    // Set once, since the platform flag is a plain value and not a stream.
    backing->mobileSpacer->setActive(session.isMobile);
    activeScreen.subscribe(tracker, [backing](GameScreenType type) {
        backing->topBar->setActive(!hidesBar(type));
        backing->backButton->setActive(showsBackButton(type));
        backing->discordPanel->setActive(type == GameScreenType::Main);
    });
    // Unlike the shop shortcuts, this is not held back by allowExiting; the button's visibility is
    // what limits it.
    UIExts::uiClick(backing->backButton).subscribe(tracker, [events](Unit) {
        events.push(ScreenEvents::Back::instance);
    });

    // The dot needs both an inbox that is not empty and a closed menu. With two messages it shows,
    // disappears when the menu opens and returns on closing if the inbox still has entries.
    RxValOps::zip(session.gameStateRx.map(
                      [](const std::shared_ptr<GameState>& state) { return !state->inboxMessages().list().empty(); }),
                  RxVal<bool>(dropDownMenuExtended), [](bool hasMessages, bool open) { return hasMessages && !open; })
        .subscribe(tracker, [backing](bool show) { backing->menuButtonNotificationDot->setState(show); });

    // The rank table is copied into the handler, but the config is held by address and must
    // outlive the subscription.
    session.playerMmr.subscribe(tracker, [backing, table = mmrRankTable, config = &gameConfig](MMR mmr) {
        backing->rankIconHolder->setSprite(config->getIconForRank(table.getIndex(mmr)));
    });
    UIExts::uiClick(backing->discordClickZone).subscribe(tracker, [events](Unit) {
        events.push(toEvent(ScreenEvents::SimpleButton::Type::Discord));
    });
    // The player's own block answers with the track of the level it shows.
    if (backing->clickPlayer) {
        // The click zone may be absent, in which case the bar works without this shortcut. Where
        // present, it obeys the same exit check as the shop shortcuts.
        UIExts::uiClick(Handle<SceneComponent>(backing->clickPlayer)).subscribe(tracker, [allowExiting, events](Unit) {
            if (allowExiting.value()) events.push(toEvent(ScreenEvents::SimpleButton::Type::LevelRewards));
        });
    }
}

} // namespace menus
