/*
 * Loads the game's content from YAML files and the asset database into one `GameContent`, and
 * stops with an error at the first entry that breaks a rule. Each content file is parsed, has its
 * `$name` references replaced by asset ids, and goes to a reader of its own, which fills the
 * shared object. The readers depend on each other: technology values come before the assets, and
 * the assets before the shop and the new player, which look things up in them. Much content is
 * kept twice, as JSON and as typed rules. The methods at the end answer questions about levels,
 * rewards and maps from the loaded data.
 */
#include "server/content/game_content.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/fields/asset_files.h"
#include "core/fields/scalars.h"
#include "core/numbers.h"
#include "server/content/json_fields.h"
#include "sim/values/match_credit.h"
#include "sim/values/qguid.h"

namespace server {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view assetPrefix = "$";
// The position in this list is the index into the arrays of `MatchRules`, so a win is 0, a draw 1
// and a loss 2.
constexpr std::array<std::string_view, 3> outcomes = {"won", "draw", "lost"};
// The position is the VIP level by which `maxKeys` and `incomePerSecond` pick their value.
constexpr std::array<std::string_view, 3> vipKeys = {"default", "vip1", "vip2"};
constexpr std::array<std::string_view, 3> questKeys = {"easy", "medium", "hard"};
// Parallel to `questKeys`: the same index means the same difficulty.
constexpr std::array<std::string_view, 3> questShortKeys = {"e", "m", "h"};

/// Replaces every `$name` text and key by the id of that asset, which must exist.
class AssetNames {
public:
    explicit AssetNames(fs::path assetsDir) : assetsDir_(std::move(assetsDir)) {}

    // `$weapons/x` is checked as `db/weapons/x.yaml` under the assets folder, while `$maps/x` is
    // checked as `maps/x.yaml` beside `db`. The file only has to exist; the id is computed from
    // the name. The reference must start with the prefix, which the callers test first.
    std::string resolve(std::string_view reference, std::string_view where) const {
        const std::string name(reference.substr(assetPrefix.size()));
        const bool isMap = name.starts_with("maps/");
        const fs::path file = assetsDir_ / (isMap ? "" : "db") / (name + ".yaml");
        // A name with two dots in a row is refused wherever they stand, even if such a file
        // exists.
        if (name.empty() || name.find("..") != std::string::npos || !fs::is_regular_file(file))
            fail<ContentException>("{0}: there is no asset '{1}'", where, name);
        return assetGuid(name);
    }

    // Builds a resolved copy by walking lists and objects to any depth; other nodes come back as
    // they are. `where` grows by a key at each object, so that an error tells the place, while the
    // items of a list share the place of their list.
    JsonNode resolveAll(const JsonNode& node, const std::string& where) const {
        if (const std::string* text = node.asText())
            return text->starts_with(assetPrefix) ? JsonNode(resolve(*text, where)) : node;
        if (const JsonList* list = node.asList()) {
            JsonList resolved;
            for (const JsonNode& item : *list) resolved.push_back(resolveAll(item, where));
            return resolved;
        }
        if (const JsonObject* object = node.asObject()) {
            JsonObject resolved;
            for (const JsonMember& member : *object) {
                // The place uses the key as written in the file, not the id that replaces it, so
                // an error shows what its reader can search for.
                const std::string place = where + "." + member.Key;
                resolved.set(member.Key.starts_with(assetPrefix) ? resolve(member.Key, place) : member.Key,
                             resolveAll(member.Value, place));
            }
            return resolved;
        }
        return node;
    }

private:
    fs::path assetsDir_;
};

/// One content file, read and resolved; field errors name the file.
struct ContentFile {
    std::string name;
    JsonNode root;

    JsonFields fields() const { return JsonFields(root, name); }
};

ContentFile readContent(const fs::path& folder, std::string_view name, const AssetNames& names) {
    const fs::path file = folder / name;
    const std::string label = file.filename().string();
    // References are resolved here, before any reader sees the data. The readers can thus compare
    // texts directly with the ids that `assetGuid` gives.
    return {label, names.resolveAll(readYamlFile(file), label)};
}

// Index 0 is `default`, 1 is `vip1` and 2 is `vip2`.
std::array<std::uint32_t, 3> readVip(const JsonFields& fields, std::string_view key) {
    const JsonFields perLevel = fields.object(key);
    std::array<std::uint32_t, 3> values{};
    for (std::size_t i = 0; i < vipKeys.size(); ++i) values[i] = perLevel.u32(vipKeys[i]);
    return values;
}

/// A text that is one finite decimal number, in single precision as the client reads it.
Option<float> readDecimal(const std::string& text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so `1.5x` gives none because parsing stops at the `x`.
    // `from_chars` also accepts `inf` and `nan`, which the last test refuses.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return None;
    return some(value);
}

std::uint32_t readScalarU32(const AssetNode* node, std::uint32_t fallback) {
    // A missing node and an explicit null both mean the fallback. A node that is present must hold
    // a number, so a typing error does not quietly turn into the default.
    if (!node || node->isNull()) return fallback;
    const std::string& text = node->scalar();
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A sign, a fraction, an empty text and a number above 4294967295 all fail here, as
    // `from_chars` either reports an error or stops before the end.
    if (error != std::errc() || end != text.data() + text.size()) node->failExpected("a whole number");
    return value;
}

// An asset without a formula, or with only a part of one, keeps the defaults of `LevelFormula` for
// what is missing.
LevelFormula readLevelFormula(const AssetNode& asset) {
    LevelFormula formula;
    const AssetNode* node = asset.find("levelFormula");
    if (!node) return formula;
    if (const AssetNode* table = node->find("hardcodedLevelXPs"))
        for (const AssetNode& item : table->items()) formula.hardcodedLevelXPs.push_back(readScalarU32(&item, 0));
    formula.xpForLevel = readScalarU32(node->find("xpForLevel"), formula.xpForLevel);
    return formula;
}

// Needs `owner.guid` and `content.technologyValues` to be set already, as the rows are read with
// both. The slots are stored a second time as one flat list, in the order of the rows.
void readTechnologyTree(Upgradable& owner, const AssetNode& asset, const GameContent& content) {
    owner.technologyRows = readTechnologyRows(asset, owner.guid, content.technologyValues);
    for (const TechnologyRow& row : owner.technologyRows)
        owner.technologySlots.insert(owner.technologySlots.end(), row.slots.begin(), row.slots.end());
}

/// The ids of the default items of the character's rig. An item's id is the one it stores, or else follows from
/// the rig's wardrobe, its type and its suffix, as the authored assets number them.
std::vector<std::string> readDefaultSkinParts(const AssetNode& character, AssetFiles& files) {
    // The way leads from the character through its link to the binding and from there to the
    // items. A gap anywhere on it gives an empty list and is no error.
    const AssetNode* link = character.find("animationsBindingTemplate");
    if (!link || link->isNull()) return {};
    const AssetNode* binding = files.follow(*link).find("CharacterAnimationsBinding");
    if (!binding) return {};
    const AssetNode* wardrobe = binding->find("wardrobe");
    const AssetNode* items = binding->find("items");
    if (!items) return {};
    std::vector<std::string> parts;
    for (const AssetNode& item : items->items()) {
        const AssetNode* isDefault = item.find("isDefault");
        if (!isDefault || isDefault->isNull() || !asset_scalars::readBool(*isDefault)) continue;
        if (const AssetNode* stored = item.find("guid"); stored && !stored->isNull()) {
            // The stored id is parsed and printed again, so that it has the same text form as the
            // computed ids it is listed with.
            detrix::QGuid guid;
            if (!detrix::QGuid::tryParseAllocating(stored->scalar(), guid)) stored->failExpected("an id");
            parts.push_back(guid.asString());
            continue;
        }
        std::string type = item.at("type").scalar();
        // Lowers only the letters A to Z, whatever the locale, because the result is part of the
        // name from which the id is computed.
        std::ranges::transform(type, type.begin(),
                               [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        const AssetNode* suffix = item.find("suffix");
        // In the wardrobe `w`, an item of type `Hat` without a suffix gets the name `skins/w/hat
        // empty`. One changed character, even the space, would give another id.
        const std::string name = format("skins/{0}/{1} {2}", wardrobe && !wardrobe->isNull() ? wardrobe->scalar() : "",
                                        type, suffix && !suffix->isNull() ? suffix->scalar() : "empty");
        parts.push_back(detrix::QGuid::fromName(name).asString());
    }
    return parts;
}

bool isStarterWeapon(const AssetNode& asset) {
    const AssetNode* settings = asset.find("Settings");
    const AssetNode* clip = settings ? settings->find("_clipSize") : nullptr;
    const AssetNode* item = settings ? settings->find("item") : nullptr;
    // A starter weapon has an `item` and a clip size of 0. A clip size that is absent counts as 0
    // too.
    return readScalarU32(clip, 0) == 0 && item && !item->isNull();
}

// Fills characters, weapons and maps; files whose names start with `_` are skipped. Runs after the
// technology values are read, because the skill trees are checked against them, and before the
// shop and the new player, which search `upgradables`.
void readAssets(GameContent& content, const fs::path& assetsDir) {
    AssetFiles files(assetsDir.string());
    const auto stemOf = [](const std::string& path) { return fs::path(path).stem().string(); };
    for (const std::string& path : files.list("db/characters")) {
        if (stemOf(path).starts_with('_')) continue;
        const AssetNode& asset = files.load(path);
        // This name has the form of a `$characters/...` reference without its prefix, so the id
        // computed from it equals the one that such a reference in a content file resolves to.
        Upgradable character{Upgradable::Kind::Character, "characters/" + stemOf(path)};
        character.guid = assetGuid(character.name);
        character.unlockCost = readScalarU32(asset.find("unlockCost"), 0);
        character.levelFormula = readLevelFormula(asset);
        readTechnologyTree(character, asset, content);
        character.defaultSkinParts = readDefaultSkinParts(asset, files);
        // The id is copied into the list before the next line moves the character away.
        content.characters.push_back(character.guid);
        content.upgradables.emplace(character.guid, std::move(character));
    }
    for (const std::string& path : files.list("db/weapons")) {
        // Mounted weapons belong to turrets and vehicles, not to players.
        if (stemOf(path).starts_with('_') || fs::path(path).parent_path().filename() != "weapons") continue;
        const AssetNode& asset = files.load(path);
        // The kind decides whether the shop may offer the weapon and whether it counts among a new
        // player's starting weapons.
        Upgradable weapon{isStarterWeapon(asset) ? Upgradable::Kind::StartingWeapon : Upgradable::Kind::Weapon,
                          "weapons/" + stemOf(path)};
        weapon.guid = assetGuid(weapon.name);
        weapon.unlockCost = readScalarU32(asset.find("unlockCost"), 0);
        weapon.levelFormula = readLevelFormula(asset);
        readTechnologyTree(weapon, asset, content);
        content.upgradables.emplace(weapon.guid, std::move(weapon));
    }
    for (const std::string& path : files.list("maps")) {
        if (stemOf(path).starts_with('_')) continue;
        const std::string guid = assetGuid("maps/" + stemOf(path));
        // Names and titles go into separate tables, so that `mapGuid` can try the name first.
        content.maps.emplace(stemOf(path), guid);
        // A replay's description may name the map by its title.
        if (const AssetNode* title = files.load(path).find("title"); title && title->isScalar())
            content.mapTitles.emplace(title->scalar(), guid);
    }
}

void readConfig(GameContent& content, const ContentFile& file) {
    const JsonFields fields = file.fields();
    // A key outside the fixed list stops the load, so a misspelled setting is noticed instead of
    // being ignored.
    for (const JsonMember& member : fields.members()) {
        if (std::ranges::find(fixedConfigurationKeys, member.Key) == fixedConfigurationKeys.end())
            fields.fail(member.Key, "is no key of the game configuration");
    }
    for (const std::string_view key : fixedConfigurationKeys) {
        // The ping period is kept as a number of its own and left out of `staticConfig`. The other
        // keys go in as they are, and several of them are read once more below into typed fields.
        if (key == "friendServicePingPeriod")
            content.friendServicePingPeriodMs = fields.u32(key);
        else
            content.staticConfig.set(std::string(key), fields.node(key));
    }
    content.dailyQuestRewardMultiplier = readVip(fields, "dailyQuestRewardMultiplier");
    const JsonFields rewards = fields.object("matchRewards");
    content.matchDefaultKeys = rewards.u32("defaultKeys");
    // The entry `[100, {keysGiven: 3}]` becomes the pair of threshold 100 and 3 keys. The file's
    // order is kept.
    for (const JsonNode& entry : rewards.list("table")) {
        const JsonList* pair = entry.asList();
        if (!pair || pair->size() != 2) rewards.fail("table", "an entry is [score, reward]");
        content.matchKeyThresholds.emplace_back(readU32((*pair)[0], rewards.pathOf("table")),
                                                JsonFields((*pair)[1], rewards.pathOf("table")).u32("keysGiven"));
    }
    for (const JsonNode& step : fields.list("techCostLadder"))
        content.technologyCostLadder.push_back(readU32(step, fields.pathOf("techCostLadder")));
    content.changeNicknameCost = fields.u32("changeNicknameCost");
    content.adSpinsGivenAfterNormalSpin = fields.u32("adSpinsGivenAfterNormalSpin");
    content.adsEnabled = fields.boolean("adsEnabled");
    content.tokensNeededToLaunchCampaign = fields.u32("tokensNeededToLaunchCampaign");
    content.techsCanBeAdditive = fields.boolean("techsCanBeAdditive");
    content.techsCanBeAdditiveCampaign = fields.boolean("techsCanBeAdditiveCampaign");
    // The rule's form is fixed by the client's reader: a decimal text.
    const JsonFields levelUp = fields.object("characterLevelUpResearchTokens");
    const std::string* multiplier = levelUp.node("multiplier").asText();
    // A multiplier that is no text has no string to parse and ends up as none, just like an
    // unreadable one. Both are refused before `unsafeGet`, which needs a value.
    const Option<float> factor = multiplier ? readDecimal(*multiplier) : None;
    if (!factor) levelUp.fail("multiplier", "must be a quoted decimal text");
    content.levelUpResearchTokens = {factor.unsafeGet(), levelUp.u32("addition")};
    // `techLevelLadder` has no typed copy, but an empty one is refused here along with the cost
    // ladder.
    for (const std::string_view ladder : {"techCostLadder", "techLevelLadder"}) {
        if (fields.list(ladder).empty()) fields.fail(ladder, "must not be empty");
    }
}

// Keeps the `chests` node whole as JSON and also reads its numbers into `ChestRules`. The daily ad
// limit and the wheel's weights stand outside that node, so `content.chests` does not contain
// them.
void readChests(GameContent& content, const ContentFile& file) {
    const JsonFields fields = file.fields();
    content.chests = fields.node("chests");
    const JsonFields chests = fields.object("chests");
    ChestRules& rules = content.chestRules;
    // The file's `passiveIncomeRatio` is taken as the period in milliseconds over which
    // `passiveIncomeRate` is earned.
    rules.passiveIncomePeriodMs = chests.u32("passiveIncomeRatio");
    rules.passiveIncomeRate = readVip(chests, "passiveIncomeRate");
    rules.keysToSpin = chests.u32("keysToSpin");
    rules.maxChestKeys = readVip(chests, "maxChestKeys");
    const JsonList& extensions = chests.list("storageExtensionLevels");
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        const JsonFields level(extensions[i], chests.pathOf("storageExtensionLevels") + format("[{0}]", i));
        // The amount comes first and the cost second; `maxKeys` relies on this and takes the
        // first.
        rules.storageExtensions.emplace_back(level.u32("amount"), level.u32("cost"));
    }
    rules.adWatchesPerDay = fields.u32("adWatchesPerDay");
    const JsonList& wheel = chests.object("wheelOfFortune").list("rewards");
    const JsonList& weights = fields.list("wheelWeights");
    // Both sizes are checked before the loop, which uses one index for the rewards, the weights
    // and the fixed array of the rules.
    if (wheel.size() != rules.wheel.size() || weights.size() != rules.wheel.size())
        fields.fail("chests.wheelOfFortune.rewards", "the wheel has exactly eight rewards and eight weights");
    for (std::size_t i = 0; i < wheel.size(); ++i) {
        const JsonFields reward(wheel[i], format("chests.wheelOfFortune.rewards[{0}]", i));
        rules.wheel[i] = {reward.text("type"), reward.u32("amount"), readU32(weights[i], "wheelWeights")};
        // These names must match the ones in `WheelReward::toRewards`, where a type without a
        // branch would give an empty reward.
        static constexpr std::array<std::string_view, 4> types = {"soft-currency", "research-token", "doubler",
                                                                  "skin-token"};
        if (std::ranges::find(types, rules.wheel[i].type) == types.end()) reward.fail("type", "unknown reward type");
    }
}

/// What the goods of a shop offer cost without it, as a fraction `price / per`: a character's or a weapon's unlock
/// cost, or a bundle at the rate of the first hard-currency pack of the same goods, which no bulk saving lowers. None
/// for goods that the shop sells in no other way.
struct OwnPrice {
    std::uint64_t price = 0;
    std::uint64_t per = 1;
};

Option<OwnPrice> ownPriceOf(const GameContent& content, const JsonFields& offer) {
    const std::string& type = offer.text("type");
    if (type == "character" || type == "weapon") {
        // The type is also the name of the field with the id: an offer of type `weapon` has its
        // weapon under `weapon`.
        const Upgradable* item = content.findUpgradable(offer.text(type));
        if (!item) offer.fail(type, "is no character or weapon of the assets");
        return some(OwnPrice{item->unlockCost, 1});
    }
    // If the first pack has 100 units for 20 hard currency, an offer of 250 units gives the price
    // 250 * 20 = 5000 per 100, which is 50. The fraction is left undivided so that nothing is
    // rounded yet. The product is taken in 64 bits, since two 32-bit factors can exceed 32.
    const auto atPackRate = [&](const JsonNode& packs, std::string_view amountKey) -> Option<OwnPrice> {
        const JsonList* list = packs.asList();
        if (!list || list->empty()) return None;
        const JsonFields first((*list)[0], "pack");
        const std::uint32_t per = first.u32("amount");
        // A pack of 0 units has no rate. Returning none here keeps `per` above 0 for the division
        // in `checkOfferPrice`.
        if (per == 0) return None;
        return some(OwnPrice{std::uint64_t(offer.u32(amountKey)) * first.u32("hardCurrency"), per});
    };
    // The packs come from `content`, so `readShop` has to store them before it checks its offers.
    if (type == "soft-currency") return atPackRate(content.gold, "currency");
    if (type == "skin-tokens") return atPackRate(content.skinTokens, "tokens");
    if (type == "research-tokens") return atPackRate(content.researchTokens, "tokens");
    return None;
}

/// The client shows an offer's discount and charges its cost as sent, so the cost must be the goods' own price less
/// that discount (to the nearest unit), or the marked saving would be a lie.
void checkOfferPrice(const GameContent& content, const JsonFields& offer) {
    const std::uint32_t cost = offer.u32("cost");
    const std::uint32_t discount = offer.u32("discount");
    // This also keeps `100 - discount` above 0; the numbers are unsigned, and a larger discount
    // would wrap around.
    if (discount >= 100) offer.fail("discount", "must be below 100 percent");
    const Option<OwnPrice> own = ownPriceOf(content, offer);
    // Offers that cost nothing and goods without a price of their own have nothing to compare
    // with, so they pass.
    if (!own || cost == 0) return;
    const OwnPrice price = own.unsafeGet();
    // Both sides times 100 and `per`, so that integers compare exactly.
    const std::uint64_t charged = std::uint64_t(cost) * 100 * price.per;
    const std::uint64_t discounted = price.price * (100 - discount);
    // The larger value is the one subtracted from, because an unsigned difference below 0 would
    // wrap around.
    const std::uint64_t off = charged > discounted ? charged - discounted : discounted - charged;
    // One unit of cost is `100 * per` on this scale, so this allows half a unit either way. For a
    // price of 55 less 30%, the exact cost is 38.5: a cost of 38 gives 3800 against 3850, twice
    // the difference is 100, and it passes. So does 39, but 37 gives 300 and fails.
    if (off * 2 > 100 * price.per)
        offer.fail("cost", format("is not its goods' own price of {0} less its discount of {1}%",
                                  (price.price + price.per / 2) / price.per, discount));
}

// The packs are stored before the loop over the pool, because checking an offer's price reads
// them. The assets must be loaded by then, as offers name characters and weapons by id.
void readShop(GameContent& content, const ContentFile& file) {
    const JsonFields fields = file.fields();
    content.offerSlots = fields.u32("offerSlots");
    content.offerRefreshHours = fields.u32("offerRefreshHours");
    content.gold = fields.node("gold");
    content.doublers = fields.node("doublers");
    content.researchTokens = fields.node("researchTokens");
    content.skinTokens = fields.node("skinTokens");
    const JsonList& pool = fields.list("offerPool");
    for (std::size_t i = 0; i < pool.size(); ++i) {
        const JsonFields offer(pool[i], fields.pathOf("offerPool") + format("[{0}]", i));
        // Every player owns the weapons that are no starting weapon, and the shop hides an offer of what one owns.
        if (offer.text("type") == "weapon") {
            const Upgradable* weapon = content.findUpgradable(offer.text("weapon"));
            // An id that is not found and one of another kind are refused alike, and the null test
            // comes first to guard the access.
            if (!weapon || weapon->kind != Upgradable::Kind::StartingWeapon)
                offer.fail("weapon", "is no starting weapon");
        }
        checkOfferPrice(content, offer);
        content.offerPool.push_back(pool[i]);
    }
    if (content.offerPool.empty()) fields.fail("offerPool", "must not be empty");
    // A null `specialOffer` means that there is none, and `content.specialOffer` is then left
    // unset.
    if (!fields.node("specialOffer").isNull()) {
        const JsonFields offer = fields.object("specialOffer");
        content.specialOfferHours = offer.u32("hoursToExpire");
        JsonObject stored;
        // The running time is moved into `specialOfferHours`, and the stored offer is a copy
        // without that key.
        for (const JsonMember& member : offer.members())
            if (member.Key != "hoursToExpire") stored.set(member.Key, member.Value);
        content.specialOffer = some(JsonNode(std::move(stored)));
    }
    const JsonFields boxes = fields.object("lootBoxes");
    for (const JsonMember& box : boxes.members()) {
        const JsonFields entry = boxes.object(box.Key);
        content.lootBoxes[box.Key] = {entry.u32("hardCurrency"),
                                      Rewards::read(entry.node("rewards"), entry.pathOf("rewards"))};
    }
    const JsonFields codes = fields.object("promoCodes");
    for (const JsonMember& code : codes.members()) {
        // Only the type is checked while loading. The rest of a promo code is kept as JSON under
        // its code.
        const std::string type = codes.object(code.Key).text("type");
        if (type != "hard-currency" && type != "character-with-skin") codes.fail(code.Key, "unknown promo code type");
        content.promoCodes[code.Key] = code.Value;
    }
}

// Reads tutorials, level rewards, campaign bots and the campaign. The bots are read before any
// team, because each team's names are checked against them.
void readProgress(GameContent& content, const ContentFile& file) {
    const JsonFields fields = file.fields();
    content.gameProgress = fields.node("gameProgress");
    const JsonFields progress = fields.object("gameProgress");
    content.tutorialRewards["intro"] =
        Rewards::read(progress.object("intro").node("rewards"), progress.pathOf("intro.rewards"));
    // The key is the name of the starting game mode, not a fixed word. If `gameModeTutorials`
    // lists the same mode, the loop below replaces this entry.
    content.tutorialRewards[progress.text("startingGameMode")] =
        Rewards::read(progress.object("startingGameModeTutorial").node("rewards"),
                      progress.pathOf("startingGameModeTutorial.rewards"));
    const JsonFields modes = progress.object("gameModeTutorials");
    for (const JsonMember& mode : modes.members())
        content.tutorialRewards[mode.Key] =
            Rewards::read(modes.object(mode.Key).node("rewards"), modes.pathOf(mode.Key + ".rewards"));
    const JsonList& levelRewards = progress.list("levelRewards");
    for (std::size_t i = 0; i < levelRewards.size(); ++i) {
        const JsonFields reward(levelRewards[i], progress.pathOf("levelRewards") + format("[{0}]", i));
        const std::int16_t id = reward.i16("id");
        // Assigning through `[]` would let a second reward with the same id silently replace the
        // first, so a repeated id is refused.
        if (content.levelRewards.contains(id)) reward.fail("id", "is given twice");
        content.levelRewards[id] = {reward.u32("level"), reward.node("reward")};
    }
    const JsonFields bots = fields.object("campaignBots");
    for (const JsonMember& member : bots.members()) {
        const JsonFields bot = bots.object(member.Key);
        content.campaignBots[member.Key] = {bot.text("name"), bot.text("character"), bot.text("weapon"),
                                            bot.u32("difficulty"), bot.i32("mmr")};
    }
    // Gives the names of a team's bots in the order of the file. A name may occur more than once
    // and then stands for as many bots, but each must be a key of `campaignBots`.
    const auto readBots = [&](const JsonFields& team, std::string_view key) {
        std::vector<std::string> kinds;
        for (const JsonNode& name : team.list(key)) {
            const std::string& bot = readText(name, team.pathOf(key));
            if (!content.campaignBots.contains(bot)) team.fail(key, "names no campaign bot '" + bot + "'");
            kinds.push_back(bot);
        }
        return kinds;
    };
    // The second pass over the modes: their rewards were read above, but their bots could not be
    // checked until `campaignBots` was filled.
    for (const JsonMember& mode : modes.members()) {
        const JsonFields tutorial = modes.object(mode.Key);
        content.tutorialBots[mode.Key] = {readBots(tutorial, "playerBots"), readBots(tutorial, "enemyBots")};
    }
    const JsonList& stages = fields.list("campaign");
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const JsonFields stage(stages[i], format("campaign[{0}]", i));
        // Stages keep the order of the file.
        content.campaign.push_back(
            {stage.text("map"), stage.text("mode"), readBots(stage, "allies"), readBots(stage, "enemies")});
    }
    if (content.campaign.empty()) fields.fail("campaign", "must not be empty");
}

void readQuests(GameContent& content, const ContentFile& file) {
    const JsonFields fields = file.fields();
    content.questRefreshHours = fields.u32("refreshHours");
    const JsonFields keys = fields.object("rewardKeys");
    // One index serves the short key, the long key and both result arrays, so 0 is easy, 1 medium
    // and 2 hard everywhere.
    for (std::size_t i = 0; i < questKeys.size(); ++i) {
        content.questRewardKeys[i] = keys.u32(questShortKeys[i]);
        const JsonList& pool = fields.list(questKeys[i]);
        if (pool.empty()) fields.fail(questKeys[i], "must not be empty");
        for (const JsonNode& quest : pool) {
            const JsonList* pair = quest.asList();
            if (!pair || pair->size() != 2) fields.fail(questKeys[i], "a quest is [needed, type]");
            // In `[needed, type]` the count becomes a number, while the type stays JSON and is not
            // checked here.
            content.quests[i].push_back({readU32((*pair)[0], fields.pathOf(questKeys[i])), (*pair)[1]});
        }
    }
}

void readMatch(GameContent& content, const ContentFile& file) {
    const JsonFields fields = file.fields();
    MatchRules& rules = content.matchRules;
    rules.characterXpPerTeamPoint = fields.u32("characterXpPerTeamPoint");
    rules.characterXpMax = fields.u32("characterXpMax");
    // Both arrays are filled in the order of `outcomes`, and whoever reads them must use the same
    // index.
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        rules.teamPointsMultiplier[i] = fields.object("teamPointsMultiplier").real(outcomes[i]);
        rules.mmrChange[i] = fields.object("mmrChange").i32(outcomes[i]);
    }
    const JsonFields limits = fields.object("limits");
    const JsonFields perMinute = limits.object("perMinute");
    // The values are matched to the members by position. Since they are all whole numbers, a
    // changed order in the struct would shift the limits without a compile error.
    rules.limits = {limits.u32("longestModeSeconds"), limits.u32("marginSeconds"), limits.u32("playersPerTeam"),
                    perMinute.u32("teamPoints"),      perMinute.u32("weaponXp"),   perMinute.u32("amount"),
                    perMinute.u32("kills"),           perMinute.u32("events")};
    if (rules.limits.playersPerTeam == 0) limits.fail("playersPerTeam", "must be above 0");
}

// Builds a sorted table of keys with their value kinds, and a map from each technology kind to the
// position of the key it sets.
void readTechnologyValues(GameContent& content, const ContentFile& file) {
    static constexpr std::array<std::string_view, 4> valueKinds = {"percentage", "ushort", "threeA", "bool"};
    TechnologyValueTable& table = content.technologyValues;
    const JsonFields values = file.fields().object("values");
    for (const JsonMember& member : values.members()) {
        const std::string& kind = values.text(member.Key);
        if (std::ranges::find(valueKinds, kind) == valueKinds.end()) values.fail(member.Key, "unknown value kind");
        table.keys.emplace_back(member.Key, kind);
    }
    // Sorting has to come before the second loop. `lower_bound` needs the order, and the positions
    // stored in `kinds` would be wrong if keys moved later: `b` and `a` become `a` at 0 and `b` at
    // 1.
    std::ranges::sort(table.keys);
    const JsonFields kinds = file.fields().object("technologies");
    std::vector<bool> taken(table.keys.size());
    for (const JsonMember& member : kinds.members()) {
        const std::string& key = kinds.text(member.Key);
        // Compares by key alone and ignores the value kind. The result is the first key not less
        // than the wanted one, which may be a different key or the end, so the next line tests for
        // both.
        const auto found = std::ranges::lower_bound(table.keys, key, {}, [](const auto& entry) { return entry.first; });
        if (found == table.keys.end() || found->first != key) kinds.fail(member.Key, "names no key of the values");
        const auto index = std::size_t(found - table.keys.begin());
        // At most one technology kind may set a key; otherwise two kinds would write to the same
        // value.
        if (taken[index]) kinds.fail(member.Key, "sets a key that another kind sets");
        taken[index] = true;
        table.kinds.emplace(member.Key, index);
    }
}

// Runs after the assets are read, since it looks up the ids of the new player's character and
// items in `upgradables`.
void checkNewPlayer(const GameContent& content, const ContentFile& file) {
    const JsonFields fields = file.fields();
    const std::string& character = fields.text("character");
    if (!content.findUpgradable(character)) fields.fail("character", "is no character");
    // Selected weapons are keyed by character id, and both sides are already resolved from
    // `$name`, so they can be compared directly.
    if (!fields.object("selectedStartingWeapons").has(character))
        fields.fail("selectedStartingWeapons", "the selected character needs a starting weapon");
    std::size_t startingWeapons = 0;
    for (const JsonNode& guid : fields.list("upgradables")) {
        const Upgradable* upgradable = content.findUpgradable(readText(guid, fields.pathOf("upgradables")));
        if (!upgradable) fields.fail("upgradables", "names no character or weapon");
        // The comparison adds 1 for a starting weapon and 0 for anything else.
        startingWeapons += upgradable->kind == Upgradable::Kind::StartingWeapon;
    }
    if (startingWeapons < 2) fields.fail("upgradables", "a new player needs at least two starting weapons");
}

} // namespace

// The id follows from the name alone, so renaming an asset gives it a new id.
std::string assetGuid(std::string_view name) { return detrix::QGuid::fromName(name).asString(); }

// The keys are the ones that `toJson` writes, so what one produces the other can read. A new kind
// of reward has to be added to both, and to the same place in the positional list here.
Rewards Rewards::read(const JsonNode& node, std::string_view path) {
    const JsonFields fields(node, std::string(path));
    return {fields.u32("softCurrency"), fields.u32("hardCurrency"), fields.u32("skinTokens"), fields.u32("doublers"),
            fields.u32("researchTokens")};
}

JsonNode Rewards::toJson() const {
    return JsonObject{{"softCurrency", softCurrency},
                      {"hardCurrency", hardCurrency},
                      {"skinTokens", skinTokens},
                      {"doublers", doublers},
                      {"researchTokens", researchTokens}};
}

// Levels count from 0 here. Too little experience for any level gives 0 as well.
std::uint32_t LevelFormula::levelOf(std::uint32_t xp) const {
    const auto reached = detrix::credit::levelOf(hardcodedLevelXPs, xpForLevel, xp);
    return reached ? reached.get().level : 0;
}

std::uint32_t LevelUpResearchTokens::forLevel(std::uint32_t levelReached) const {
    return detrix::credit::levelUpResearchTokens(multiplier, addition, levelReached);
}

// Adds up the tokens of each level gained between the two amounts, so a jump over several levels
// pays for every one by its own number. Going from level 2 to 4 in the formula's count asks
// `levelsReached` about 3 and 5. If it names no level, the sum is 0.
std::uint64_t LevelUpResearchTokens::forXp(const LevelFormula& formula, std::uint32_t fromXp,
                                           std::uint32_t toXp) const {
    std::uint64_t tokens = 0;
    // Levels counted from 0 here and from 1 by the player.
    for (const std::uint64_t level :
         detrix::credit::levelsReached(formula.levelOf(fromXp) + 1, formula.levelOf(toXp) + 1))
        tokens += forLevel(std::uint32_t(level));
    return tokens;
}

// Sets at most one field and leaves the others at their defaults. An unknown type would give an
// empty reward, but `readChests` refuses such types.
Rewards WheelReward::toRewards() const {
    Rewards rewards;
    if (type == "soft-currency") rewards.softCurrency = amount;
    if (type == "research-token") rewards.researchTokens = amount;
    if (type == "doubler") rewards.doublers = amount;
    if (type == "skin-token") rewards.skinTokens = amount;
    return rewards;
}

// A VIP level above 2 makes `at` throw instead of reading past the array. The lambda picks the
// amount of an extension, not its cost.
std::uint32_t ChestRules::maxKeys(std::uint32_t vipLevel, std::uint32_t expandedStorageLevel) const {
    return detrix::credit::poolCap(
        maxChestKeys.at(vipLevel), storageExtensions,
        [](const std::pair<std::uint32_t, std::uint32_t>& extension) { return extension.first; }, expandedStorageLevel);
}

double ChestRules::incomePerSecond(std::uint32_t vipLevel) const {
    return detrix::credit::keysPerSecond(passiveIncomeRate.at(vipLevel), passiveIncomePeriodMs);
}

// Gives null for an unknown id. The pointer leads into this object's own table, so it must not be
// used after the content is gone.
const Upgradable* GameContent::findUpgradable(std::string_view guid) const {
    const auto found = upgradables.find(std::string(guid));
    return found == upgradables.end() ? nullptr : &found->second;
}

// Adds up the levels of all characters; weapons do not count. Characters at levels 3, 0 and 2 make
// a player of level 5. `at` finds each id because `readAssets` puts every listed character into
// both tables.
std::uint32_t GameContent::playerLevel(const std::function<std::uint32_t(const std::string&)>& xpOf) const {
    std::uint32_t level = 0;
    for (const std::string& guid : characters) level += upgradables.at(guid).levelFormula.levelOf(xpOf(guid));
    return level;
}

// A map's file name wins over another map's title. The empty text means that neither is known, so
// callers must test for it.
std::string GameContent::mapGuid(std::string_view nameOrTitle) const {
    const std::string key(nameOrTitle);
    if (const auto found = maps.find(key); found != maps.end()) return found->second;
    if (const auto found = mapTitles.find(key); found != mapTitles.end()) return found->second;
    return {};
}

std::shared_ptr<const GameContent> GameContent::load(const fs::path& contentDir, const fs::path& assetsDir) {
    // The object is writable only while it is being filled and is returned as const. An error
    // leaves by exception, so a half-filled object is never returned.
    auto content = std::make_shared<GameContent>();
    const AssetNames names(assetsDir);
    try {
        // The skill trees of the assets name their technologies' kinds.
        readTechnologyValues(*content, readContent(contentDir, "technology_values.yaml", names));
        // Made from the finished table, so it has to follow the line above.
        content->emptyTechnologies = content->technologyValues.emptyJson();
        readAssets(*content, assetsDir);
        readConfig(*content, readContent(contentDir, "config.yaml", names));
        readChests(*content, readContent(contentDir, "chests.yaml", names));
        readShop(*content, readContent(contentDir, "shop.yaml", names));
        readProgress(*content, readContent(contentDir, "progress.yaml", names));
        readQuests(*content, readContent(contentDir, "quests.yaml", names));
        readMatch(*content, readContent(contentDir, "match.yaml", names));
        const ContentFile player = readContent(contentDir, "player.yaml", names);
        checkNewPlayer(*content, player);
        // The whole file is kept as JSON with its references already resolved, and only after the
        // checks have passed.
        content->newPlayer = player.root;
    } catch (const FieldException& error) {
        // Errors of fields and of assets leave as one type, with their message kept, so a caller
        // can handle bad content in one place.
        throw ContentException(error.message());
    } catch (const AssetException& error) {
        throw ContentException(error.message());
    }
    return content;
}

} // namespace server
