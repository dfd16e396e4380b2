/*
 * Turns a player's state into JSON and back, and holds the small rules for changing it in memory.
 * The login document is also the base of the stored one, to which store adds what the login form
 * leaves out. A member renamed in loginStateJson therefore changes the stored form too, and
 * restore has to match. Reading starts by filling whatever an older document lacks from a freshly
 * made state, then takes each field by name.
 */
#include "server/store/player_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/exts/encodings.h"
#include "core/json/json.h"
#include "server/content/json_fields.h"
#include "sim/values/match_credit.h"
#include "sim/values/qguid.h"

namespace server {
namespace {

// Key i names `dailyQuests[i]` both in loginStateJson and in restore, so another order here would
// swap the quests of documents already stored.
constexpr std::array<std::string_view, 3> questKeys = {"e", "m", "h"};

JsonNode optional(const Option<std::string>& text) { return text ? JsonNode(text.unsafeGet()) : JsonNode(); }

JsonNode texts(const std::vector<std::string>& items) {
    JsonList list;
    for (const auto& item : items) list.emplace_back(item);
    return list;
}

// Reads back the list that DailyQuest::toJson writes. A null first item means no progress at all,
// which is kept apart from a progress of 0; `type` is taken as whatever JSON it is.
DailyQuest readQuest(const JsonNode& node, std::string_view path) {
    const JsonList* items = node.asList();
    if (!items || items->size() != 3) fail<FieldException>("{0}: a quest is [progress, needed, type]", path);
    DailyQuest quest;
    if (!(*items)[0].isNull()) quest.progress = some(readU32((*items)[0], path));
    quest.needed = readU32((*items)[1], path);
    quest.type = (*items)[2];
    return quest;
}

/// `stored` with every member that it lacks taken from `defaults`, through nested objects.
JsonNode withDefaults(const JsonNode& stored, const JsonNode& defaults) {
    const JsonObject* object = stored.asObject();
    const JsonObject* fallback = defaults.asObject();
    // Only two objects are merged; anything else, a list or an explicit null included, stays as
    // stored. Entries inside a stored list thus get no defaults: a member newly added to an
    // upgradable would be absent from older documents.
    if (!object || !fallback) return stored;
    // Stored {a: 1, b: {c: 2}} over defaults {b: {c: 0, d: 5}, e: 7} gives {a: 1, b: {c: 2, d: 5},
    // e: 7}: the stored value wins, and a member unknown to the defaults is kept.
    JsonObject merged;
    for (const JsonMember& member : *object) {
        const JsonNode* known = fallback->find(member.Key);
        merged.set(member.Key, known ? withDefaults(member.Value, *known) : member.Value);
    }
    for (const JsonMember& member : *fallback) {
        if (!object->find(member.Key)) merged.set(member.Key, member.Value);
    }
    return merged;
}

// Filled by position, so the order of the three has to follow the declaration of ChestKeys.
ChestKeys readChestKeys(const JsonFields& keys) {
    return {keys.u32("poolKeys"), keys.u32("spinKeys"), keys.u32("lastChestKeysChange")};
}

} // namespace

// The sum is made in 64 bits and then cut to the 32-bit range, so a balance stops at its limit
// instead of wrapping: 2,147,483,600 plus 100 gives 2,147,483,647. A negative amount can take the
// balance below 0.
std::int32_t addSaturated(std::int32_t balance, std::int64_t amount) {
    return std::int32_t(std::clamp<std::int64_t>(std::int64_t(balance) + amount,
                                                 std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// The 16 bytes of the GUID, high half first and each half from its top byte down, make 24 Base64
// characters. The last two are the padding `==`, and cutting them leaves 22.
std::string shortId(std::string_view id) {
    const detrix::QGuid guid = detrix::QGuid::fromStringAllocatingThrowing(id);
    std::vector<std::uint8_t> bytes;
    for (const std::int64_t half : {guid.mostSigBits, guid.leastSigBits}) {
        for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(std::uint64_t(half) >> shift));
    }
    std::string text = Base64::encode(bytes);
    return text.substr(0, text.size() - 2);
}

JsonNode ChestKeys::toJson() const {
    return JsonObject{{"poolKeys", poolKeys}, {"spinKeys", spinKeys}, {"lastChestKeysChange", lastChange}};
}

// Stores nothing. The elapsed time is counted from `lastChange`, so that field and `poolKeys` are
// a pair: changing one without the other gives a wrong pool.
std::uint32_t ChestKeys::poolAt(std::int64_t now, std::uint32_t cap, double perSecond) const {
    return detrix::credit::poolKeysAt(poolKeys, now - std::int64_t(lastChange), perSecond, cap);
}

JsonNode DailyQuest::toJson() const {
    return JsonList{progress ? JsonNode(progress.unsafeGet()) : JsonNode(), needed, type};
}

// The form that inboxJson lists, with the id shortened and the reward inside a payload. store
// writes the full id and the bare reward instead, which is what restore reads.
JsonNode InboxMessage::toJson() const {
    return JsonObject{{"id", shortId(id)}, {"createdOn", createdOn}, {"payload", JsonList{0u, reward}}};
}

// Finds or adds: an unknown guid gets a fresh entry at the end. A mere look-up should go through
// findUpgradable, which answers null and leaves the list as it is.
UpgradableState& PlayerState::upgradable(const std::string& guid) {
    const auto found = std::ranges::find(upgradables, guid, &std::pair<std::string, UpgradableState>::first);
    if (found != upgradables.end()) return found->second;
    return upgradables.emplace_back(guid, UpgradableState{}).second;
}

const UpgradableState* PlayerState::findUpgradable(const std::string& guid) const {
    const auto found = std::ranges::find(upgradables, guid, &std::pair<std::string, UpgradableState>::first);
    return found == upgradables.end() ? nullptr : &found->second;
}

// A known id only has its flag replaced, so a repeated call adds no second entry; an unknown one
// is added even when `active` is false.
void PlayerState::setTechnology(const std::string& id, bool active) {
    const auto found = std::ranges::find(technologies, id, &std::pair<std::string, bool>::first);
    if (found != technologies.end())
        found->second = active;
    else
        technologies.emplace_back(id, active);
}

// Unlike setTechnology with false, this leaves an unknown id out; an added entry would make
// hasTechnology true.
void PlayerState::deactivateTechnology(const std::string& id) {
    const auto found = std::ranges::find(technologies, id, &std::pair<std::string, bool>::first);
    if (found != technologies.end()) found->second = false;
}

// Tells whether the id is listed at all: a technology that is switched off still counts.
bool PlayerState::hasTechnology(const std::string& id) const {
    return std::ranges::find(technologies, id, &std::pair<std::string, bool>::first) != technologies.end();
}

// Each balance saturates by itself. `claimedRewards` is neither checked nor changed here, so a
// second call pays the same reward again.
void PlayerState::claimReward(const Rewards& rewards) {
    softCurrency = addSaturated(softCurrency, rewards.softCurrency);
    hardCurrency = addSaturated(hardCurrency, rewards.hardCurrency);
    skinTokens = addSaturated(skinTokens, rewards.skinTokens);
    doublers = addSaturated(doublers, rewards.doublers);
    researchTokens = addSaturated(researchTokens, rewards.researchTokens);
}

JsonNode PlayerState::loginStateJson() const {
    JsonObject quests;
    for (std::size_t i = 0; i < questKeys.size(); ++i) quests.set(std::string(questKeys[i]), dailyQuests[i].toJson());
    JsonList claimed;
    for (const std::int16_t id : claimedRewards) claimed.emplace_back(id);
    const JsonObject user{{"nickname", optional(nickname)},
                          {"softCurrency", softCurrency},
                          {"hardCurrency", hardCurrency},
                          {"availableAdSpins", availableAdSpins},
                          {"skinTokens", skinTokens},
                          {"researchTokens", researchTokens},
                          {"character", character},
                          {"chestKeys", chestKeys.toJson()},
                          {"nextOffersRefresh", nextOffersRefresh},
                          {"dailyQuestRefresh", dailyQuestRefresh},
                          {"doublers", doublers},
                          {"dailyQuests", std::move(quests)},
                          {"tutorialsPassed", tutorialsPassed},
                          {"claimedRewards", std::move(claimed)},
                          {"expandedStorageLevel", expandedStorageLevel},
                          {"campaignStage", campaignStage}};
    JsonList upgradableList;
    for (const auto& [guid, state] : upgradables)
        upgradableList.emplace_back(JsonObject{{"guid", guid}, {"xp", state.xp}, {"unlocked", state.unlocked}});
    JsonList technologyList;
    for (const auto& [id, active] : technologies)
        technologyList.emplace_back(JsonObject{{"id", id}, {"active", active}});
    JsonObject weapons;
    for (const auto& [characterGuid, weapon] : selectedStartingWeapons) weapons.set(characterGuid, weapon);
    JsonObject skins;
    // `parts.all` holds the active parts as well, and the inactive list is what remains: all of x,
    // y, z with y active gives active [y] and inactive [x, z].
    for (const auto& [characterGuid, parts] : skinParts) {
        JsonList active, inactive;
        for (const auto& [part, kind] : parts.active) active.emplace_back(part);
        for (const std::string& part : parts.all) {
            if (std::ranges::find(parts.active, part, &std::pair<std::string, std::string>::first) ==
                parts.active.end())
                inactive.emplace_back(part);
        }
        skins.set(characterGuid, JsonObject{{"active", std::move(active)}, {"inactive", std::move(inactive)}});
    }
    return JsonObject{{"user", user},
                      {"upgradables", std::move(upgradableList)},
                      {"technologies", std::move(technologyList)},
                      {"selectedStartingWeapons", std::move(weapons)},
                      {"skinParts", std::move(skins)}};
}

JsonNode PlayerState::inboxJson() const {
    // Sorts a copy, newest first, so the inbox keeps its own order; being stable, the sort leaves
    // messages of equal time in that order.
    std::vector<InboxMessage> sorted = inbox;
    std::ranges::stable_sort(sorted, std::ranges::greater(), &InboxMessage::createdOn);
    JsonList list;
    for (const InboxMessage& message : sorted) list.push_back(message.toJson());
    return list;
}

std::string PlayerState::store() const {
    // Copied within this one expression, because the pointer leads into a temporary that ends with
    // it.
    JsonObject document = *loginStateJson().asObject();
    JsonList inboxList;
    for (const InboxMessage& message : inbox)
        inboxList.emplace_back(
            JsonObject{{"id", message.id}, {"createdOn", message.createdOn}, {"reward", message.reward}});
    // The login form lists active parts without their kinds, so these get a member of their own,
    // by character and then by part; restore joins the two again.
    JsonObject skinKinds;
    for (const auto& [characterGuid, parts] : skinParts) {
        JsonObject kinds;
        for (const auto& [part, kind] : parts.active) kinds.set(part, kind);
        skinKinds.set(characterGuid, std::move(kinds));
    }
    JsonList offers(shopOffers.begin(), shopOffers.end());
    document.set("mmr", mmr);
    document.set("vipLevel", vipLevel);
    document.set("googleConnected", googleConnected);
    document.set("createdOn", createdOn);
    document.set("inbox", std::move(inboxList));
    document.set("skinKinds", std::move(skinKinds));
    document.set("shopOffers", std::move(offers));
    document.set("lastSpin", lastSpin ? JsonNode(JsonObject{{"index", lastSpin.unsafeGet().index},
                                                            {"doublingAllowed", lastSpin.unsafeGet().doublingAllowed},
                                                            {"doubled", lastSpin.unsafeGet().doubled}})
                                      : JsonNode());
    document.set("claimedPromoCodes", texts(claimedPromoCodes));
    document.set("adWatches", JsonObject{{"day", adWatchDay}, {"count", adWatchesThatDay}});
    JsonList reports;
    for (const auto& [id, reply] : creditedMatchReports) reports.emplace_back(JsonObject{{"id", id}, {"reply", reply}});
    document.set("creditedMatchReports", std::move(reports));
    return Json::Serialize(document);
}

// A new field needs a line in store and one here; older documents then take its value from a fresh
// PlayerState. A member that is not read here is gone after the next store.
PlayerState PlayerState::restore(std::string_view stored) {
    // Built once, at the first call, by storing a fresh state and parsing the text, so the
    // defaults follow store without a list of their own. It is never freed and so stays usable
    // while the program exits. store must not call restore, which would enter this initialiser
    // again.
    static const JsonNode& defaults = *new JsonNode(Json::Deserialize(PlayerState().store()));
    const JsonFields document(withDefaults(Json::Deserialize(stored), defaults), "state");
    const JsonFields user = document.object("user");
    PlayerState state;
    state.nickname = user.optText("nickname");
    state.softCurrency = user.i32("softCurrency");
    state.hardCurrency = user.i32("hardCurrency");
    state.availableAdSpins = user.i32("availableAdSpins");
    state.skinTokens = user.i32("skinTokens");
    state.researchTokens = user.i32("researchTokens");
    state.character = user.text("character");
    state.chestKeys = readChestKeys(user.object("chestKeys"));
    state.nextOffersRefresh = user.u32("nextOffersRefresh");
    state.dailyQuestRefresh = user.u32("dailyQuestRefresh");
    state.doublers = user.i32("doublers");
    const JsonFields quests = user.object("dailyQuests");
    for (std::size_t i = 0; i < questKeys.size(); ++i)
        state.dailyQuests[i] = readQuest(quests.node(questKeys[i]), quests.pathOf(questKeys[i]));
    state.tutorialsPassed = user.i32("tutorialsPassed");
    for (const JsonNode& id : user.list("claimedRewards"))
        state.claimedRewards.push_back(std::int16_t(readInteger(id, "claimedRewards")));
    state.expandedStorageLevel = user.u32("expandedStorageLevel");
    state.campaignStage = user.u32("campaignStage");
    for (const JsonNode& node : document.list("upgradables")) {
        const JsonFields upgradable(node, "upgradables");
        state.upgradables.emplace_back(upgradable.text("guid"),
                                       UpgradableState{upgradable.u32("xp"), upgradable.boolean("unlocked")});
    }
    for (const JsonNode& node : document.list("technologies")) {
        const JsonFields technology(node, "technologies");
        state.technologies.emplace_back(technology.text("id"), technology.boolean("active"));
    }
    const JsonFields weapons = document.object("selectedStartingWeapons");
    for (const JsonMember& member : weapons.members())
        state.selectedStartingWeapons[member.Key] = weapons.text(member.Key);
    const JsonFields skins = document.object("skinParts");
    const JsonFields kinds = document.object("skinKinds");
    for (const JsonMember& member : skins.members()) {
        const JsonFields parts = skins.object(member.Key);
        // Stays empty for a character without an entry in `skinKinds`; its active parts are then
        // kept with an empty kind rather than refused.
        std::optional<JsonFields> partKinds;
        if (kinds.has(member.Key)) partKinds.emplace(kinds.object(member.Key));
        SkinParts read;
        for (const JsonNode& part : parts.list("active")) {
            const std::string& id = readText(part, "skinParts.active");
            const std::string kind = partKinds && partKinds->has(id) ? partKinds->text(id) : "";
            read.active.emplace_back(id, kind);
            // An active part goes into `all` too, as loginStateJson expects. The order of `all`
            // can change on the way: x, y, z with y active comes back as y, x, z.
            read.all.push_back(id);
        }
        for (const JsonNode& part : parts.list("inactive")) read.all.push_back(readText(part, "skinParts.inactive"));
        state.skinParts[member.Key] = std::move(read);
    }
    state.mmr = document.i32("mmr");
    state.vipLevel = document.u32("vipLevel");
    state.googleConnected = document.boolean("googleConnected");
    state.createdOn = document.u32("createdOn");
    for (const JsonNode& node : document.list("inbox")) {
        const JsonFields message(node, "inbox");
        state.inbox.push_back({message.text("id"), message.u32("createdOn"), message.u32("reward")});
    }
    for (const JsonNode& offer : document.list("shopOffers")) state.shopOffers.push_back(offer);
    // The defaults bring this member into older documents too, so a null here means that there is
    // no spin to restore.
    if (!document.node("lastSpin").isNull()) {
        const JsonFields spin = document.object("lastSpin");
        state.lastSpin = some(WheelSpin{spin.u32("index"), spin.boolean("doublingAllowed"), spin.boolean("doubled")});
    }
    for (const JsonNode& code : document.list("claimedPromoCodes"))
        state.claimedPromoCodes.push_back(readText(code, "claimedPromoCodes"));
    for (const JsonNode& node : document.list("creditedMatchReports")) {
        const JsonFields report(node, "creditedMatchReports");
        state.creditedMatchReports.emplace_back(report.text("id"), report.node("reply"));
    }
    // A document without this member gets both of its values from the defaults, which reach into
    // nested objects.
    const JsonFields adWatches = document.object("adWatches");
    state.adWatchDay = adWatches.u32("day");
    state.adWatchesThatDay = adWatches.u32("count");
    return state;
}

} // namespace server
