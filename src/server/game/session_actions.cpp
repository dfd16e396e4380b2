/*
 * Handles the requests with which a player spends, claims, selects and unlocks things between
 * matches. Each handler reads its arguments from the request body, checks them against the shared
 * content and the player's state, and only then changes that state through the route context.
 * Malformed arguments end in `body.fail`, while well-formed requests that the rules forbid throw
 * RefusedException. Checks and payment come before the grant, so a refused request gives nothing.
 * Handlers that can make the player own new goods finish with `okAfterUnlock`, which also replaces
 * shop offers that have become pointless. The route table at the end ties request names to
 * handlers.
 */
#include <algorithm>

#include "server/game/routes.h"
#include "sim/values/qguid.h"

namespace server {
namespace {

// The order matters: the position of an id here is the index of its quest in `dailyQuests`.
constexpr std::array<std::string_view, 3> questIds = {"e", "m", "h"};
constexpr std::array<std::string_view, 9> skinItemTypes = {"hat",  "head",     "torso", "hands",  "legs",
                                                           "feet", "backpack", "hair",  "glasses"};
// Counted in bytes, so text with multi-byte characters reaches the limit with fewer than 4000
// characters.
constexpr std::size_t maxFeedbackBytes = 4000;
constexpr std::size_t maxPushTokenBytes = 4096;

using Kind = Upgradable::Kind;

/// Refuses a text that is no id, so that nothing but ids reaches the stored state.
const std::string& requireId(const JsonFields& body, std::string_view key) {
    // The body must outlive the result, which refers to the text inside it.
    const std::string& text = body.text(key);
    detrix::QGuid parsed;
    // Parsing alone could let through several spellings of one id. Ids are compared as plain
    // strings everywhere below, so only text that prints back exactly as it was written is
    // accepted.
    if (text.size() != 36 || !detrix::QGuid::tryParseAllocating(text, parsed) || parsed.asString() != text)
        body.fail(key, "expected an id in 8-4-4-4-12 form");
    return text;
}

/// The row of three slots that holds `id`, in any tree; empty when no tree has it.
std::span<const std::string> rowOf(const GameContent& content, const std::string& id) {
    // The span points into the content's own slot list, so it copies nothing and is valid only as
    // long as the content is.
    for (const auto& [guid, owner] : content.upgradables) {
        const auto found = std::ranges::find(owner.technologySlots, id);
        if (found == owner.technologySlots.end()) continue;
        // Integer division rounds the index down to the start of its row: index 7 gives 7 / 3 * 3
        // = 6, so the row is slots 6 to 8.
        const std::size_t start = std::size_t(found - owner.technologySlots.begin()) / 3 * 3;
        // The length is cut where the list ends: with 8 slots, the row starting at 6 has 2 entries
        // rather than 3.
        return std::span(owner.technologySlots)
            .subspan(start, std::min<std::size_t>(3, owner.technologySlots.size() - start));
    }
    return {};
}

JsonNode activateTechnology(RouteContext& c) {
    const std::string& id = requireId(c.body, "id");
    const auto row = rowOf(c.content, id);
    // Only the trees' own ids are stored, so that a player's state holds no more than the content offers.
    if (row.empty()) throw RefusedException("unknown-technology");
    // A row's first technology comes with its tree; the others must have been researched.
    if (id != row.front() && !c.state.hasTechnology(id)) throw RefusedException("not-owned");
    // Walking the whole row keeps at most one of its technologies active, since choosing one
    // switches its neighbours off.
    for (const std::string& slot : row) {
        if (slot == id)
            c.state.setTechnology(slot, true);
        else
            c.state.deactivateTechnology(slot);
    }
    return ok();
}

JsonNode claimDailyQuestReward(RouteContext& c) {
    const std::string& id = c.body.text("id");
    const auto found = std::ranges::find(questIds, id);
    if (found == questIds.end()) c.body.fail("id", "expected e, m or h");
    // `fail` must not return here, as an unknown id would otherwise index past the last quest. For
    // example, "h" is at position 2 and picks `dailyQuests[2]`.
    DailyQuest& quest = c.state.dailyQuests[std::size_t(found - questIds.begin())];
    // A quest without progress is refused as well, and testing that first is what makes
    // `unsafeGet` permissible.
    if (!quest.progress || quest.progress.unsafeGet() < quest.needed) throw RefusedException("quest-not-completed");
    // Clearing the progress marks the reward as taken: a repeated claim then fails the check
    // above.
    quest.progress = None;
    // Widened to 64 bits before multiplying, so that the product cannot wrap. A multiplier of 2
    // with 10 keys to a spin gives 20 keys.
    const std::uint64_t keys =
        std::uint64_t(c.content.dailyQuestRewardMultiplier.at(c.state.vipLevel)) * c.content.chestRules.keysToSpin;
    // The sum is clamped instead of wrapping: 4294967290 keys plus 20 stay at 4294967295.
    c.state.chestKeys.spinKeys = std::uint32_t(
        std::min<std::uint64_t>(c.state.chestKeys.spinKeys + keys, std::numeric_limits<std::uint32_t>::max()));
    return ok();
}

JsonNode claimLevelReward(RouteContext& c) {
    const std::int16_t id = c.body.i16("rewardId");
    const auto found = c.content.levelRewards.find(id);
    if (found == c.content.levelRewards.end()) throw RefusedException("unknown-reward");
    // Each reward id can be claimed once; the ids already granted are kept in the state.
    if (std::ranges::find(c.state.claimedRewards, id) != c.state.claimedRewards.end())
        throw RefusedException("reward-claimed");
    // The menu offers a level's reward once the player's campaign has reached that level.
    if (c.state.campaignStage < found->second.level) throw RefusedException("level-too-low");
    // Required for every claim, whatever the reward is, because the grant needs it when the reward
    // turns out to be a character.
    const std::string& weapon = requireId(c.body, "startingWeapon");
    grantLevelReward(c.content, c.state, found->second.reward, weapon);
    // Recorded after the grant, so that a grant that throws does not use up the claim.
    c.state.claimedRewards.push_back(id);
    return okAfterUnlock(c);
}

JsonNode collectFeedback(RouteContext& c) {
    const std::string& rating = c.body.text("rating");
    if (rating != "bad" && rating != "meh" && rating != "good") c.body.fail("rating", "expected bad, meh or good");
    const std::string& feedback = c.body.text("feedback");
    if (feedback.size() > maxFeedbackBytes) c.body.fail("feedback", "too long");
    c.accounts.storeFeedback(c.userId, rating, feedback, c.now);
    return ok();
}

JsonNode purchaseForHardCurrency(RouteContext& c) {
    // Pairs the name a request uses with the name of the content's price list; the second name
    // selects the list below.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kinds = {{
        {"soft-currency", "gold"},
        {"doubler", "doublers"},
        {"research-tokens", "researchTokens"},
        {"skin-tokens", "skinTokens"},
    }};
    const std::string& kind = c.body.text("kind");
    const auto found = std::ranges::find(kinds, kind, &std::pair<std::string_view, std::string_view>::first);
    if (found == kinds.end()) c.body.fail("kind", "unknown kind");
    const JsonFields item = c.body.object("item");
    const std::uint32_t amount = item.u32("amount");
    const std::uint32_t price = item.u32("hardCurrency");
    // The price is the shop's, never the one a client names.
    const JsonNode& items = found->second == "gold"             ? c.content.gold
                            : found->second == "doublers"       ? c.content.doublers
                            : found->second == "researchTokens" ? c.content.researchTokens
                                                                : c.content.skinTokens;
    // Amount and price must match within the same item. If the shop sells 100 for 5 and 500 for
    // 20, a request for 500 at 5 matches neither and is refused.
    const bool sold = std::ranges::any_of(*items.asList(), [&](const JsonNode& offered) {
        const JsonFields fields(offered, "item");
        return fields.u32("amount") == amount && fields.u32("hardCurrency") == price;
    });
    if (!sold) throw RefusedException("unknown-item");
    // Throws when the balance is too small, so the reward below is reached only once it has been
    // paid for.
    spend(c.state.hardCurrency, price, "not-enough-currency");
    Rewards rewards;
    // Exactly one of these four applies, since `kind` was found in the table above. A new kind
    // needs a table row, a price list and a line here.
    if (kind == "soft-currency") rewards.softCurrency = amount;
    if (kind == "doubler") rewards.doublers = amount;
    if (kind == "research-tokens") rewards.researchTokens = amount;
    if (kind == "skin-tokens") rewards.skinTokens = amount;
    c.state.claimReward(rewards);
    return ok();
}

JsonNode registerPushToken(RouteContext& c) {
    const std::string& token = c.body.text("token");
    if (token.empty() || token.size() > maxPushTokenBytes) c.body.fail("token", "expected a push token");
    c.accounts.registerPushToken(c.userId, token);
    return ok();
}

JsonNode selectCharacter(RouteContext& c) {
    // The reference is to the content's own guid, not to the text of the request.
    const std::string& character = requireUpgradable(c.content, requireId(c.body, "id"), {Kind::Character}).guid;
    requireUnlocked(c.state, character);
    c.state.character = character;
    return ok();
}

JsonNode selectSkinPart(RouteContext& c) {
    const Upgradable& owner = requireUpgradable(c.content, requireId(c.body, "character"), {Kind::Character});
    const std::string& character = owner.guid;
    const std::string& kind = c.body.text("kind");
    if (std::ranges::find(skinItemTypes, kind) == skinItemTypes.end()) c.body.fail("kind", "unknown item type");
    const std::string& id = requireId(c.body, "id");
    // A part is worn only once bought or given, unless it is one of the character's defaults.
    const auto bought = c.state.skinParts.find(character);
    // Defaults pass without any stored entry. The end test on `bought` must come before it is
    // dereferenced, as a character may have no entry yet.
    if (std::ranges::find(owner.defaultSkinParts, id) == owner.defaultSkinParts.end() &&
        (bought == c.state.skinParts.end() || std::ranges::find(bought->second.all, id) == bought->second.all.end()))
        throw RefusedException("not-owned");
    // Creates the entry when a character that has only worn defaults gets its first chosen part.
    auto& active = c.state.skinParts[character].active;
    // The new part replaces the worn part of its type.
    const auto worn = std::ranges::find(active, kind, &std::pair<std::string, std::string>::second);
    // Has to happen before the next erase, which may invalidate `worn`.
    if (worn != active.end()) active.erase(worn);
    // Removes the same part if it was worn under another type, so that a part is listed once. With
    // A as hat and B as hair, selecting B as hat drops both entries and leaves only B as hat.
    std::erase_if(active, [&](const auto& part) { return part.first == id; });
    active.emplace_back(id, kind);
    return ok();
}

JsonNode selectStartingWeapon(RouteContext& c) {
    const std::string& character = requireUpgradable(c.content, requireId(c.body, "character"), {Kind::Character}).guid;
    const std::string& weapon = requireUpgradable(c.content, requireId(c.body, "id"), {Kind::StartingWeapon}).guid;
    requireUnlocked(c.state, weapon);
    // The choice is kept per character and overwrites that character's earlier one.
    c.state.selectedStartingWeapons[character] = weapon;
    return ok();
}

JsonNode unlockCharacterAction(RouteContext& c) {
    const Upgradable& character = requireUpgradable(c.content, requireId(c.body, "id"), {Kind::Character});
    const Upgradable& weapon =
        requireUpgradable(c.content, requireId(c.body, "startingWeapon"), {Kind::StartingWeapon});
    // Checked before the payment, so that naming a weapon the player lacks costs nothing.
    requireUnlocked(c.state, weapon.guid);
    spend(c.state.softCurrency, character.unlockCost, "not-enough-currency");
    unlockCharacter(c.state, character.guid, weapon.guid);
    return okAfterUnlock(c);
}

JsonNode unlockStartingWeapon(RouteContext& c) {
    // Serves both weapon kinds, despite the name; a character's id is refused here.
    const Upgradable& weapon =
        requireUpgradable(c.content, requireId(c.body, "id"), {Kind::StartingWeapon, Kind::Weapon});
    spend(c.state.softCurrency, weapon.unlockCost, "not-enough-currency");
    unlockUpgradable(c.state, weapon.guid);
    return okAfterUnlock(c);
}

JsonNode unlockTechnology(RouteContext& c) {
    const Upgradable& owner = requireUpgradable(c.content, requireId(c.body, "upgradable"),
                                                {Kind::Character, Kind::StartingWeapon, Kind::Weapon});
    const std::string& id = requireId(c.body, "id");
    if (std::ranges::find(owner.technologySlots, id) == owner.technologySlots.end())
        throw RefusedException("unknown-technology");
    // The price depends on how many of this owner's technologies are held already, so it must be
    // computed before the new one is stored.
    const std::uint32_t price = technologyPrice(c.content, unlockedTechnologies(owner, c.state));
    spend(c.state.researchTokens, price, "not-enough-research-tokens");
    // Stored as inactive: the player owns it from now on, which is what `activateTechnology`
    // checks, but has to activate it in a separate request.
    c.state.setTechnology(id, false);
    return ok();
}

JsonNode useInboxMessages(RouteContext& c) {
    const JsonList& ids = c.body.list("ids");
    if (ids.empty()) c.body.fail("ids", "must not be empty");
    // Summed in 64 bits and clamped only when added to the spin keys, so that many rewards
    // together cannot wrap.
    std::uint64_t keys = 0;
    std::vector<std::string> used;
    for (const JsonNode& node : ids) {
        const std::string& id = readText(node, c.body.pathOf("ids"));
        // Requests name messages by their short id, while the state holds the full one.
        const auto found =
            std::ranges::find_if(c.state.inbox, [&](const InboxMessage& message) { return shortId(message.id) == id; });
        // One unknown id refuses the whole request. Nothing has been changed by then, as the inbox
        // and the keys are touched only after the loop.
        if (found == c.state.inbox.end()) throw RefusedException("unknown-message");
        // A message named twice counts once: for ids a, a, b with rewards 5 and 3 the sum is 8,
        // not 13.
        if (std::ranges::find(used, found->id) != used.end()) continue;
        used.push_back(found->id);
        keys += found->reward;
    }
    // Used messages leave the inbox here, or the next login would hand them out again.
    std::erase_if(c.state.inbox, [&](const InboxMessage& m) { return std::ranges::find(used, m.id) != used.end(); });
    c.state.chestKeys.spinKeys = std::uint32_t(
        std::min<std::uint64_t>(c.state.chestKeys.spinKeys + keys, std::numeric_limits<std::uint32_t>::max()));
    return ok();
}

// The names on the left belong to the protocol and do not always follow the handler's name, so
// renaming a handler must leave them alone.
constexpr Route routes[] = {
    {"activate-technology", activateTechnology},
    {"claim-daily-quest-reward", claimDailyQuestReward},
    {"claim-level-reward", claimLevelReward},
    {"collect-feedback", collectFeedback},
    {"purchase-for-hard-currency", purchaseForHardCurrency},
    {"register-fcm-token", registerPushToken},
    {"select-character", selectCharacter},
    {"select-skin-part", selectSkinPart},
    {"select-starting-weapon", selectStartingWeapon},
    {"unlock-character", unlockCharacterAction},
    {"unlock-starting-weapon", unlockStartingWeapon},
    {"unlock-technology", unlockTechnology},
    {"use-inbox-msgs", useInboxMessages},
};

} // namespace

// None means that no slot changed. Otherwise the result is a copy of the complete list of offers,
// including the slots that stayed the same.
Option<JsonList> redrawnShopOffers(RouteContext& c) {
    if (!redrawOwnedShopOffers(c.content, c.state, c.random)) return None;
    return some(JsonList(c.state.shopOffers.begin(), c.state.shopOffers.end()));
}

// Call it after the unlock has been written to the state, as the redraw judges ownership from
// there. The answer carries `shopOffers` only when a slot changed, and is the plain ok otherwise.
JsonNode okAfterUnlock(RouteContext& c) {
    const auto row = redrawnShopOffers(c);
    if (!row) return ok();
    return JsonObject{{"shopOffers", row.get()}};
}

// The table has static storage, so the span stays valid for the whole run.
std::span<const Route> sessionActionRoutes() { return routes; }

} // namespace server
