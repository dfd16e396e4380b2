/*
 * Keeps a developer's choices for local matches in the player's stored preferences and hands them
 * out as Refs that can be read and written. Stored binds each setting to its key, and the public
 * methods wrap those values, turning stored integers and strings into game types where needed.
 * None stands for no choice, and the "use" setters switch between None and a starting value.
 */
#include "game/match/loading/local_session_testing.h"

#include "toolkit/prefs/pref_val_storage.h"
#include "toolkit/runtime.h"

namespace game {
namespace {

struct Stored {
    PrefValStorage store = PrefValStorage::player();
    // The default of 1 is the local player without bots.
    PrefVal<std::int32_t> players = store.integer("GameMapData:editorLocalSessionPlayers", 1);
    PrefVal<Option<std::int32_t>> gameMode = store.opt("GameMapData:gameMode", None, SerializedRW::integer());
    PrefVal<Option<std::string>> character = store.opt("GameMapData:character", None, SerializedRW::str());
    PrefVal<bool> sameCharacterForBots = store.boolean("GameMapData:sameCharacterForBots", false);
    PrefVal<Option<std::string>> startingWeapon = store.opt("GameMapData:startingWeapon", None, SerializedRW::str());
    PrefVal<Option<EditorQuests>> quests = store.opt("GameMapData:editorQuests", None, EditorQuests::rw());
};

const Stored& stored() { return untilReset<Stored>(); }

// Builds a two-way view of a stored option: reading converts with show, writing with keep, and
// None passes through both unconverted. The Ref holds no copy of the value, so each read asks the
// stored preference again.
template <class Shown, class Kept>
Ref<Option<Shown>> viewOf(const PrefVal<Option<Kept>>& kept, Shown (*show)(Kept), Kept (*keep)(Shown)) {
    return {[kept, show] { return kept.value().map(show); },
            [kept, keep](const Option<Shown>& shown) { kept.setValue(shown.map(keep)); }};
}

template <class Link>
Ref<Option<Link>> asLink(const PrefVal<Option<std::string>>& guid) {
    return viewOf<Link, std::string>(
        guid, [](std::string text) { return Link(std::move(text)); }, [](Link link) { return link.guid; });
}

} // namespace

Ref<std::int32_t> LocalSessionTesting::playersInLocalMode() { return stored().players; }

Ref<Option<GameMode>> LocalSessionTesting::gameModeInLocalMode() {
    // The mask keeps the low byte of the stored number, so 257 is read as the mode with value 1.
    return viewOf<GameMode, std::int32_t>(
        stored().gameMode, [](std::int32_t number) { return static_cast<GameMode>(number & 0xFF); },
        [](GameMode mode) { return static_cast<std::int32_t>(mode); });
}

Ref<Option<CharacterDataLink>> LocalSessionTesting::character() {
    return asLink<CharacterDataLink>(stored().character);
}

Ref<bool> LocalSessionTesting::sameCharacterForBots() { return stored().sameCharacterForBots; }

Ref<Option<RangedWeaponDataLink>> LocalSessionTesting::startingWeapon() {
    return asLink<RangedWeaponDataLink>(stored().startingWeapon);
}

Ref<Option<EditorQuests>> LocalSessionTesting::editorQuests() { return stored().quests; }

// Turning the switch off stores None, so the mode chosen before is lost and turning it on again
// starts from Deathmatch.
void LocalSessionTesting::setUseSpecifiedGameModeEditor(bool use) const {
    gameModeInLocalMode().setValue(use ? some(GameMode::Deathmatch) : None);
}

void LocalSessionTesting::setUseCharacterEditor(bool use) const {
    character().setValue(use ? some(CharacterDataLink()) : None);
}

void LocalSessionTesting::setUseStartingWeaponEditor(bool use) const {
    startingWeapon().setValue(use ? some(RangedWeaponDataLink()) : None);
}

} // namespace game
