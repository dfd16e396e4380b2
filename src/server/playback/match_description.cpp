/*
 * Builds a MatchDescription from the JSON of a matched message. Control starts in describeMatch,
 * which reads the mode, the limits and the map; teamOf reads the users and bots of a team, and
 * participantOf the fields that both share, down to weapons and their technologies. Weapons, the
 * map and the simulation configuration are looked up among the installed assets, so those must be
 * in place before the first call. The helpers throw FormatException for a value that they cannot
 * resolve, and describeMatch turns a FieldException from the JSON reading into the same type.
 */
#include "server/playback/match_description.h"

#include "core/exts/encodings.h"
#include "platform/lockstep/assets/asset_database.h"
#include "platform/lockstep/physics/map.h"
#include "platform/lockstep/physics/settings.h"
#include "server/content/json_fields.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/match/technology_values.h"
#include "sim/values/game_mode_names.h"

namespace server {
namespace {

using namespace detrix;

GameMode modeNamed(const std::string& name) {
    if (const auto mode = gameModeNamed(name)) return mode.get();
    fail<FormatException>("The match has the unknown mode '{0}'.", name);
}

QGuid guidOf(const std::string& text) {
    QGuid id;
    if (!QGuid::tryParseAllocating(text, id)) fail<FormatException>("'{0}' is no id.", text);
    return id;
}

// The cast gives null for an asset of another type, so the guid of something that is no ranged
// weapon is refused just as an unknown one is.
AssetRefRangedWeaponData weaponOf(const std::string& guid) {
    const auto* weapon = assetCast<RangedWeaponData>(assetLookup::byGuid(guid));
    if (!weapon) fail<FormatException>("The match names the unknown weapon '{0}'.", guid);
    return weapon;
}

Percentage percentageOf(const std::string& text) {
    FP value;
    if (!FP::tryParse(text, value)) fail<FormatException>("'{0}' is not a decimal number.", text);
    return Percentage(value);
}

/// Every key, as the server writes them: a percentage as decimal text, a count or a variant as a number, a switch as
/// a bool.
TechnologyValues technologiesOf(const JsonFields& fields) {
    TechnologyValues values = TechnologyValues::empty;
    // The keys come from the simulation's own table and not from the message, so a key in the
    // message that the table lacks is passed over without an error. Each update returns a new set
    // of values, which replaces the one before it.
    for (const IValue* meta : technologyMetaValues()) {
        const std::string_view key = meta->name;
        values = ValueExts::match(
            *meta, [&](const auto& value) { return value.update(values, percentageOf(fields.text(key))); },
            [&](const auto& value) {
                const std::uint32_t count = fields.u32(key);
                // Checked before the narrowing below, which would otherwise wrap: 65536 would
                // become a count of 0.
                if (count > UINT16_MAX) fields.fail(key, "out of range");
                return value.update(values, std::uint16_t(count));
            },
            [&](const auto& value) { return value.update(values, fields.boolean(key)); },
            [&](const auto& value) {
                const std::uint32_t variant = fields.u32(key);
                // C is taken as the highest variant; a greater number would make an enum value
                // that has no name. An enumerator added after it has to move this bound.
                if (variant > std::uint32_t(ThreeAType::C)) fields.fail(key, "out of range");
                return value.update(values, ThreeAType(variant));
            });
    }
    return values;
}

// Reads what users and bots have in common. The caller adds the rest: nonce hash, level and rating
// for a user, rating and technology overrides for a bot.
template <class Participant>
Participant participantOf(const JsonFields& entry) {
    Participant participant;
    const JsonFields skin = entry.object("skinnedCharacter");
    participant.skinnedCharacter.character = CharacterDataLink(skin.text("character"));
    for (const JsonNode& item : skin.list("skinItems"))
        participant.skinnedCharacter.skinItems.push_back(guidOf(readText(item, skin.pathOf("skinItems"))));
    participant.name = entry.text("name");
    participant.startingWeapon = weaponOf(entry.text("startingWeapon"));
    const JsonFields weapons = entry.object("weaponTechnologies");
    // The member names are themselves weapon guids, so one unknown weapon among them fails the
    // whole match.
    for (const JsonMember& weapon : weapons.members())
        participant.weaponTechnologies.add(weaponOf(weapon.Key), technologiesOf(weapons.object(weapon.Key)));
    participant.characterTechnology = technologiesOf(entry.object("characterTechnologies"));
    const std::uint32_t difficulty = entry.u32("botDifficulty");
    if (difficulty > UINT16_MAX) entry.fail("botDifficulty", "out of range");
    participant.botDifficulty = BotDifficulty(std::uint16_t(difficulty));
    // Null leaves the option as it was constructed, while a number, 0 included, sets it.
    if (!entry.node("pastSeasonFrame").isNull()) participant.pastSeasonFrame = some(entry.i32("pastSeasonFrame"));
    return participant;
}

// None stands for no override, which differs from an override of zero: null gives None, the text
// "0" gives a percentage of 0.
PercentageOption overrideOf(const JsonFields& overrides, std::string_view key) {
    if (overrides.node(key).isNull()) return None;
    return some(percentageOf(overrides.text(key)));
}

ServerTeamComposition teamOf(const JsonFields& team) {
    ServerTeamComposition composition;
    const JsonFields users = team.object("users");
    // The member names are the users' ids and become the keys of the composition; a name that does
    // not parse as a guid is refused.
    for (const JsonMember& member : users.members()) {
        const JsonFields entry = users.object(member.Key);
        auto user = participantOf<ServerPlayerData>(entry);
        user.nonceHash = Base64::decode(entry.text("nonceHash"));
        user.level = Level(entry.u32("level"));
        // A user's rating lies one level down, in the "glicko" object, whereas a bot carries its
        // own directly as "mmr".
        user.mmr = MMR{entry.object("glicko").i32("ranking")};
        composition.users.add(guidOf(member.Key), std::move(user));
    }
    const JsonFields bots = team.object("bots");
    for (const JsonMember& member : bots.members()) {
        const JsonFields entry = bots.object(member.Key);
        auto bot = participantOf<ServerBotData>(entry);
        bot.mmr = MMR{entry.i32("mmr")};
        const JsonFields overrides = entry.object("overridenTechValues");
        // Filled by position, so the order of the keys must follow the order of the fields in the
        // target. All six values have the same type, and the compiler would not notice two of them
        // swapped.
        bot.overridenTechValues = {overrideOf(overrides, "psm"), overrideOf(overrides, "dmg"),
                                   overrideOf(overrides, "md"),  overrideOf(overrides, "es"),
                                   overrideOf(overrides, "ms"),  overrideOf(overrides, "rd")};
        composition.bots.add(guidOf(member.Key), std::move(bot));
    }
    return composition;
}

// Returns the first configuration that the database lists. The reference points into the
// database's asset, and describeMatch stores its address, so the assets must outlive the
// descriptions made from them.
const SimulationConfig& simulationConfig() {
    for (const auto& asset : AssetDatabase::current().all()) {
        if (const auto* config = assetCast<SimulationConfig>(asset.get())) return *config;
    }
    fail<FormatException>("The assets hold no simulation configuration.");
}

} // namespace

MatchDescription describeMatch(const JsonNode& matched) {
    try {
        const JsonFields fields(matched, "matched");
        const JsonFields teams = fields.object("gameModeWithTeams");
        const GameMode mode = modeNamed(teams.text("gameMode"));
        UShortOption pointsLimit;
        // Null leaves the limit unset, whereas 0 is passed on as an override of 0. The time limit
        // below follows the same rule.
        if (!fields.node("pointsLimitOverride").isNull()) {
            const std::uint32_t points = fields.u32("pointsLimitOverride");
            if (points > UINT16_MAX) fields.fail("pointsLimitOverride", "out of range");
            pointsLimit = some(std::uint16_t(points));
        }
        DurationOption timeLimit;
        if (!fields.node("timeLimitOverride").isNull()) timeLimit = some(Duration(fields.i32("timeLimitOverride")));

        MatchDescription description;
        // Any other text than "teamBased" takes the branch without teams. In both branches the
        // conversion of the mode must succeed, so a type and a mode that contradict each other are
        // refused instead of building the wrong kind of game data.
        if (teams.text("type") == "teamBased") {
            const auto teamMode = GameModeExts::toTeamGameMode(mode);
            if (!teamMode) fail<FormatException>("A match of teams has a mode without them.");
            description.serverGameData = std::make_shared<ServerGameData::TeamBased>(
                teamMode.get(), teamOf(teams.object("teamA")), teamOf(teams.object("teamB")), pointsLimit, timeLimit);
        } else {
            const auto soloMode = GameModeExts::toNonTeamGameMode(mode);
            if (!soloMode) fail<FormatException>("A match without teams has a mode of teams.");
            description.serverGameData = std::make_shared<ServerGameData::NonTeamBased>(
                soloMode.get(), teamOf(teams.object("team")), pointsLimit, timeLimit);
        }
        const std::string& map = fields.text("map");
        // Looked up only to prove that the map is there and is a map; the link further down is
        // made from the guid's text.
        if (!assetCast<lockstep::Map>(assetLookup::byGuid(map)))
            fail<FormatException>("The match is on the unknown map '{0}'.", map);
        description.runtimeConfig.Seed = fields.i32("rngSeed");
        description.runtimeConfig.Map = AssetLink<lockstep::Map>(map);
        description.runtimeConfig.SimulationConfig = &simulationConfig();
        return description;
    } catch (const FieldException& error) {
        fail<FormatException>("The matched message does not read: {0}", error.message());
    }
}

} // namespace server
