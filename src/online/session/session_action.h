/*
 * Defines the actions that a player's choices are turned into, as immutable-style values behind
 * one interface. A caller builds an action and holds it as a pointer to const; `applyOnState` then
 * edits the local state, while `route` and `toJsonObject` say where and what to send. Equality,
 * hash and text form come from the record macro, or by hand where a field must stay out of the
 * text. The small reference and callback wrappers exist so that pointers and functions can be
 * fields of such records, compared by identity. Technology slots are borrowed, not owned, so they
 * must outlive the actions that name them.
 */
#pragma once

#include "core/json/json_node.h"
#include "game/character/animations/skin_items.h"
#include "online/progress/screen_event.h"
#include "online/records/economy/shop.h"
#include "online/records/inbox_messages.h"
#include "online/wire/strs.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/metagame/economy/level_rewards.h"
#include "progression/metagame/economy/rewards.h"
#include "progression/metagame/economy/unlock_costs.h"
#include "progression/metagame/technologies/technologies.h"
#include "records/quests/daily_quests.h"

namespace online {

// A declaration is enough because the actions take the state only by reference; the source file
// includes the full type.
class GameState;

/// A callback that compares by identity: two are equal only when they are copies of one.
class SessionCallback {
public:
    // Holds no function, so calling it does nothing. Any two default callbacks are equal, since
    // both pointers are null.
    SessionCallback() = default;
    // Each construction allocates its own function object, so two callbacks built from the same
    // lambda are unequal, while a copy stays equal to its source.
    explicit SessionCallback(std::function<void()> action)
        : action_(std::make_shared<const std::function<void()>>(std::move(action))) {}

    void operator()() const {
        // Two kinds of empty are skipped: a default callback has no pointer, and one built from an
        // empty `std::function` has a pointer to something that would throw
        // `std::bad_function_call` when called.
        if (action_ && *action_) (*action_)();
    }

    bool operator==(const SessionCallback& other) const { return action_ == other.action_; }
    // Hashes the same pointer that `==` compares, so equal callbacks have equal hashes.
    std::int32_t GetHashCode() const { return hashOf(action_.get()); }
    std::string ToString() const { return "Action"; }

private:
    // Shared among copies, so whatever the function captured lives until the last copy of the
    // callback is gone.
    std::shared_ptr<const std::function<void()>> action_;
};

/// A change of the player's progression that the client makes on its own authority: the game server's route that
/// records it, the body sent there, and the edit of the local state. The logged-in session applies the edit at once
/// and sends the body later, in order (`LoggedInSession::queueAction`). Every route answers "OK".
class SessionAction : public ScreenEvent {
public:
    /// The request body without the session fields, which the session-bound client adds behind these keys.
    virtual JsonObject toJsonObject() const = 0;
    // The overrides return string literals, so the view stays valid after the action is destroyed.
    // An override that built its text in a local string would return a dangling view.
    virtual std::string_view route() const = 0;
    /// Changes `state` in place.
    virtual void applyOnState(GameState& state) const = 0;
    virtual std::string ToString() const = 0;

    // Only declared here: each of these derives from `SessionAction`, which has to be complete
    // first, so the definitions follow outside the class.
    class ActivateTechnology;
    class ActivateTechnologyV2;
    class ClaimDailyQuestReward;
    class ClaimLevelReward;
    class CollectFeedback;
    class PurchaseForHardCurrency;
    class RegisterFCMToken;
    class SelectCharacter;
    class SelectSkinPart;
    class SelectStartingWeapon;
    class UnlockCharacter;
    class UnlockStartingWeapon;
    class UnlockTechnology;
    class UseInboxMsgs;
};

using SessionActionPtr = std::shared_ptr<const SessionAction>;

/// A technology row of a skill tree, compared as the object in the game's data.
struct TechnologySlotsRef {
    // Borrowed and never freed here. The default null is accepted by `==`, the hash and
    // `ToString`, but `get` throws for it.
    const TechnologySlots* slots = nullptr;

    const TechnologySlots& get() const;
    // Compares addresses, so two rows with the same three technologies are unequal unless they are
    // the same object.
    bool operator==(const TechnologySlotsRef&) const = default;
    std::int32_t GetHashCode() const { return hashOf(slots); }
    std::string ToString() const;
};

/// A technology slot, compared as the object in the game's data.
struct TechnologySlotRef {
    // Follows the same rules as `TechnologySlotsRef::slots`: borrowed, possibly null, and checked
    // only by `get`.
    const TechnologySlot* slot = nullptr;

    const TechnologySlot& get() const;
    bool operator==(const TechnologySlotRef&) const = default;
    std::int32_t GetHashCode() const { return hashOf(slot); }
    std::string ToString() const;
};

// Each kind is a record: `==`, hash and text form over its fields, in order.

class SessionAction::ActivateTechnology final : public SessionAction {
public:
    // The constructor keeps the address of its argument, so passing a temporary would leave this
    // dangling.
    TechnologySlotsRef slots;
    // Picks the one slot to unlock and activate; the other two slots of `slots` are deactivated by
    // the same edit.
    TechRow row{};
    QEL_RECORD(ActivateTechnology, slots, row)

    ActivateTechnology(const TechnologySlots& slots, TechRow row) : slots{&slots}, row(row) {}
    JsonObject toJsonObject() const override;
    std::string_view route() const override { return "activate-technology"; }
    void applyOnState(GameState& state) const override;
    // The empty angle brackets select the template overload. A plain `ToString()` would call this
    // very function again and never end.
    std::string ToString() const override { return ToString<>(); }
};

// Names the chosen technology by its guid where `ActivateTechnology` uses the row's position. The
// local edits are otherwise the same.
class SessionAction::ActivateTechnologyV2 final : public SessionAction {
public:
    TechnologySlotsRef slots;
    // Expected to be the guid of one of the three slots, because the edit finds the chosen slot by
    // comparing against each of them.
    SerializableGUID guid;
    QEL_RECORD(ActivateTechnologyV2, slots, guid)

    ActivateTechnologyV2(const TechnologySlots& slots, SerializableGUID guid) : slots{&slots}, guid(guid) {}
    JsonObject toJsonObject() const override;
    // Shares its route with `ActivateTechnology`, and both bodies hold a single `id`, so the two
    // kinds arrive as the same sort of request.
    std::string_view route() const override { return "activate-technology"; }
    void applyOnState(GameState& state) const override;
    std::string ToString() const override { return ToString<>(); }
};

class SessionAction::ClaimDailyQuestReward final : public SessionAction {
public:
    qel::replays::daily_quests::DailyQuestId id{};
    /// Runs inside `applyOnState`, before anything is sent.
    SessionCallback onComplete;
    // Added to the chest keys by the local edit but absent from the body, which carries only the
    // quest's id.
    std::int32_t keysToSpin = 0;
    QEL_RECORD(ClaimDailyQuestReward, id, onComplete, keysToSpin)

    ClaimDailyQuestReward(qel::replays::daily_quests::DailyQuestId id, SessionCallback onComplete,
                          std::int32_t keysToSpin)
        : id(id), onComplete(std::move(onComplete)), keysToSpin(keysToSpin) {}
    JsonObject toJsonObject() const override;
    std::string_view route() const override { return "claim-daily-quest-reward"; }
    void applyOnState(GameState& state) const override;
    std::string ToString() const override { return ToString<>(); }
};

/// Edits nothing: the menus grant the reward.
class SessionAction::ClaimLevelReward final : public SessionAction {
public:
    // Only the reward's `id` is sent, yet equality and hash cover the whole reward.
    LevelReward reward;
    UpgradableGuid startingWeapon;
    QEL_RECORD(ClaimLevelReward, reward, startingWeapon)

    ClaimLevelReward(LevelReward reward, UpgradableGuid startingWeapon)
        : reward(std::move(reward)), startingWeapon(std::move(startingWeapon)) {}
    JsonObject toJsonObject() const override;
    std::string_view route() const override { return "claim-level-reward"; }
    void applyOnState(GameState&) const override {}
    std::string ToString() const override { return ToString<>(); }
};

// Reports to the server only; the local state has nothing to change.
class SessionAction::CollectFeedback final : public SessionAction {
public:
    using Rating = FeedbackRating;

    // A value outside the enumeration is accepted here and throws only when `toJsonObject` asks
    // for its name.
    Rating rating{};
    std::string feedback;
    QEL_RECORD(CollectFeedback, rating, feedback)

    CollectFeedback(Rating rating, std::string feedback) : rating(rating), feedback(std::move(feedback)) {}
    JsonObject toJsonObject() const override;
    std::string_view route() const override { return "collect-feedback"; }
    void applyOnState(GameState&) const override {}
    std::string ToString() const override { return ToString<>(); }
};

/// Only takes the price: the goods reach the state when the caller claims `rewards`.
class SessionAction::PurchaseForHardCurrency final : public SessionAction {
public:
    using Kind = PurchaseForHardCurrencyKind;

    // Says which currency `item.amount` is counted in. The price is separate, in
    // `item.hardCurrency`.
    Kind kind{};
    ItemForHardCurrency item;
    QEL_RECORD(PurchaseForHardCurrency, kind, item)

    PurchaseForHardCurrency(Kind kind, ItemForHardCurrency item) : kind(kind), item(std::move(item)) {}
    /// What the purchase is called on screen.
    std::string text() const;
    /// The item's amount in the currency of `kind`. Throws `ArgumentException` for a kind outside the enumeration.
    Rewards rewards() const;
    JsonObject toJsonObject() const override;
    std::string_view route() const override { return "purchase-for-hard-currency"; }
    void applyOnState(GameState& state) const override;
    std::string ToString() const override { return ToString<>(); }
};

// Writes its equality and hash by hand instead of using the record macro, so that its text form
// can leave a field out.
class SessionAction::RegisterFCMToken final : public SessionAction {
public:
    std::string token;

    explicit RegisterFCMToken(std::string token) : token(std::move(token)) {}
    JsonObject toJsonObject() const override;
    std::string_view route() const override { return "register-fcm-token"; }
    void applyOnState(GameState&) const override {}
    /// Without the token.
    std::string ToString() const override { return "RegisterFCMToken(token: #####)"; }
    bool operator==(const RegisterFCMToken& other) const { return token == other.token; }
    // Has to cover the same field as `==`; a field added to one belongs in the other too.
    std::int32_t GetHashCode() const { return hashOf(token); }
};

class SessionAction::SelectCharacter final : public SessionAction {
public:
    UpgradableGuid character;
    QEL_RECORD(SelectCharacter, character)

    explicit SelectCharacter(UpgradableGuid character) : character(std::move(character)) {}
    JsonObject toJsonObject() const override;
    std::string_view route() const override { return "select-character"; }
    void applyOnState(GameState& state) const override;
    std::string ToString() const override { return ToString<>(); }
};

class SessionAction::SelectSkinPart final : public SessionAction {
public:
    // The edit needs both the asset, to find the character's skin parts, and this whole value,
    // which it passes on to `activate`. The body carries only the asset's guid.
    CharacterDataAsset::Init character;
    SkinItemType kind{};
    QGuid id;
    QEL_RECORD(SelectSkinPart, character, kind, id)

    SelectSkinPart(CharacterDataAsset::Init character, SkinItemType kind, QGuid id)
        : character(character), kind(kind), id(id) {}
    JsonObject toJsonObject() const override;
    std::string_view route() const override { return "select-skin-part"; }
    void applyOnState(GameState& state) const override;
    std::string ToString() const override { return ToString<>(); }
};

class SessionAction::SelectStartingWeapon final : public SessionAction {
public:
    // Easy to swap, since both have the same type: in the body the first goes under `character`
    // and the second under `id`.
    UpgradableGuid character, weapon;
    QEL_RECORD(SelectStartingWeapon, character, weapon)

    SelectStartingWeapon(UpgradableGuid character, UpgradableGuid weapon)
        : character(std::move(character)), weapon(std::move(weapon)) {}
    JsonObject toJsonObject() const override;
    std::string_view route() const override { return "select-starting-weapon"; }
    void applyOnState(GameState& state) const override;
    std::string ToString() const override { return ToString<>(); }
};

class SessionAction::UnlockCharacter final : public SessionAction {
public:
    // The guid and the unlock cost are read from this asset when the edit runs, not copied when
    // the action is built.
    Handle<CharacterDataAsset> character;
    // Set as the character's starting weapon right after the unlock, in the same edit, and sent
    // along in the same body.
    UpgradableGuid startingWeapon;
    QEL_RECORD(UnlockCharacter, character, startingWeapon)

    UnlockCharacter(Handle<CharacterDataAsset> character, UpgradableGuid startingWeapon)
        : character(character), startingWeapon(std::move(startingWeapon)) {}
    JsonObject toJsonObject() const override;
    std::string_view route() const override { return "unlock-character"; }
    void applyOnState(GameState& state) const override;
    std::string ToString() const override { return ToString<>(); }
};

class SessionAction::UnlockStartingWeapon final : public SessionAction {
public:
    // As with `UnlockCharacter`, the cost comes from the asset at the time of the edit and is not
    // part of the body.
    Handle<RangedWeaponDataAsset> weapon;
    QEL_RECORD(UnlockStartingWeapon, weapon)

    explicit UnlockStartingWeapon(Handle<RangedWeaponDataAsset> weapon) : weapon(weapon) {}
    JsonObject toJsonObject() const override;
    std::string_view route() const override { return "unlock-starting-weapon"; }
    void applyOnState(GameState& state) const override;
    std::string ToString() const override { return ToString<>(); }
};

class SessionAction::UnlockTechnology final : public SessionAction {
public:
    // Only sent to the server, which gets it beside the technology's id; the local edit does not
    // read it.
    UpgradableGuid upgradable;
    TechnologySlotRef technology;
    // Copied in by the constructor, so unlike the costs of characters and weapons it is fixed when
    // the action is built. The edit subtracts `tokens` from the research tokens.
    UnlockCostResearchTokens unlockCost;
    QEL_RECORD(UnlockTechnology, upgradable, technology, unlockCost)

    UnlockTechnology(UpgradableGuid upgradable, const TechnologySlot& technology, UnlockCostResearchTokens unlockCost)
        : upgradable(std::move(upgradable)), technology{&technology}, unlockCost(unlockCost) {}
    JsonObject toJsonObject() const override;
    std::string_view route() const override { return "unlock-technology"; }
    void applyOnState(GameState& state) const override;
    std::string ToString() const override { return ToString<>(); }
};

class SessionAction::UseInboxMsgs final : public SessionAction {
public:
    /// Never empty.
    ImmutableArray<InboxMessageId> ids;
    /// Runs inside `applyOnState`, before anything is sent.
    SessionCallback onComplete;
    // Supplied by the caller and added to the chest keys locally. The body names only the message
    // ids, in their stored order.
    std::int32_t keysToSpinAdded = 0;
    QEL_RECORD(UseInboxMsgs, ids, onComplete, keysToSpinAdded)

    /// Throws `ArgumentException` for no ids.
    UseInboxMsgs(ImmutableArray<InboxMessageId> ids, SessionCallback onComplete, std::int32_t keysToSpinAdded);
    JsonObject toJsonObject() const override;
    std::string_view route() const override { return "use-inbox-msgs"; }
    void applyOnState(GameState& state) const override;
    std::string ToString() const override { return ToString<>(); }
};

} // namespace online
