/*
 * Holds a player's progress and changes it in place: balances, upgradables, technologies, starting
 * weapons and skin parts. The parser builds the whole state from one JSON object, after which the
 * unlock, currency and reward methods update it. Upgradables and technologies also have a
 * versioned value, bumped after a change so that a holder of an older version can tell that
 * something moved. Technologies are stored as an id with an active flag, and the rule that a row's
 * first slot is active by default is applied only when reading. Charging a cost does not check the
 * balance, so callers settle that beforehand.
 */
#include "online/records/state/game_state.h"

#include "core/exts/number_exts.h"
#include "online/records/config/server_game_config.h"
#include "online/wire/parsers_u.h"
#include "progression/data/database/kestrum_db.h"
#include "sim/data/assets/weapon_data.h"

namespace online {
namespace {

/// Balances stop at the ends of their range rather than wrap.
std::int32_t saturatingAdd(std::int32_t balance, std::int64_t amount) {
    // The sum is made in 64 bits and clamped afterwards, so it cannot overflow on the way:
    // 2147483640 plus 100 gives 2147483647. Below zero is within the range, so 50 minus 80 gives
    // -30.
    return LongExts::toIntClamped(std::int64_t{balance} + amount);
}

GameState::UnlockedTechnologies technologiesById(const std::vector<TechnologyState>& list) {
    GameState::UnlockedTechnologies byId;
    for (const auto& technology : list) {
        // A repeated id is refused even when both entries carry the same flag, and the message
        // shows both values.
        if (const bool* known = byId.find(technology.id)) {
            throw ArgumentException(format("Can't add duplicate key '{0}', current value={1}, new value={2}",
                                           technology.id, *known, technology.active));
        }
        byId.add(technology.id, technology.active);
    }
    return byId;
}

template <class T>
std::string entriesText(const T& dictionary) {
    std::string text;
    for (const auto& [key, value] : dictionary) {
        // Each entry adds at least its brackets, so the text is empty only before the first one
        // and no separator leads the list.
        text.append(text.empty() ? "" : ", ").append(format("[{0}, {1}]", key, value));
    }
    return text;
}

std::string entriesText(const GameState::SkinPartsByCharacter& dictionary) {
    std::string text;
    for (const auto& [key, value] : dictionary) {
        // The values here are shared pointers, so this overload prints the parts they point to.
        text.append(text.empty() ? "" : ", ").append(format("[{0}, {1}]", key, *value));
    }
    return text;
}

template <class D>
std::string versionedText(const GameState::Versioned<D>& versioned) {
    return format("Version(version: {0}, value: [{1}])", versioned.version, entriesText(*versioned.value));
}

QGuid slotId(const TechnologySlot& slot) { return slot.guid; }

} // namespace

// Members are initialised in the order of their declaration, not of this list, so the two shared
// maps must be declared before the versioned values built from them.
GameState::GameState(std::shared_ptr<UserState> user, const std::vector<UpgradableState>& upgradables,
                     UnlockedTechnologies unlockedTechnologies, SelectedStartingWeapons selectedStartingWeapons,
                     SkinPartsByCharacter skinParts)
    : user_(std::move(user)),
      upgradables_(std::make_shared<Upgradables>()),
      unlockedTechnologies_(std::make_shared<UnlockedTechnologies>(std::move(unlockedTechnologies))),
      upgradablesV_(Versioned<Upgradables>::a(upgradables_)),
      unlockedTechnologiesV_(Versioned<UnlockedTechnologies>::a(unlockedTechnologies_)),
      selectedStartingWeapons_(std::move(selectedStartingWeapons)),
      skinParts_(std::move(skinParts)) {
    // Methods such as useCurrency and ToString dereference user_ without a test and rely on this
    // check.
    if (!user_) throw ArgumentNullException("user");
    for (const auto& state : upgradables) upgradables_->add(state.guid, state);
}

GameState::~GameState() = default;

ConfigParser<std::shared_ptr<GameState>> GameState::parser(MMR mmr) {
    // The user parser depends on the given rating, so it is built for each call and captured by
    // copy; the returned parser may outlive this function.
    const auto userParser = UserState::parser(mmr);
    return Config::configParser().flatMapTry([userParser](const Config& c) {
        auto user = c.get("user", userParser);
        const auto upgradables = c.get("upgradables", UpgradableState::listParser());
        // The list becomes a map here, and a duplicate id throws before a state is constructed.
        auto technologies = technologiesById(c.get("technologies", TechnologyState::listParser()));
        auto startingWeapons = c.get("selectedStartingWeapons", ParsersU::weaponsDictParser());
        auto skinParts = c.get("skinParts", ParsersU::skinPartsDictParser());
        return std::make_shared<GameState>(std::move(user), upgradables, std::move(technologies),
                                           std::move(startingWeapons), std::move(skinParts));
    });
}

// A lookup that misses stores a fresh entry, so even reading can grow the map, and it does so
// without bumping the version. The result is a copy: changes to it reach the state only through
// updateUpgradableState.
UpgradableState GameState::upgradableState(const UpgradableGuid& guid) {
    if (const auto* known = upgradables_->find(guid)) return *known;
    return upgradables_->add(guid, UpgradableState::fresh(guid));
}

void GameState::updateUpgradableState(const UpgradableState& newState) {
    // The entry is replaced before the version moves, so whoever reacts to the new version finds
    // the new data.
    upgradables_->set(newState.guid, newState);
    upgradablesV_ = upgradablesV_.bump();
}

void GameState::unlockUpgradable(const UpgradableGuid& guid) { updateUpgradableState(upgradableState(guid).unlock()); }

void GameState::unlockUpgradableSoft(const UpgradableGuid& guid, UnlockCostSoft soft) {
    // The price is charged whether or not the upgradable was already unlocked, and without
    // comparing it with the balance.
    user_->softCurrency = saturatingAdd(user_->softCurrency, -std::int64_t{soft.softCurrency});
    unlockUpgradable(guid);
}

// Only the character is unlocked; the weapon is recorded as its starting choice, and its own
// unlock state is left untouched.
void GameState::unlockCharacter(const UpgradableGuid& character, const UpgradableGuid& weapon) {
    unlockUpgradable(character);
    setStartingWeapon(character, weapon);
}

void GameState::setStartingWeapon(const UpgradableGuid& characterGuid, const UpgradableGuid& weaponGuid) {
    selectedStartingWeapons_.set(characterGuid, weaponGuid);
}

Either<std::string, Handle<RangedWeaponDataAsset>> GameState::getStartingWeapon(
    const UpgradableGuid& characterGUID) const {
    const auto* weapon = selectedStartingWeapons_.find(characterGUID);
    // The left side covers only a missing selection. Once a weapon is selected, the outcome is
    // whatever the asset lookup returns.
    if (!weapon) return "no selected starting weapon for " + characterGUID.asString();
    return KestrumDB2::FindAsset<RangedWeaponDataAsset>(weapon->asString(), false);
}

std::shared_ptr<SkinParts> GameState::getSkinParts(const UpgradableGuid& characterGuid) {
    // The pointer is shared with the map, so edits made through it change this state directly,
    // with no version bumped.
    if (const auto* known = skinParts_.find(characterGuid)) return *known;
    return skinParts_.add(characterGuid, std::make_shared<SkinParts>());
}

std::shared_ptr<SkinParts> GameState::getSkinParts(const CharacterDataAsset& character) {
    return getSkinParts(character.guid);
}

TechnologyStateKind GameState::technologyStateWoDefaultTechs(QGuid technologyId) const {
    // The stored flag gives three states: no entry is Locked, false is Unlocked and true is
    // Active.
    const bool* active = unlockedTechnologies_->find(technologyId);
    if (!active) return TechnologyStateKind::Locked;
    return *active ? TechnologyStateKind::Active : TechnologyStateKind::Unlocked;
}

TechnologyStateKind GameState::technologyStateWoDefaultTechs(const TechnologySlot& slot) const {
    return technologyStateWoDefaultTechs(slotId(slot));
}

// The slot must be a reference to a member of the given row, because the first slot is recognised
// by its address; a copy of it would lose the default. Slots two and three simply report their
// stored state.
TechnologyStateKind GameState::technologyStateIncludingDefaultTechs(const TechnologySlots& slots,
                                                                    const TechnologySlot& slot,
                                                                    TechsCanBeAdditive techsCanBeAdditive) const {
    using enum TechnologyStateKind;
    const auto state = [&] {
        // The very first slot of the row, not merely an equal one.
        if (&slot != &slots.slot1) return technologyStateWoDefaultTechs(slot);
        if (technologyStateWoDefaultTechs(slot) == Active) return Active;
        const bool otherActive = technologyStateWoDefaultTechs(slots.slot2) == Active ||
                                 technologyStateWoDefaultTechs(slots.slot3) == Active;
        // The first slot fills in when no other is active. With nothing stored it is Active; once
        // slot2 is active it becomes Unlocked, even if its own id has no entry.
        return otherActive ? Unlocked : Active;
    }();
    // In an additive row, being unlocked is enough to count, so the first slot stays Active beside
    // an active slot2. A Locked slot is not raised.
    if (techsCanBeAdditive.b && slots.canBeAdditive && state == Unlocked) return Active;
    return state;
}

TechNo GameState::technologiesUnlockedFor(const data::Technologies& allTechnologies) const {
    std::uint32_t count = 0;
    for (const auto& row : allTechnologies.levels) {
        // Presence in the map is what counts, so inactive technologies are included, while a first
        // slot that is active only by default is not.
        count += row.unlockedCount([&](QGuid id) { return unlockedTechnologies_->find(id) != nullptr; });
    }
    return {count};
}

void GameState::unlockTechnology(const TechnologySlot& technology, bool active) {
    // Other slots of the same row keep their flags; a caller that wants a single active slot turns
    // the others off with deactivateIfActive.
    unlockedTechnologies_->set(slotId(technology), active);
    unlockedTechnologiesV_ = unlockedTechnologiesV_.bump();
}

void GameState::deactivateIfActive(const TechnologySlot& technology) {
    // A missing id is not added, since an entry with false would turn Locked into Unlocked. The
    // version is bumped even when nothing changed.
    if (bool* active = unlockedTechnologies_->find(slotId(technology))) *active = false;
    unlockedTechnologiesV_ = unlockedTechnologiesV_.bump();
}

TechnologyValues GameState::activeTechnologyValues(const data::Technologies& technologies,
                                                   TechsCanBeAdditive techsCanBeAdditive) const {
    TechnologyValues sum = TechnologyValues::empty;
    for (const auto& row : technologies.levels) {
        for (const TechnologySlot* slot : row.slots()) {
            // The slot is passed on by reference from the row's own pointers, which keeps the
            // address test for the first slot working.
            if (technologyStateIncludingDefaultTechs(row, *slot, techsCanBeAdditive) == TechnologyStateKind::Active) {
                sum = sum + slot->technology.values();
            }
        }
    }
    return sum;
}

// Adds up the levels of all configured characters, so levels 3, 5 and 1 give 9. It cannot be
// const, because looking up a character without an entry stores a fresh one.
Level GameState::playerLevel(const GameConfigAsset& gameConfig) {
    std::int32_t level = 0;
    for (const auto& character : gameConfig.charactersData.characters) {
        const auto xp = upgradableState(character->guid).xp;
        const std::int32_t characterLevel = character->levelFormula.apply(xp).level;
        level = saturatingAdd(level, characterLevel);
    }
    return Level(static_cast<std::uint32_t>(level));
}

bool GameState::enoughHardCurrency(UnlockCostHard cost) const {
    // Both sides are widened to signed 64 bits, so a negative balance stays negative in the
    // comparison. A balance equal to the cost is enough.
    return std::int64_t{user_->hardCurrency} >= std::int64_t{cost.hardCurrency};
}

void GameState::useCurrency(const IUnlockCostShopOffer& unlockCost) {
    std::visit(
        [&]<class Cost>(const Cost& cost) {
            // The cost type is resolved at compile time. Any type not named here lands in the last
            // branch, so a new one without a softCurrency field fails to compile rather than
            // charging the wrong balance.
            if constexpr (std::is_same_v<Cost, UnlockCostHard>) {
                user_->hardCurrency = saturatingAdd(user_->hardCurrency, -std::int64_t{cost.hardCurrency});
            } else if constexpr (std::is_same_v<Cost, UnlockCostSkinTokens>) {
                // Widening comes before the minus sign, so the negation happens in signed 64 bits
                // and cannot wrap.
                user_->skinTokens = saturatingAdd(user_->skinTokens, -std::int64_t{cost.skinTokens});
            } else {
                user_->softCurrency = saturatingAdd(user_->softCurrency, -std::int64_t{cost.softCurrency});
            }
        },
        unlockCost);
}

void GameState::useCurrency(const IUnlockCostBase& unlockCost) {
    // Research tokens are handled here because they are not among the shop offer costs; the rest
    // sits in a nested variant, which the other overload unpacks.
    if (const auto* research = std::get_if<UnlockCostResearchTokens>(&unlockCost)) {
        user_->researchTokens = saturatingAdd(user_->researchTokens, -std::int64_t{research->tokens});
    } else {
        useCurrency(std::get<IUnlockCostShopOffer>(unlockCost));
    }
}

void GameState::claimReward(const Rewards& r, const char* member, const char* file, int line) {
    using Extensions::UIntExts::toIntOrLog;
    const auto add = [&](std::int32_t& balance, std::uint32_t amount) {
        // Reward amounts are unsigned and balances signed, so each amount is converted first. The
        // caller's member, file and line go along so that a log entry points to where the reward
        // was claimed.
        balance = saturatingAdd(balance, toIntOrLog(amount, LogSeverity::Error, member, file, line));
    };
    add(user_->softCurrency, r.softCurrency);
    add(user_->hardCurrency, r.hardCurrency);
    add(user_->skinTokens, r.skinTokens);
    add(user_->doublers, r.doublers);
    add(user_->researchTokens, r.researchTokens);
}

void GameState::claimWheelOfFortuneReward(Same8<>::Index index, const ServerGameConfig& serverGameConfig) {
    claimReward(serverGameConfig.chests.wheelOfFortuneRewards[index].toRewards());
}

std::int32_t GameState::GetHashCode() const {
    // Null is tolerated here although the constructor refuses it.
    std::int32_t hash = user_ ? user_->GetHashCode() : 0;
    for (const std::int32_t field :
         {inboxMessages_.GetHashCode(), hashOf(upgradables_), hashOf(unlockedTechnologies_), hashOf(upgradablesV_),
          hashOf(unlockedTechnologiesV_), hashOf(selectedStartingWeapons_), hashOf(skinParts_)}) {
        hash = combineHash(hash, field);
    }
    return hash;
}

// The upgradables and the technologies appear twice, once plain and once inside their versioned
// value.
std::string GameState::ToString() const {
    return "GameState(user: " + user_->ToString() + ", inboxMessages: " + inboxMessages_.ToString() +
           ", upgradables: [" + entriesText(*upgradables_) + "], unlockedTechnologies: [" +
           entriesText(*unlockedTechnologies_) + "], selectedStartingWeapons: [" +
           entriesText(selectedStartingWeapons_) + "], skinParts: [" + entriesText(skinParts_) +
           "], upgradablesV: " + versionedText(upgradablesV_) +
           ", unlockedTechnologiesV: " + versionedText(unlockedTechnologiesV_) + ")";
}

// Gathers the character's technologies and those of each configured weapon, not just the selected
// one. Weapon entries are keyed by the address of the weapon's settings, so the result must not be
// used after those settings are gone.
ActiveTechnologies activeTechnologiesOf(const CharacterDataAsset& character, const GameConfigAsset& gameConfig,
                                        const GameState& state, TechsCanBeAdditive techsCanBeAdditive) {
    ActiveTechnologies active;
    active.character = state.activeTechnologyValues(character.technologies, techsCanBeAdditive);
    for (const auto& weapon : gameConfig.weapons.allWeapons()) {
        // The configured list may hold null entries, which contribute nothing.
        if (!weapon) continue;
        active.weapon.add(&weapon->Settings(), state.activeTechnologyValues(weapon->technologies, techsCanBeAdditive));
    }
    return active;
}

} // namespace online
