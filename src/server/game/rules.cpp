/*
 * Holds the rules that read and change a player's state: starting a new player, drawing quests and
 * shop offers, spending, unlocking, technologies, levels and rewards. The functions work directly
 * on the `PlayerState` they are given and leave storing it to the caller. Time and randomness come
 * in as arguments for the draws, so these depend only on their inputs. A request that the state
 * does not allow is refused by throwing `RefusedException` with a short code. The offer draws look
 * at what the player owns and at the offers already in the row, so unlocks have to come before
 * them.
 */
#include "server/game/rules.h"

#include <algorithm>
#include <array>

#include <openssl/rand.h>

#include "core/exts/encodings.h"
#include "server/content/json_fields.h"
#include "sim/values/match_credit.h"
#include "sim/values/qguid.h"

namespace server {
namespace {

constexpr std::int64_t secondsPerHour = 60 * 60;

// Stored times are unsigned 32-bit seconds. A time out of range sticks at the nearest end, so a
// refresh far in the future stays in the future instead of wrapping into the past.
std::uint32_t asTime(std::int64_t seconds) {
    return std::uint32_t(std::clamp<std::int64_t>(seconds, 0, std::numeric_limits<std::uint32_t>::max()));
}

/// Whether the goods of an offer are something the player could still take. Every player owns the weapons that are
/// no starting weapon, as the client counts them.
bool offerIsUseful(const GameContent& content, const JsonNode& offer, const PlayerState& state) {
    const JsonFields fields(offer, "offer");
    const std::string& type = fields.text("type");
    const std::string_view key = type == "character" ? "character" : type == "weapon" ? "weapon" : "";
    // Offers of other types, which name no character or weapon, can be taken again and again and
    // so are useful at any time.
    if (key.empty()) return true;
    const std::string& guid = fields.text(key);
    if (const Upgradable* upgradable = content.findUpgradable(guid);
        upgradable && upgradable->kind == Upgradable::Kind::Weapon)
        return false;
    // An entry may exist without being unlocked, as those that `newPlayerState` adds from
    // "upgradables" can, so the flag decides and not the entry's presence.
    const UpgradableState* owned = state.findUpgradable(guid);
    return !owned || !owned->unlocked;
}

} // namespace

PlayerState newPlayerState(const GameContent& content, std::int64_t now, Random& random) {
    const JsonFields start(content.newPlayer, "player.yaml");
    PlayerState state;
    state.softCurrency = start.i32("softCurrency");
    state.hardCurrency = start.i32("hardCurrency");
    state.skinTokens = start.i32("skinTokens");
    state.researchTokens = start.i32("researchTokens");
    state.availableAdSpins = start.i32("availableAdSpins");
    state.doublers = start.i32("doublers");
    state.chestKeys = {start.u32("poolKeys"), start.u32("spinKeys"), asTime(now)};
    state.mmr = start.i32("mmr");
    state.character = start.text("character");
    state.createdOn = asTime(now);
    // Adds the entries first without unlocking them; the next loop then sets the flag for those
    // that the player starts with.
    for (const JsonNode& guid : start.list("upgradables")) state.upgradable(readText(guid, "upgradables"));
    for (const JsonNode& guid : start.list("unlocked")) unlockUpgradable(state, readText(guid, "unlocked"));
    const JsonFields weapons = start.object("selectedStartingWeapons");
    for (const JsonMember& member : weapons.members())
        state.selectedStartingWeapons[member.Key] = weapons.text(member.Key);
    drawDailyQuests(content, state, now, random);
    // Comes after the unlocks, because the draw leaves out goods that the state shows as owned.
    // Drawn earlier, the shop could offer the player its own starting character.
    drawShopOffers(content, state, now, random);
    return state;
}

void drawDailyQuests(const GameContent& content, PlayerState& state, std::int64_t now, Random& random) {
    for (std::size_t i = 0; i < state.dailyQuests.size(); ++i) {
        const auto& pool = content.quests[i];
        // The distribution includes both ends, hence the size less one. Each pool must hold at
        // least one quest, as an empty one would wrap that bound.
        const QuestTemplate& drawn = pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
        // Progress is set to a present 0, not to none: `requirePlausibleQuests` skips a quest
        // whose progress is none.
        state.dailyQuests[i] = {some(0u), drawn.needed, drawn.type};
    }
    state.dailyQuestRefresh = asTime(now + content.questRefreshHours * secondsPerHour);
}

JsonNode drawShopOffer(const GameContent& content, const PlayerState& state, Random& random) {
    std::vector<const JsonNode*> candidates;
    for (const JsonNode& offer : content.offerPool) {
        // Offers are compared by their whole JSON, so the same goods at another price count as a
        // different offer.
        if (std::ranges::find(state.shopOffers, offer) == state.shopOffers.end() &&
            offerIsUseful(content, offer, state))
            candidates.push_back(&offer);
    }
    // A null slot stands for no offer left to give; the row keeps its length.
    if (candidates.empty()) return nullptr;
    return *candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(random)];
}

bool redrawOwnedShopOffers(const GameContent& content, PlayerState& state, Random& random) {
    bool changed = false;
    for (JsonNode& slot : state.shopOffers) {
        // Empty slots are left as they are, even if the pool could fill them by now; they get
        // another chance when `drawShopOffers` draws the whole row.
        if (slot.isNull() || offerIsUseful(content, slot, state)) continue;
        // The slot still holds its old offer during the draw, which does no harm, as that offer is
        // no longer useful and could not be drawn anyway. The result may be null, and that counts
        // as a change too.
        slot = drawShopOffer(content, state, random);
        changed = true;
    }
    return changed;
}

void drawShopOffers(const GameContent& content, PlayerState& state, std::int64_t now, Random& random) {
    // Cleared first so that offers of the old row can come up again. Each new offer is then added
    // before the next draw, which keeps the row free of repeats.
    state.shopOffers.clear();
    for (std::uint32_t slot = 0; slot < content.offerSlots; ++slot)
        state.shopOffers.push_back(drawShopOffer(content, state, random));
    state.nextOffersRefresh = asTime(now + content.offerRefreshHours * secondsPerHour);
}

// `outcome` is 0 for won, 1 for draw and 2 for lost, as in `MatchClaim`; it picks the multiplier,
// and a draw goes into the total score with the same flag as a win.
std::uint32_t matchKeys(const GameContent& content, std::uint32_t teamPoints, std::size_t outcome, std::uint32_t pool) {
    constexpr std::size_t lost = 2;
    // In the precision of the match reply, which the client multiplies by.
    const auto multiplier = float(content.matchRules.teamPointsMultiplier.at(outcome));
    return detrix::credit::keysForScore(
        content.matchDefaultKeys, content.matchKeyThresholds, [](const auto& entry) { return entry.first; },
        [](const auto& entry) { return entry.second; },
        detrix::credit::totalScore(teamPoints, outcome != lost, multiplier), pool);
}

std::uint32_t poolKeysNow(const GameContent& content, const PlayerState& state, std::int64_t now) {
    const ChestRules& rules = content.chestRules;
    // Worked out for `now` from the stored keys, the player's limit and its income; the state is
    // constant here, so reading the pool does not settle it.
    return state.chestKeys.poolAt(now, rules.maxKeys(state.vipLevel, state.expandedStorageLevel),
                                  rules.incomePerSecond(state.vipLevel));
}

void spendSpinKeys(PlayerState& state, std::uint32_t keys) {
    // Checked before the subtraction, since the count is unsigned and would wrap to a huge number
    // of keys.
    if (state.chestKeys.spinKeys < keys) throw RefusedException("not-enough-keys");
    state.chestKeys.spinKeys -= keys;
}

void spend(std::int32_t& balance, std::uint32_t price, std::string_view code) {
    // A negative balance is refused before the cast, which would turn it into a very large one
    // that could pay for anything.
    if (balance < 0 || std::uint32_t(balance) < price) throw RefusedException(std::string(code));
    // The price is widened before it is negated, as the negative of an unsigned 32-bit number
    // would wrap. A balance of 250 and a price of 100 leave 150.
    balance = addSaturated(balance, -std::int64_t(price));
}

void requireUnlocked(const PlayerState& state, const std::string& guid) {
    const UpgradableState* owned = state.findUpgradable(guid);
    if (!owned || !owned->unlocked) throw RefusedException("not-owned");
}

std::uint32_t technologyPrice(const GameContent& content, std::uint32_t alreadyUnlocked) {
    const auto& steps = content.technologyCostLadder;
    // Beyond the last step the price stays at that step: with 3 steps, 1 technology already
    // unlocked gives index 1, and 5 give index 2. The ladder must not be empty.
    return steps[std::min<std::size_t>(alreadyUnlocked, steps.size() - 1)];
}

std::uint32_t unlockedTechnologies(const Upgradable& owner, const PlayerState& state) {
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < owner.technologySlots.size(); ++i) {
        // The first of every three slots is left out of the count: of six slots, only those at 1,
        // 2, 4 and 5 count.
        if (i % 3 != 0) count += state.hasTechnology(owner.technologySlots[i]);
    }
    return count;
}

JsonNode activeTechnologyValues(const GameContent& content, const Upgradable& owner, const PlayerState& state,
                                bool additive) {
    enum class Slot { Locked, Unlocked, Active };
    const auto stored = [&](const std::string& id) {
        const auto found = std::ranges::find(state.technologies, id, [](const auto& entry) { return entry.first; });
        if (found == state.technologies.end()) return Slot::Locked;
        // The stored flag tells active from merely unlocked; an id with no entry at all is locked.
        return found->second ? Slot::Active : Slot::Unlocked;
    };
    TechnologySum sum(content.technologyValues);
    for (const TechnologyRow& row : owner.technologyRows) {
        const bool otherActive = stored(row.slots[1]) == Slot::Active || stored(row.slots[2]) == Slot::Active;
        for (std::size_t i = 0; i < row.slots.size(); ++i) {
            Slot slot = stored(row.slots[i]);
            // The first slot of a row is the default and needs no stored entry: it acts while
            // neither of the others is active, and otherwise counts as unlocked. With nothing
            // stored, a row gives the effects of slot 0 alone.
            if (i == 0 && slot != Slot::Active) slot = otherActive ? Slot::Unlocked : Slot::Active;
            // Must follow the line above, so that a first slot that gave way to another can act
            // again here. In an additive row with slot 2 active, slot 0 adds its effects as well,
            // and slot 1 does if it is unlocked.
            if (additive && row.canBeAdditive && slot == Slot::Unlocked) slot = Slot::Active;
            if (slot == Slot::Active) sum.add(row.effects[i]);
        }
    }
    return sum.toJson();
}

std::uint32_t playerLevel(const GameContent& content, const PlayerState& state) {
    return content.playerLevel([&](const std::string& guid) {
        const UpgradableState* found = state.findUpgradable(guid);
        // Upgradables that the player has no entry for count as 0 experience, so the level can be
        // worked out over all that the content asks about.
        return found ? found->xp : 0u;
    });
}

std::int32_t tutorialFlag(std::string_view type) {
    // Each value is a bit of its own, so that `tutorialsPassed` can hold them all in one number.
    // The numbers are part of the stored state: changing one would give existing players other
    // tutorials.
    static constexpr std::array<std::pair<std::string_view, std::int32_t>, 7> flags = {{
        {"intro", 1},
        {"harvest", 2},
        {"bombing-run", 4},
        {"capture-the-flag", 8},
        {"payload", 16},
        {"team-deathmatch", 32},
        {"conquest", 64},
    }};
    const auto flag = std::ranges::find(flags, type, &std::pair<std::string_view, std::int32_t>::first);
    return flag == flags.end() ? 0 : flag->second;
}

bool teamModeUnlocked(const GameContent& content, const PlayerState& state, std::string_view mode) {
    // The starting mode is open without its tutorial. For the rest the bit decides: a
    // `tutorialsPassed` of 5 is 1 + 4, which opens "bombing-run" but not "harvest".
    if (JsonFields(content.gameProgress, "gameProgress").text("startingGameMode") == mode) return true;
    const std::int32_t flag = tutorialFlag(mode);
    return flag != 0 && (state.tutorialsPassed & flag) != 0;
}

Standing standingOf(const GameContent& content, const std::string& userId, const PlayerState& state) {
    return {userId, state.nickname, state.character, playerLevel(content, state), state.mmr};
}

void unlockUpgradable(PlayerState& state, const std::string& guid) { state.upgradable(guid).unlocked = true; }

void unlockCharacter(PlayerState& state, const std::string& character, const std::string& weapon) {
    unlockUpgradable(state, character);
    // Replaces any weapon chosen for this character before, so that `startingWeaponOf` finds one
    // as soon as the character is played.
    state.selectedStartingWeapons[character] = weapon;
}

void grantLevelReward(const GameContent& content, PlayerState& state, const JsonNode& reward,
                      const std::string& startingWeapon) {
    const JsonFields fields(reward, "reward");
    const std::string& type = fields.text("type");
    if (type == "Character" || type == "StarterWeapon") {
        const std::string& id = fields.text("id");
        // Goods that the player already has are paid out in soft currency at their unlock cost,
        // and the function ends there without needing `startingWeapon`.
        if (const UpgradableState* owned = state.findUpgradable(id); owned && owned->unlocked) {
            // The menus look a starter weapon up among the starting weapons alone.
            const Upgradable* upgradable = content.findUpgradable(id);
            const auto kind = type == "Character" ? Upgradable::Kind::Character : Upgradable::Kind::StartingWeapon;
            // An id that the content lacks, or whose kind does not fit the reward's type, pays 0
            // instead of a price meant for something else.
            state.claimReward({.softCurrency = upgradable && upgradable->kind == kind ? upgradable->unlockCost : 0});
            return;
        }
    }
    Rewards rewards;
    if (type == "SoftCurrency") rewards.softCurrency = fields.u32("amount");
    if (type == "ResearchTokens") rewards.researchTokens = fields.u32("amount");
    if (type == "SkinTokens") rewards.skinTokens = fields.u32("amount");
    if (type == "HardCurrency") rewards.hardCurrency = fields.u32("amount");
    if (type == "Doublers") rewards.doublers = fields.u32("amount");
    // For a character or a starter weapon, `rewards` is still empty here; the goods themselves are
    // unlocked below.
    state.claimReward(rewards);
    if (type == "Character") {
        // Both checks run before the unlock: the weapon paired with the new character must be a
        // starting weapon and already be the player's, else the reward is refused and the
        // character stays locked.
        requireUpgradable(content, startingWeapon, {Upgradable::Kind::StartingWeapon});
        requireUnlocked(state, startingWeapon);
        unlockCharacter(state, fields.text("id"), startingWeapon);
    }
    if (type == "StarterWeapon") unlockUpgradable(state, fields.text("id"));
}

std::string randomNonce() {
    std::vector<std::uint8_t> bytes(16);
    // `RAND_bytes` gives 1 only on success. Any other result throws, because the buffer would
    // otherwise go out as a predictable nonce.
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) fail<InvalidOperationException>("No random bytes");
    return Base64::encode(bytes);
}

std::string randomId() { return detrix::QGuid::random().asString(); }

const Upgradable& requireUpgradable(const GameContent& content, const std::string& guid,
                                    std::initializer_list<Upgradable::Kind> kinds) {
    const Upgradable* found = content.findUpgradable(guid);
    // An id that exists but is of the wrong kind gets the same code as one that does not exist, so
    // callers need only one check.
    if (!found || std::ranges::find(kinds, found->kind) == kinds.end()) throw RefusedException("unknown-id");
    return *found;
}

} // namespace server
