/*
 * Builds the JSON entries that describe users and bots to a client, for matched messages and for
 * the game progress of the login reply. A user's entry is derived from the stored player state,
 * while a bot's comes from its content definition and a name chosen by the caller. `BotNamer`
 * carries the names already taken from one bot to the next, so the order of the calls decides who
 * gets the plain name and who a numbered one. The login reply reuses the bot entries to fill in
 * the tutorials.
 */
#include "server/game/matched.h"

#include "core/exts/encodings.h"
#include "server/game/rules.h"
#include "sim/values/byte_tools.h"

namespace server {

namespace {

std::string nameOf(const PlayerState& state) { return state.nickname ? state.nickname.unsafeGet() : "Player"; }

} // namespace

std::string startingWeaponOf(const PlayerState& state) {
    const auto weapon = state.selectedStartingWeapons.find(state.character);
    return weapon == state.selectedStartingWeapons.end() ? "" : weapon->second;
}

JsonNode matchedBotJson(const GameContent& content, const CampaignBot& bot, std::string name) {
    JsonObject weaponTechnologies;
    // Keyed by the bot's weapon, with the same empty values that its character gets: a bot plays
    // without technologies.
    weaponTechnologies.set(bot.weapon, content.emptyTechnologyValues());
    return JsonObject{
        {"skinnedCharacter", JsonObject{{"character", bot.character}, {"skinItems", JsonList{}}}},
        {"name", std::move(name)},
        {"characterTechnologies", content.emptyTechnologyValues()},
        {"weaponTechnologies", std::move(weaponTechnologies)},
        {"startingWeapon", bot.weapon},
        {"botDifficulty", bot.difficulty},
        {"pastSeasonFrame", nullptr},
        {"mmr", bot.mmr},
        {"overridenTechValues",
         JsonObject{
             {"psm", nullptr}, {"dmg", nullptr}, {"md", nullptr}, {"es", nullptr}, {"ms", nullptr}, {"rd", nullptr}}}};
}

void BotNamer::reserveUser(const JsonNode& user) {
    // An entry without a text name reserves nothing, but the node itself must be an object, as the
    // result of `asObject` is used unchecked.
    if (const JsonNode* name = user.asObject()->find("name"); name && name->asText()) reserve(*name->asText());
}

std::string BotNamer::nameFor(const CampaignBot& bot) {
    std::string name = bot.name;
    // Each number is tried on the kind's own name, not on the last attempt: with "Rex" and "Rex 2"
    // taken, the next is "Rex 3", not "Rex 2 3".
    for (int number = 2; taken_.contains(name); ++number) name = format("{0} {1}", bot.name, number);
    taken_.insert(name);
    return name;
}

JsonNode matchedUserJson(const GameContent& content, const PlayerState& state, std::string_view nonce, MatchKind kind) {
    const bool additive = kind == MatchKind::Campaign ? content.techsCanBeAdditiveCampaign : content.techsCanBeAdditive;
    const auto valuesOf = [&](const std::string& guid) {
        const Upgradable* owner = content.findUpgradable(guid);
        // An id that the content does not know still gets a full set of empty values, so the entry
        // keeps its shape.
        return owner ? activeTechnologyValues(content, *owner, state, additive) : content.emptyTechnologyValues();
    };
    const std::string startingWeapon = startingWeaponOf(state);
    JsonObject weaponTechnologies;
    // With no weapon chosen for the character, the object stays empty instead of gaining an entry
    // under an empty key.
    if (!startingWeapon.empty()) weaponTechnologies.set(startingWeapon, valuesOf(startingWeapon));
    JsonList skinItems;
    if (const auto parts = state.skinParts.find(state.character); parts != state.skinParts.end())
        for (const auto& [part, itemType] : parts->second.active) skinItems.push_back(part);
    const auto nonceBytes = Base64::decode(nonce);
    // The hash is taken over the decoded bytes, not over the Base64 text. Whoever compares hashes
    // must decode the nonce first, or the two will not match.
    const auto digest = detrix::CryptoHash::sha256(nonceBytes);
    return JsonObject{
        {"nonceHash", Base64::encode(std::span<const std::uint8_t>(digest))},
        {"skinnedCharacter", JsonObject{{"character", state.character}, {"skinItems", std::move(skinItems)}}},
        {"name", nameOf(state)},
        {"characterTechnologies", valuesOf(state.character)},
        {"weaponTechnologies", std::move(weaponTechnologies)},
        {"startingWeapon", startingWeapon},
        {"botDifficulty", 0u},
        {"level", playerLevel(content, state)},
        {"pastSeasonFrame", nullptr},
        {"glicko", JsonObject{{"ranking", state.mmr}}}};
}

JsonNode gameProgressJson(const GameContent& content, const PlayerState& state) {
    // The content is shared and constant, so the progress, its tutorials and each tutorial are
    // copied, changed and set back from the inside out. Setting only the inner copy would leave
    // the reply unchanged.
    JsonObject progress = *content.gameProgress.asObject();
    JsonObject tutorials = *progress.find("gameModeTutorials")->asObject();
    for (const auto& [mode, bots] : content.tutorialBots) {
        // A new namer for each mode: names are unique within one tutorial and may appear again in
        // another.
        BotNamer namer;
        namer.reserve(nameOf(state));
        const auto botData = [&](const std::vector<std::string>& kinds) {
            JsonList entries;
            for (const std::string& kind : kinds) {
                const CampaignBot& bot = content.campaignBots.at(kind);
                entries.push_back(matchedBotJson(content, bot, namer.nameFor(bot)));
            }
            return entries;
        };
        // Each mode in `tutorialBots` must also be in the content's `gameModeTutorials`, since the
        // lookup is used without a check.
        JsonObject tutorial = *tutorials.find(mode)->asObject();
        // Filled before the enemies from the same namer, so where both sides hold a bot of one
        // kind, the player's side gets the plain name and the enemy's the numbered one.
        tutorial.set("playerBots", botData(bots.playerBots));
        tutorial.set("enemyBots", botData(bots.enemyBots));
        tutorials.set(mode, std::move(tutorial));
    }
    progress.set("gameModeTutorials", std::move(tutorials));
    return progress;
}

} // namespace server
