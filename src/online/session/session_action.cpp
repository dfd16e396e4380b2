/*
 * Turns each player action into a request body through `toJsonObject` and into a local edit
 * through `applyOnState`. The two are independent: some edits use values that the body leaves out,
 * such as the keys to spin. Edits go through `GameState` or directly to its `UserState`, where
 * `spend` takes the prices that an action charges itself. Slot references are checked on use by
 * `get`, which throws for null.
 */
#include "online/session/session_action.h"

#include "game/binding/conversions.h"
#include "online/records/state/game_state.h"

namespace online {
namespace {

using qel::replays::daily_quests::DailyQuestId;

std::string guidText(const QGuid& guid) { return guid.asString(); }

// Balances may go below 0: whoever makes the action decides whether the player can afford it.
std::int32_t clampedToInt(std::uint32_t amount) {
    // Capping first keeps a large amount from turning negative in the cast: 3000000000 becomes
    // 2147483647 rather than -1294967296, which `spend` would add to the balance.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(amount, INT32_MAX));
}

/// A balance saturates at the limits of its type.
std::int32_t spend(std::int32_t balance, std::int32_t price) {
    // The subtraction runs in 64 bits because it could overflow 32: a balance of -2147483648 less
    // 1 stays at -2147483648, while 50 less 80 gives -30.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{balance} - price, INT32_MIN, INT32_MAX));
}

// Both activation edits walk this list, so a row missing here would be neither unlocked nor
// deactivated.
constexpr std::array rows{TechRow::_0, TechRow::_1, TechRow::_2};

} // namespace

const TechnologySlots& TechnologySlotsRef::get() const {
    if (!slots) fail<NullReferenceException>("TechnologySlotsRef holds no slots");
    return *slots;
}

std::string TechnologySlotsRef::ToString() const {
    // Null gives a text here instead of the exception from `get`, so an empty reference can still
    // be logged.
    if (!slots) return "null";
    return format("[{0}, {1}, {2}]", slots->slot1.guid, slots->slot2.guid, slots->slot3.guid);
}

const TechnologySlot& TechnologySlotRef::get() const {
    if (!slot) fail<NullReferenceException>("TechnologySlotRef holds no slot");
    return *slot;
}

std::string TechnologySlotRef::ToString() const { return slot ? slot->guid.asString() : "null"; }

std::string_view SessionActions::str(SessionAction::CollectFeedback::Rating rating) {
    using enum SessionAction::CollectFeedback::Rating;
    switch (rating) {
        case Bad: return "bad";
        case Meh: return "meh";
        case Good: return "good";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    fail<ArgumentOutOfRangeException>("rating: {0}", static_cast<std::int32_t>(rating));
}

JsonObject SessionAction::ActivateTechnology::toJsonObject() const { return {{"id", guidText(slots.get()[row].guid)}}; }

void SessionAction::ActivateTechnology::applyOnState(GameState& state) const {
    for (const TechRow each : rows) {
        const TechnologySlot& slot = slots.get()[each];
        if (each == row) {
            state.unlockTechnology(slot, true);
        } else {
            // With `_1` chosen, `_0` and `_2` come here, which keeps the choice within a row
            // exclusive.
            state.deactivateIfActive(slot);
        }
    }
}

JsonObject SessionAction::ActivateTechnologyV2::toJsonObject() const { return {{"id", guid.GUID()}}; }

void SessionAction::ActivateTechnologyV2::applyOnState(GameState& state) const {
    const std::string chosen = guid.GUID();
    for (const TechRow each : rows) {
        const TechnologySlot& slot = slots.get()[each];
        // The two guids have different types, so they are compared as text. A `guid` that belongs
        // to none of the three slots sends them all to the other branch.
        if (guidText(slot.guid) == chosen) {
            state.unlockTechnology(slot, true);
        } else {
            state.deactivateIfActive(slot);
        }
    }
}

JsonObject SessionAction::ClaimDailyQuestReward::toJsonObject() const {
    return {{"id", qel::replays::daily_quests::DailyQuestId_::str(id)}};
}

void SessionAction::ClaimDailyQuestReward::applyOnState(GameState& state) const {
    UserState& user = *state.user();
    user.dailyQuests = user.dailyQuests.withQuestProgress(id, None);
    user.chestKeys = user.chestKeys.withSpinKeysAdded(keysToSpin);
    // Runs last, so the callback finds the quest progress already cleared and the keys already
    // added.
    onComplete();
}

JsonObject SessionAction::ClaimLevelReward::toJsonObject() const {
    return {{"rewardId", reward.id}, {"startingWeapon", startingWeapon.asString()}};
}

JsonObject SessionAction::CollectFeedback::toJsonObject() const {
    return {{"rating", SessionActions::str(rating)}, {"feedback", feedback}};
}

std::string SessionAction::PurchaseForHardCurrency::text() const { return item.text(kind); }

// An amount of 3 with `Doubler` sets `doublers` to 3 and leaves the other fields at their
// defaults.
Rewards SessionAction::PurchaseForHardCurrency::rewards() const {
    switch (kind) {
        case Kind::SoftCurrency: return {.softCurrency = item.amount};
        case Kind::Doubler: return {.doublers = item.amount};
        case Kind::ResearchTokens: return {.researchTokens = item.amount};
        case Kind::SkinTokens: return {.skinTokens = item.amount};
    }
    fail<ArgumentException>("Unknown kind {0}", static_cast<std::int32_t>(kind));
}

JsonObject SessionAction::PurchaseForHardCurrency::toJsonObject() const {
    return {{"kind", PurchaseForHardCurrencyKind_::str(kind)}, {"item", item.toJsonObj()}};
}

void SessionAction::PurchaseForHardCurrency::applyOnState(GameState& state) const {
    UserState& user = *state.user();
    // There is no check of the balance: a price of 130 taken from 100 leaves -30.
    user.hardCurrency = spend(user.hardCurrency, clampedToInt(item.hardCurrency));
}

JsonObject SessionAction::RegisterFCMToken::toJsonObject() const { return {{"token", token}}; }

JsonObject SessionAction::SelectCharacter::toJsonObject() const { return {{"id", character.asString()}}; }

void SessionAction::SelectCharacter::applyOnState(GameState& state) const { state.user()->characterGuid = character; }

JsonObject SessionAction::SelectSkinPart::toJsonObject() const {
    return {{"character", character.asset->link().guid}, {"kind", SkinItemType_::str(kind)}, {"id", id.asString()}};
}

void SessionAction::SelectSkinPart::applyOnState(GameState& state) const {
    state.getSkinParts(*character.asset)->activate(id, kind, character);
}

JsonObject SessionAction::SelectStartingWeapon::toJsonObject() const {
    return {{"character", character.asString()}, {"id", weapon.asString()}};
}

void SessionAction::SelectStartingWeapon::applyOnState(GameState& state) const {
    state.setStartingWeapon(character, weapon);
}

JsonObject SessionAction::UnlockCharacter::toJsonObject() const {
    return {{"id", character->link().guid}, {"startingWeapon", startingWeapon.asString()}};
}

void SessionAction::UnlockCharacter::applyOnState(GameState& state) const {
    // The cost is handed over together with the guid, so this method deducts nothing itself.
    state.unlockUpgradableSoft(character->guid, character->unlockCost);
    state.setStartingWeapon(character->guid, startingWeapon);
}

JsonObject SessionAction::UnlockStartingWeapon::toJsonObject() const { return {{"id", weapon->link().guid}}; }

void SessionAction::UnlockStartingWeapon::applyOnState(GameState& state) const {
    state.unlockUpgradableSoft(UpgradableGuid(weapon->link()), weapon->unlockCost);
}

JsonObject SessionAction::UnlockTechnology::toJsonObject() const {
    return {{"upgradable", upgradable.guid().asString()}, {"id", guidText(technology.get().guid)}};
}

void SessionAction::UnlockTechnology::applyOnState(GameState& state) const {
    // `get` throws for a null slot before anything has changed, so no tokens are taken then. The
    // activation edits pass `true` here.
    state.unlockTechnology(technology.get(), false);
    UserState& user = *state.user();
    user.researchTokens = spend(user.researchTokens, clampedToInt(unlockCost.tokens));
}

SessionAction::UseInboxMsgs::UseInboxMsgs(ImmutableArray<InboxMessageId> ids, SessionCallback onComplete,
                                          std::int32_t keysToSpinAdded)
    : ids(std::move(ids)), onComplete(std::move(onComplete)), keysToSpinAdded(keysToSpinAdded) {
    // `this->` matters: the parameter of the same name has been moved from by now, so testing it
    // would say nothing about the stored ids.
    if (this->ids.empty()) fail<ArgumentException>("UseInboxMsgs needs at least one message id");
}

JsonObject SessionAction::UseInboxMsgs::toJsonObject() const {
    JsonList texts;
    for (const InboxMessageId& id : ids) texts.emplace_back(Conversions::toShortUUIDString(id.id));
    return {{"ids", std::move(texts)}};
}

void SessionAction::UseInboxMsgs::applyOnState(GameState& state) const {
    UserState& user = *state.user();
    // The ids play no part in the local edit; they only go to the server. The keys are added
    // before the callback runs, so it sees the new count.
    user.chestKeys = user.chestKeys.withSpinKeysAdded(keysToSpinAdded);
    onComplete();
}

} // namespace online
