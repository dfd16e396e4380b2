#pragma once

#include "core/collections/dictionary.h"
#include "online/records/state/inbox.h"
#include "online/records/state/skin_parts.h"
#include "online/records/state/upgradable_state.h"
#include "online/records/state/user_state.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/metagame/active_technologies.h"
#include "progression/metagame/economy/rewards.h"
#include "progression/metagame/economy/same8.h"
#include "progression/metagame/economy/unlock_costs.h"
#include "progression/metagame/technologies/ladders.h"

namespace online {

class ServerGameConfig;

/// The state of one technology slot.
enum class TechnologyStateKind : std::int32_t { Locked = 0, Unlocked = 1, Active = 2 };
QEL_ENUM_NAMES(TechnologyStateKind, Locked, Unlocked, Active)

/// The player's progression: the user record, the inbox, every character and weapon, the unlocked technologies, the
/// chosen starting weapons and the skin parts. One object for the whole session, read from the login reply and then
/// changed in place on the main thread; never copied.
class GameState {
public:
    using UserState = online::UserState;
    using UpgradableState = online::UpgradableState;
    using TechnologyState = online::TechnologyState;
    using TechnologyFor = online::TechnologyFor;
    using SkinParts = online::SkinParts;
    using InboxMessages = online::InboxMessages;
    using DBChestKeys = online::DBChestKeys;
    using Chest = online::Chest;
    using Chests = online::Chests;
    using ChestIdx = online::ChestIdx;
    using TechnologyStateKind = online::TechnologyStateKind;
    using UpgradableType = game::UpgradableType;

    using Upgradables = Dictionary<UpgradableGuid, UpgradableState>;
    using UnlockedTechnologies = Dictionary<QGuid, bool>;
    using SelectedStartingWeapons = Dictionary<UpgradableGuid, UpgradableGuid>;
    using SkinPartsByCharacter = Dictionary<UpgradableGuid, std::shared_ptr<SkinParts>>;
    /// The very dictionary of the state with a counter; equal when both the counter and the object are the same.
    template <class D>
    using Versioned = Version<std::shared_ptr<const D>>;

    /// Throws for a guid that comes twice.
    GameState(std::shared_ptr<UserState> user, const std::vector<UpgradableState>& upgradables,
              UnlockedTechnologies unlockedTechnologies, SelectedStartingWeapons selectedStartingWeapons,
              SkinPartsByCharacter skinParts);
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;
    ~GameState();

    /// Reads the "state" object of the login reply. A new parser for each rating.
    static ConfigParser<std::shared_ptr<GameState>> parser(MMR mmr);

    const std::shared_ptr<UserState>& user() const { return user_; }
    InboxMessages& inboxMessages() { return inboxMessages_; }
    const InboxMessages& inboxMessages() const { return inboxMessages_; }
    const Upgradables& upgradables() const { return *upgradables_; }
    const UnlockedTechnologies& unlockedTechnologies() const { return *unlockedTechnologies_; }
    const Versioned<Upgradables>& upgradablesV() const { return upgradablesV_; }
    const Versioned<UnlockedTechnologies>& unlockedTechnologiesV() const { return unlockedTechnologiesV_; }
    const SelectedStartingWeapons& selectedStartingWeapons() const { return selectedStartingWeapons_; }
    const SkinPartsByCharacter& skinParts() const { return skinParts_; }

    /// Adds a fresh entry, without a version bump, for an item not seen before.
    UpgradableState upgradableState(const UpgradableGuid& guid);
    /// Stores it under its own guid and bumps `upgradablesV`.
    void updateUpgradableState(const UpgradableState& newState);
    void unlockUpgradable(const UpgradableGuid& guid);
    /// Pays without checking the balance, then unlocks.
    void unlockUpgradableSoft(const UpgradableGuid& guid, UnlockCostSoft soft);
    /// Unlocks the character and chooses its starting weapon; nothing is paid.
    void unlockCharacter(const UpgradableGuid& character, const UpgradableGuid& weapon);
    void setStartingWeapon(const UpgradableGuid& characterGuid, const UpgradableGuid& weaponGuid);
    /// The chosen starting weapon's asset, or why there is none.
    Either<std::string, Handle<RangedWeaponDataAsset>> getStartingWeapon(const UpgradableGuid& characterGUID) const;
    /// Adds an empty entry for a character not seen before.
    std::shared_ptr<SkinParts> getSkinParts(const UpgradableGuid& characterGuid);
    std::shared_ptr<SkinParts> getSkinParts(const CharacterDataAsset& character);

    TechnologyStateKind technologyStateWoDefaultTechs(QGuid technologyId) const;
    TechnologyStateKind technologyStateWoDefaultTechs(const TechnologySlot& slot) const;
    /// The first slot of a row is in effect unless another slot of it is active; with additive technologies every
    /// unlocked slot of a row that allows it is.
    TechnologyStateKind technologyStateIncludingDefaultTechs(const TechnologySlots& slots, const TechnologySlot& slot,
                                                             TechsCanBeAdditive techsCanBeAdditive) const;
    /// Unlocked second and third slots, active or not.
    TechNo technologiesUnlockedFor(const data::Technologies& allTechnologies) const;
    void unlockTechnology(const TechnologySlot& technology, bool active);
    /// Bumps `unlockedTechnologiesV` even when there was nothing to switch off.
    void deactivateIfActive(const TechnologySlot& technology);
    TechnologyValues activeTechnologyValues(const data::Technologies& technologies,
                                            TechsCanBeAdditive techsCanBeAdditive) const;

    /// The sum of every configured character's level, from 0.
    Level playerLevel(const GameConfigAsset& gameConfig);
    /// A negative balance is never enough.
    bool enoughHardCurrency(UnlockCostHard cost) const;
    /// No lower bound: a balance may become negative.
    void useCurrency(const IUnlockCostBase& unlockCost);
    void useCurrency(const IUnlockCostShopOffer& unlockCost);
    /// Each amount above the largest signed number counts as that number and is logged.
    void claimReward(const Rewards& r, const char* member = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                     int line = __builtin_LINE());
    void claimWheelOfFortuneReward(Same8<>::Index index, const ServerGameConfig& serverGameConfig);

    /// Never, not even itself, so that writing the edited state back notifies.
    bool Equals(const GameState&) const { return false; }
    std::int32_t GetHashCode() const;
    std::string ToString() const;

private:
    std::shared_ptr<UserState> user_;
    InboxMessages inboxMessages_;
    std::shared_ptr<Upgradables> upgradables_;
    std::shared_ptr<UnlockedTechnologies> unlockedTechnologies_;
    Versioned<Upgradables> upgradablesV_;
    Versioned<UnlockedTechnologies> unlockedTechnologiesV_;
    SelectedStartingWeapons selectedStartingWeapons_;
    SkinPartsByCharacter skinParts_;
};

/// What a locally run match takes from the player's state: one character's active technology values and every
/// ranged weapon's. Throws for two weapons with the same settings.
ActiveTechnologies activeTechnologiesOf(const CharacterDataAsset& character, const GameConfigAsset& gameConfig,
                                        const GameState& state, TechsCanBeAdditive techsCanBeAdditive);

} // namespace online
