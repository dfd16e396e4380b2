/*
 * Checks a requested local match against the game's content and stores a checked one for the map
 * loading tester. The steps build on each other: the map decides which modes are valid, and the
 * mode may decide the number of players. checkMatchChoice stores nothing and returns the first
 * problem as text on the left, so a caller can show it and leave the settings as they were.
 * applyMatchChoice does no checking of its own.
 */
#include "game/tester/match_choice.h"

#include "game/match/loading/local_session_testing.h"
#include "game/tester/map_loading_tester.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/maps/game_content.h"
#include "sim/state/entities/character.h"

namespace game {
namespace {

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept: "a/b"
// gives "b" and "b" stays "b".
std::string stemOf(const std::string& name) { return name.substr(name.rfind('/') + 1); }

std::string choicesText(std::string_view option, std::string_view given, const std::vector<std::string>& names,
                        std::string_view where = {}) {
    std::string text = format("Unknown {0} '{1}'{2}. The choices are:", option, given, where);
    for (const auto& name : names) text += "\n  " + name;
    return text;
}

// Three outcomes: nothing wanted is a right with None, a match is a right with the asset's guid,
// and an unknown name is a left listing the choices. Names are compared by their last path part,
// with case, and the first match wins.
template <class Asset>
Either<std::string, Option<std::string>> findGuid(std::string_view option, const Option<std::string>& wanted,
                                                  const std::vector<const Asset*>& assets) {
    if (!wanted) return Option<std::string>();
    std::vector<std::string> names;
    for (const Asset* asset : assets) {
        if (stemOf(asset->name) == wanted.get()) return some(asset->guid);
        names.push_back(stemOf(asset->name));
    }
    return choicesText(option, wanted.get(), names);
}

/// A mode that is made for a number of players of its own: the tutorial is for the player and a guide, a bot that walks
/// the lessons ahead.
Option<std::int32_t> playersOf(GameMode mode) { return mode == GameMode::Tutorial ? some(2) : None; }

} // namespace

Either<std::string, CheckedMatchChoice> checkMatchChoice(const MatchChoice& choice, const MatchChoice& defaults,
                                                         const detrix::GameContent& content) {
    CheckedMatchChoice checked;
    // With neither a choice nor a default the name is empty and goes through the same lookup as
    // any other.
    checked.map = choice.map.getOrElse(defaults.map.getOrElse(""));
    const BakedMap* map = content.findMap(checked.map);
    if (!map) {
        std::vector<std::string> names;
        for (const BakedMap& known : content.maps()) names.push_back(known.name);
        return choicesText("map", checked.map, names);
    }
    std::vector<std::string> modes;
    for (const GameMode mode : map->extras->gameModes().supported()) modes.push_back(toText(mode));
    // An explicit mode that is unknown or missing on this map is an error. A default one is
    // dropped without a message, which leaves checked.mode as None.
    if (const auto& wanted = choice.mode ? choice.mode : defaults.mode) {
        const Option<GameMode> mode = parseEnum<GameMode>(wanted.get());
        if (mode && map->supports(mode.get())) {
            checked.mode = mode;
        } else if (choice.mode) {
            return choicesText("mode", wanted.get(), modes, format(" on {0}", map->name));
        }
    }
    // Without a mode the tester plays the map's first.
    const auto supported = map->extras->gameModes().supported();
    // The condition is the whole "mode or empty list" test: a checked mode is taken as it is, an
    // empty list leaves None, and otherwise the map's first mode counts as played.
    const Option<GameMode> played = checked.mode || supported.empty() ? checked.mode : some(supported.front());
    const Option<std::int32_t> ownCount = played ? playersOf(played.get()) : None;
    // The order is the explicit count, the mode's own, the default, then 1. For a Tutorial with a
    // default of 6 this gives 2, while an explicit 4 stays 4 and goes on to the range check.
    checked.players = choice.players.getOrElse(ownCount.getOrElse(defaults.players.getOrElse(1)));
    if (checked.players < 1 || checked.players > Character::MAX_COUNT)
        return format("A match holds 1 to {0} players, not {1}.", Character::MAX_COUNT, checked.players);
    const auto character =
        findGuid("character", choice.character ? choice.character : defaults.character, content.characters());
    if (character.isLeft()) return character.unsafeGetLeft();
    checked.character = character.unsafeGetRight();
    const auto weapon = findGuid("weapon", choice.weapon ? choice.weapon : defaults.weapon, content.starterWeapons());
    if (weapon.isLeft()) return weapon.unsafeGetLeft();
    checked.weapon = weapon.unsafeGetRight();
    return checked;
}

// Options that are None are stored as None too, so a mode, character or weapon left from an
// earlier choice does not carry over.
void applyMatchChoice(const CheckedMatchChoice& choice) {
    LocalSessionTesting::playersInLocalMode().setValue(choice.players);
    LocalSessionTesting::gameModeInLocalMode().setValue(choice.mode);
    LocalSessionTesting::character().setValue(
        choice.character.map([](std::string guid) { return CharacterDataLink(std::move(guid)); }));
    LocalSessionTesting::startingWeapon().setValue(
        choice.weapon.map([](std::string guid) { return RangedWeaponDataLink(std::move(guid)); }));
    MapLoadingTester::mapOverride() = some(choice.map);
}

} // namespace game
