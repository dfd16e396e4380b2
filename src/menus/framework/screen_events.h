/*
 * Defines the events that menu screens push and the menu controller handles. A screen builds a
 * case, often with `makeEvent` or `toEvent`, and pushes it into its event stream as a shared
 * pointer to a constant object. The base of a case decides what counts as the same event:
 * `RecordEvent` compares type and fields, `IdentityEvent` compares addresses, and
 * `MultiScreenEvent` compares its array. A new case picks one of these bases and, for the first,
 * lists its fields in `QEL_RECORD`; a field left out there takes no part in equality, hash or
 * text.
 */
#pragma once

#include <memory>
#include <vector>

#include "core/values/option.h"
#include "menus/framework/event_stream.h"
#include "online/records/economy/economy_requests.h"
#include "online/records/economy/game_progress.h"
#include "online/records/inbox_messages.h"
#include "online/records/promo_codes.h"
#include "online/records/state/chest_keys.h"
#include "online/records/state/upgradable_state.h"
#include "online/session/session_action.h"
#include "progression/data/assets/game_config_sections.h"
#include "progression/data/map_guid.h"
#include "progression/metagame/economy/counters.h"
#include "progression/metagame/economy/depends_on_vip.h"
#include "progression/metagame/economy/level_rewards.h"
#include "progression/metagame/economy/shop_offers.h"
#include "progression/metagame/economy/unlock_costs.h"
#include "progression/metagame/ids.h"
#include "progression/metagame/upgradable_type.h"
#include "records/quests/daily_quests.h"
#include "sim/values/game_mode.h"
#include "sim/values/qguid.h"

namespace menus {

/// A menu event: the cases below. Each has a text form for log lines and an equality of its own.
class MenuScreenEvent : public ScreenEvent {
public:
    virtual std::string ToString() const = 0;
    // Gets the general event type, so an implementation has to answer false for an event of
    // another kind instead of assuming its own.
    virtual bool equalsEvent(const ScreenEvent& other) const = 0;
    // Has to agree with `equalsEvent`: two events that are equal must give the same hash, so a
    // change to one of the two functions needs the matching change in the other.
    virtual std::int32_t hashEvent() const = 0;
};

namespace detail {
/// Value equality, hash and text from the case's record fields.
template <class Self>
class RecordEvent : public MenuScreenEvent {
public:
    // The explicit template argument selects the record function of the case. This virtual is no
    // template, so the call cannot come back to it and recurse without end.
    std::string ToString() const override { return self().template ToString<Self>(); }
    bool equalsEvent(const ScreenEvent& other) const override {
        // The cast yields null for another case, so equal fields are not enough:
        // `SetNicknameClicked` and `ChangeNickname` with the same name are two different events.
        const auto* that = dynamic_cast<const Self*>(&other);
        return that != nullptr && self().template Equals<Self>(*that);
    }
    std::int32_t hashEvent() const override { return self().template GetHashCode<Self>(); }

private:
    // Valid only while a case names itself as the argument, as in `struct X : RecordEvent<X>`.
    // With another type there, the cast would treat the object as something it is not, and the
    // compiler would not always notice.
    const Self& self() const { return static_cast<const Self&>(*this); }
};

/// Identity equality and the type's name as text: the shared instances and `SimpleButton`.
class IdentityEvent : public MenuScreenEvent {
public:
    // Keeps a view and not a copy, so the characters must outlive the event. The cases below pass
    // string literals, which last for the whole run.
    explicit IdentityEvent(std::string_view name) : name_(name) {}
    std::string ToString() const override { return std::string(name_); }
    // A copy, or a second object of the same case, is not equal to the first. That is why the
    // cases without data offer one shared `instance` to push.
    bool equalsEvent(const ScreenEvent& other) const override { return this == &other; }
    // Hashes the address, the same thing that equality compares.
    std::int32_t hashEvent() const override { return hashOf(static_cast<const void*>(this)); }

private:
    std::string_view name_;
};
} // namespace detail

/// Equality of two events: menu events by their own rule, everything else by identity.
bool screenEventsEqual(const ScreenEvent& a, const ScreenEvent& b);

/// A callback compared by identity, with arguments.
template <class... Args>
class EventCallback {
public:
    // Holds no function: calling it does nothing, and two callbacks made this way are equal, since
    // both pointers are null.
    EventCallback() = default;
    // Each construction from a function allocates a holder of its own, and that holder is the
    // identity. Two callbacks built from the same lambda therefore differ, while copies of one
    // callback share the holder and stay equal.
    explicit EventCallback(std::function<void(Args...)> action)
        : action_(std::make_shared<const std::function<void(Args...)>>(std::move(action))) {}

    void operator()(Args... args) const {
        // Two checks for two kinds of emptiness: no holder after default construction, and a
        // holder around an empty `std::function`, whose call would throw.
        if (action_ && *action_) (*action_)(std::forward<Args>(args)...);
    }
    bool operator==(const EventCallback& other) const { return action_ == other.action_; }
    std::int32_t GetHashCode() const { return hashOf(static_cast<const void*>(action_.get())); }
    // A function has no readable value, so the text of an event shows this fixed word for a
    // callback of any kind.
    std::string ToString() const { return "Action"; }

private:
    std::shared_ptr<const std::function<void(Args...)>> action_;
};

using EventAction = SessionCallback;

/// Every user action that a menu screen reports; the menu controller handles each case.
namespace ScreenEvents {

/// Acts as the back button.
struct Back final : detail::IdentityEvent {
    // Push this object instead of building a new `Back`, which would compare as a different event.
    static const std::shared_ptr<const Back> instance;
    Back() : IdentityEvent("ScreenEvent+Back") {}
};

// Carries the name as the screen gave it; nothing here trims or checks it.
struct SetNicknameClicked final : detail::RecordEvent<SetNicknameClicked> {
    std::string nickname;
    explicit SetNicknameClicked(std::string nickname) : nickname(std::move(nickname)) {}
    QEL_RECORD(SetNicknameClicked, nickname)
};

// The lock state is part of the event's value, so clicks on one weapon before and after its
// unlocking are two unequal events.
struct ArmoryItemClicked final : detail::RecordEvent<ArmoryItemClicked> {
    Handle<RangedWeaponDataAsset> weaponAsset;
    LockedState lockedState;
    ArmoryItemClicked(Handle<RangedWeaponDataAsset> weaponAsset, LockedState lockedState)
        : weaponAsset(weaponAsset), lockedState(std::move(lockedState)) {}
    QEL_RECORD(ArmoryItemClicked, weaponAsset, lockedState)
};

struct CharacterClicked final : detail::RecordEvent<CharacterClicked> {
    /// The character with its animation configuration.
    CharacterDataAsset::Init character;
    explicit CharacterClicked(CharacterDataAsset::Init character) : character(character) {}
    QEL_RECORD(CharacterClicked, character)
};

// Names the character concerned, unlike the `SimpleButton` type of the same name, which carries no
// character.
struct CharacterUpgrades final : detail::RecordEvent<CharacterUpgrades> {
    Handle<CharacterDataAsset> characterAsset;
    explicit CharacterUpgrades(Handle<CharacterDataAsset> characterAsset) : characterAsset(characterAsset) {}
    QEL_RECORD(CharacterUpgrades, characterAsset)
};

struct CharacterSelect final : detail::RecordEvent<CharacterSelect> {
    Handle<CharacterDataAsset> characterAsset;
    explicit CharacterSelect(Handle<CharacterDataAsset> characterAsset) : characterAsset(characterAsset) {}
    QEL_RECORD(CharacterSelect, characterAsset)
};

struct StatsClick final : detail::RecordEvent<StatsClick> {
    // Holds a character or a weapon, not both, so a handler has to cover the two sides.
    Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>> data;
    // Counts in the comparison: the same asset with true and with false makes two unequal events.
    bool scrollToTop;
    StatsClick(Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>> data, bool scrollToTop)
        : data(std::move(data)), scrollToTop(scrollToTop) {}
    QEL_RECORD(StatsClick, data, scrollToTop)
};

// Names the chest by its index alone. Two clicks on index 2 are equal, whatever the chest in that
// place holds at the time.
struct ChestUnlockClicked final : detail::RecordEvent<ChestUnlockClicked> {
    ChestIdx chestIdx;
    explicit ChestUnlockClicked(ChestIdx chestIdx) : chestIdx(chestIdx) {}
    QEL_RECORD(ChestUnlockClicked, chestIdx)
};

// Carries the quest's id and nothing of the reward, so the handler has to look the quest up.
struct ClaimDailyQuestReward final : detail::RecordEvent<ClaimDailyQuestReward> {
    qel::replays::daily_quests::DailyQuestId id;
    explicit ClaimDailyQuestReward(qel::replays::daily_quests::DailyQuestId id) : id(id) {}
    QEL_RECORD(ClaimDailyQuestReward, id)
};

// Wraps a ready-made session action, so that a button can ask for one without an event case of its
// own.
struct SessionActionScreenEvent final : detail::RecordEvent<SessionActionScreenEvent> {
    SessionActionPtr sessionAction;
    explicit SessionActionScreenEvent(SessionActionPtr sessionAction) : sessionAction(std::move(sessionAction)) {}
    QEL_RECORD(SessionActionScreenEvent, sessionAction)
};

struct ShopOfferClick final : detail::RecordEvent<ShopOfferClick> {
    ConcreteShopOffer offer;
    // Goes along with the offer so that two offers with equal contents in different places still
    // make different events.
    std::uint32_t offerIdx;
    ShopOfferClick(ConcreteShopOffer offer, std::uint32_t offerIdx) : offer(std::move(offer)), offerIdx(offerIdx) {}
    QEL_RECORD(ShopOfferClick, offer, offerIdx)
};

/// Accepted and ignored.
struct PartyMemberClick final : detail::RecordEvent<PartyMemberClick> {
    UserId userId;
    explicit PartyMemberClick(UserId userId) : userId(std::move(userId)) {}
    QEL_RECORD(PartyMemberClick, userId)
};

struct PurchaseForHardCurrencyClick final : detail::RecordEvent<PurchaseForHardCurrencyClick> {
    // Typed as the concrete purchase and not as the general action pointer, so a handler can read
    // the purchase's own members without a cast.
    std::shared_ptr<const SessionAction::PurchaseForHardCurrency> action;
    Handle<Sprite> icon;
    PurchaseForHardCurrencyClick(std::shared_ptr<const SessionAction::PurchaseForHardCurrency> action,
                                 Handle<Sprite> icon)
        : action(std::move(action)), icon(icon) {}
    QEL_RECORD(PurchaseForHardCurrencyClick, action, icon)
};

/// Buying `request`'s amount of one chest for hard currency; the probabilities are the popup's info text.
struct PurchaseLootBoxForHardCurrencyClick final : detail::RecordEvent<PurchaseLootBoxForHardCurrencyClick> {
    PurchaseLootBoxForHardCurrency::Request request;
    std::uint32_t hardCurrencyNeeded;
    std::string humanReadableProbabilities;
    game::GameConfigSections::Chest chest;
    PurchaseLootBoxForHardCurrencyClick(PurchaseLootBoxForHardCurrency::Request request,
                                        std::uint32_t hardCurrencyNeeded, std::string humanReadableProbabilities,
                                        game::GameConfigSections::Chest chest)
        : request(std::move(request)),
          hardCurrencyNeeded(hardCurrencyNeeded),
          humanReadableProbabilities(std::move(humanReadableProbabilities)),
          chest(std::move(chest)) {}
    QEL_RECORD(PurchaseLootBoxForHardCurrencyClick, request, hardCurrencyNeeded, humanReadableProbabilities, chest)
};

// Brings its follow-up steps as callbacks, so the handler can finish a purchase without knowing
// which popup asked for it or what was being sold.
struct UnlockPopupBuyClicked final : detail::RecordEvent<UnlockPopupBuyClicked> {
    IUnlockCostBase cost;
    EventAction onSuccess;
    // May be `None`, so a handler has to check it before use; the other two callbacks are plain
    // members and need no such check.
    Option<EventAction> maybeShowEquip;
    EventAction openPopupAction;
    bool autoClose;
    UnlockPopupBuyClicked(IUnlockCostBase cost, EventAction onSuccess, Option<EventAction> maybeShowEquip,
                          EventAction openPopupAction, bool autoClose)
        : cost(std::move(cost)),
          onSuccess(std::move(onSuccess)),
          maybeShowEquip(std::move(maybeShowEquip)),
          openPopupAction(std::move(openPopupAction)),
          autoClose(autoClose) {}
    QEL_RECORD(UnlockPopupBuyClicked, cost, onSuccess, maybeShowEquip, openPopupAction, autoClose)
};

// Carries just an action, as `RunAction` does, but is a type of its own, so a handler can tell the
// two apart.
struct UnlockPopupEquipClicked final : detail::RecordEvent<UnlockPopupEquipClicked> {
    EventAction equipAction;
    explicit UnlockPopupEquipClicked(EventAction equipAction) : equipAction(std::move(equipAction)) {}
    QEL_RECORD(UnlockPopupEquipClicked, equipAction)
};

/// Closes the active popup.
struct MessagePopupClicked final : detail::IdentityEvent {
    // The message dialog's buttons, its close button and its overlay push this same object. It
    // does not say which of them was clicked: the dialog itself runs a button's action once the
    // push was accepted.
    static const std::shared_ptr<const MessagePopupClicked> instance;
    MessagePopupClicked() : IdentityEvent("ScreenEvent+MessagePopupClicked") {}
};

struct UnlockRandomTechnology final : detail::RecordEvent<UnlockRandomTechnology> {
    UpgradableGuid upgradable;
    UnlockCostResearchTokens unlockCost;
    EventAction onCancel;
    // Takes a `QGuid` that is supplied when the callback is called and is not part of the event,
    // hence `EventCallback` and not the `EventAction` of `onCancel`, which takes no argument.
    EventCallback<QGuid> onSuccess;
    UnlockRandomTechnology(UpgradableGuid upgradable, UnlockCostResearchTokens unlockCost, EventAction onCancel,
                           EventCallback<QGuid> onSuccess)
        : upgradable(std::move(upgradable)),
          unlockCost(std::move(unlockCost)),
          onCancel(std::move(onCancel)),
          onSuccess(std::move(onSuccess)) {}
    QEL_RECORD(UnlockRandomTechnology, upgradable, unlockCost, onCancel, onSuccess)
};

struct GoToShop final : detail::RecordEvent<GoToShop> {
    enum class ScrollTo : std::uint8_t {
        SoftCurrency,
        HardCurrency,
        Doublers,
        ResearchTokens,
        SkinTokens,
        SpecialOffer
    };
    ScrollTo scrollTo;
    explicit GoToShop(ScrollTo scrollTo) : scrollTo(scrollTo) {}
    QEL_RECORD(GoToShop, scrollTo)
};
// Lists the values a second time, by hand. A value added to the enum has to be added here too, or
// it is missing from the names.
QEL_ENUM_NAMES(GoToShop::ScrollTo, SoftCurrency, HardCurrency, Doublers, ResearchTokens, SkinTokens, SpecialOffer)

struct EquipFromSkillTree final : detail::RecordEvent<EquipFromSkillTree> {
    Handle<RangedWeaponDataAsset> weapon;
    explicit EquipFromSkillTree(Handle<RangedWeaponDataAsset> weapon) : weapon(weapon) {}
    QEL_RECORD(EquipFromSkillTree, weapon)
};

// Holds the whole reward, where `ClaimDailyQuestReward` holds only an id.
struct CollectLevelReward final : detail::RecordEvent<CollectLevelReward> {
    LevelReward levelReward;
    explicit CollectLevelReward(LevelReward levelReward) : levelReward(std::move(levelReward)) {}
    QEL_RECORD(CollectLevelReward, levelReward)
};

// Names the kind of message and carries no words, so the text has to come from whoever handles it.
// `ShowInfoPopup` is the counterpart that brings its own text.
struct InformationMessage final : detail::RecordEvent<InformationMessage> {
    enum class Type : std::uint8_t {
        APInfo,
        CanSpendAP,
        CantDeselectAllModes,
        CantChangePartyModesUnlessLeader,
        CantOpenDeathmatchSinglePlayer,
        PoolTokens,
        CantSelectCampaignMultiPlayer,
    };
    Type type;
    explicit InformationMessage(Type type) : type(type) {}
    QEL_RECORD(InformationMessage, type)
};
// Has to be kept in step with the enum above, like the other lists of names.
QEL_ENUM_NAMES(InformationMessage::Type, APInfo, CanSpendAP, CantDeselectAllModes, CantChangePartyModesUnlessLeader,
               CantOpenDeathmatchSinglePlayer, PoolTokens, CantSelectCampaignMultiPlayer)

struct LoadPlayground final : detail::RecordEvent<LoadPlayground> {
    MapGuid map;
    explicit LoadPlayground(MapGuid map) : map(std::move(map)) {}
    QEL_RECORD(LoadPlayground, map)
};

// Has no data to carry, so the shared instance stands for the request and compares equal to itself
// alone.
struct LoadStartingTournamentGameModeTutorial final : detail::IdentityEvent {
    static const std::shared_ptr<const LoadStartingTournamentGameModeTutorial> instance;
    LoadStartingTournamentGameModeTutorial() : IdentityEvent("ScreenEvent+LoadStartingTournamentGameModeTutorial") {}
};

struct UnlockGameMode final : detail::RecordEvent<UnlockGameMode> {
    TeamGameMode mode;
    GameModeTutorial tutorial;
    UnlockGameMode(TeamGameMode mode, GameModeTutorial tutorial) : mode(mode), tutorial(std::move(tutorial)) {}
    QEL_RECORD(UnlockGameMode, mode, tutorial)
};

struct ClaimPromoCode final : detail::RecordEvent<ClaimPromoCode> {
    PromoCode code;
    explicit ClaimPromoCode(PromoCode code) : code(std::move(code)) {}
    QEL_RECORD(ClaimPromoCode, code)
};

struct ChangeNickname final : detail::RecordEvent<ChangeNickname> {
    std::string nickname;
    explicit ChangeNickname(std::string nickname) : nickname(std::move(nickname)) {}
    QEL_RECORD(ChangeNickname, nickname)
};

struct CollectFeedback final : detail::RecordEvent<CollectFeedback> {
    // Spelled with `SessionAction::` because the session action has the same name as this struct,
    // and the bare name would mean the event in here.
    SessionAction::CollectFeedback::Rating rating;
    std::string feedback;
    CollectFeedback(SessionAction::CollectFeedback::Rating rating, std::string feedback)
        : rating(rating), feedback(std::move(feedback)) {}
    QEL_RECORD(CollectFeedback, rating, feedback)
};

struct ShowInfoPopup final : detail::RecordEvent<ShowInfoPopup> {
    std::string text;
    // `None` when there is nothing to add to the main text.
    Option<std::string> infoText;
    EventAction onClose;
    ShowInfoPopup(std::string text, Option<std::string> infoText, EventAction onClose)
        : text(std::move(text)), infoText(std::move(infoText)), onClose(std::move(onClose)) {}
    QEL_RECORD(ShowInfoPopup, text, infoText, onClose)
};

/// Runs the action once the stream's gates let it through.
struct RunAction final : detail::RecordEvent<RunAction> {
    EventAction action;
    explicit RunAction(EventAction action) : action(std::move(action)) {}
    QEL_RECORD(RunAction, action)
};

struct SearchForUser final : detail::RecordEvent<SearchForUser> {
    std::string query;
    explicit SearchForUser(std::string query) : query(std::move(query)) {}
    QEL_RECORD(SearchForUser, query)
};

struct ClaimInboxMessages final : detail::RecordEvent<ClaimInboxMessages> {
    /// Never empty.
    std::vector<InboxMessage> messages;
    // Throws `std::invalid_argument` on an empty list, also when called through `makeEvent`. A
    // sender whose list may be empty, such as a button that claims everything, has to check it
    // before building the event.
    explicit ClaimInboxMessages(std::vector<InboxMessage> messages);
    QEL_RECORD(ClaimInboxMessages, messages)
};

/// Handled event by event, stopping at the first that is not. Compared by the identity of its array.
struct MultiScreenEvent final : MenuScreenEvent {
    // Shared and constant, so a copy of the event points to the same array and stays equal to its
    // source. The constructor accepts null entries, and the text form prints them as "null".
    std::shared_ptr<const std::vector<ScreenEventPtr>> events;
    explicit MultiScreenEvent(std::vector<ScreenEventPtr> events)
        : events(std::make_shared<const std::vector<ScreenEventPtr>>(std::move(events))) {}
    std::string ToString() const override;
    bool equalsEvent(const ScreenEvent& other) const override;
    // Follows equality: both look at the address of the array and not at the events in it.
    std::int32_t hashEvent() const override { return hashOf(static_cast<const void*>(events.get())); }
};

struct PlayReplay final : detail::RecordEvent<PlayReplay> {
    ReplayId replayId;
    explicit PlayReplay(ReplayId replayId) : replayId(std::move(replayId)) {}
    QEL_RECORD(PlayReplay, replayId)
};

struct ShowVipPopup final : detail::RecordEvent<ShowVipPopup> {
    VipLevel vipLevel;
    explicit ShowVipPopup(VipLevel vipLevel) : vipLevel(vipLevel) {}
    QEL_RECORD(ShowVipPopup, vipLevel)
};

struct ExpandStorage final : detail::RecordEvent<ExpandStorage> {
    // Fixed to one concrete kind of cost, while `UnlockPopupBuyClicked` takes the general cost
    // type and leaves the kind open.
    UnlockCostHard cost;
    std::uint32_t newAmount;
    ExpandStorage(UnlockCostHard cost, std::uint32_t newAmount) : cost(std::move(cost)), newAmount(newAmount) {}
    QEL_RECORD(ExpandStorage, cost, newAmount)
};

/// Without a stage: matchmaking; with one: that campaign stage.
struct StartGame final : detail::RecordEvent<StartGame> {
    Option<CampaignStage> campaignStage;
    // There is no default, so a sender has to write `None` to ask for matchmaking.
    explicit StartGame(Option<CampaignStage> campaignStage) : campaignStage(std::move(campaignStage)) {}
    QEL_RECORD(StartGame, campaignStage)
};

/// Most buttons: a new event each time, compared by identity.
struct SimpleButton final : detail::IdentityEvent {
    enum class Type : std::uint8_t {
        Armory,
        CustomizeCharacter,
        SwitchCharacter,
        Shop,
        Settings,
        PowerOff,
        RestartGame,
        SignOut,
        CancelMatchmaking,
        WheelOfFortune,
        ExitErrorScreen,
        Discord,
        RefreshDailyQuests,
        GoogleSignIn,
        GoogleSignOut,
        Battle,
        Social,
        SocialAddFriends,
        GameModes,
        CharacterUpgrades,
        RefreshShopOffers,
        LevelRewards,
        Leaderboards,
        Inbox,
        Replays,
        Feedback,
        SpinWheel,
        ViewAdToSpinWheel,
        ViewAdToDoubleSpinReward,
    };
    // Plays no part in equality or in the text: pressing Shop twice makes two unequal events, and
    // `ToString` gives "ScreenEvent+SimpleButton" for any type. Code that needs to know the button
    // has to read this field.
    Type type;
    explicit SimpleButton(Type type) : IdentityEvent("ScreenEvent+SimpleButton"), type(type) {}
};
// The names of the button types, to be extended together with the enum.
QEL_ENUM_NAMES(SimpleButton::Type, Armory, CustomizeCharacter, SwitchCharacter, Shop, Settings, PowerOff, RestartGame,
               SignOut, CancelMatchmaking, WheelOfFortune, ExitErrorScreen, Discord, RefreshDailyQuests, GoogleSignIn,
               GoogleSignOut, Battle, Social, SocialAddFriends, GameModes, CharacterUpgrades, RefreshShopOffers,
               LevelRewards, Leaderboards, Inbox, Replays, Feedback, SpinWheel, ViewAdToSpinWheel,
               ViewAdToDoubleSpinReward)

} // namespace ScreenEvents

/// What a button of that type pushes: a new `SimpleButton` each time.
inline ScreenEventPtr toEvent(ScreenEvents::SimpleButton::Type type) {
    // One shared object per type would make two presses of a button compare equal; a new one keeps
    // them apart.
    return std::make_shared<const ScreenEvents::SimpleButton>(type);
}

// Passes its arguments on to the constructor of the case and returns the result as the general
// event pointer that streams take. For a case with a shared `instance`, such as `Back`, it would
// make a separate and unequal object, so those are pushed through their instance.
template <class Event, class... Args>
ScreenEventPtr makeEvent(Args&&... args) {
    return std::make_shared<const Event>(std::forward<Args>(args)...);
}

} // namespace menus
