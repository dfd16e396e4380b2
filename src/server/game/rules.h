#pragma once

#include <random>

#include "server/content/game_content.h"
#include "server/store/player_state.h"
#include "server/store/standings.h"

namespace server {

/// The random source of the game rules; the caller serialises its use.
using Random = std::mt19937_64;

/// A request that the rules refuse (not enough keys, an offer that is gone). It answers 409 with its code under
/// "error", which no client takes for one of the named errors.
class RefusedException : public Exception {
public:
    explicit RefusedException(std::string code) : Exception("refused: " + code), code(std::move(code)) {}
    std::string code;
};

/// The state of a new account, with its first quests and offers.
PlayerState newPlayerState(const GameContent& content, std::int64_t now, Random& random);

/// Draws one quest of each difficulty and sets the next refresh.
void drawDailyQuests(const GameContent& content, PlayerState& state, std::int64_t now, Random& random);
/// Fills every offer slot afresh and sets the next refresh.
void drawShopOffers(const GameContent& content, PlayerState& state, std::int64_t now, Random& random);
/// An offer of the pool that is in no slot and whose goods the player does not own yet; null when there is none.
JsonNode drawShopOffer(const GameContent& content, const PlayerState& state, Random& random);
/// Draws again each slot whose goods the player has come to own since it was drawn, which the shop would not show;
/// whether any slot changed.
bool redrawOwnedShopOffers(const GameContent& content, PlayerState& state, Random& random);

/// The chest keys that a match of `teamPoints` with `outcome` (0 won, 1 draw, 2 lost) gives from a pool of `pool`:
/// those that its total score reaches by the content's thresholds, never more than the pool holds.
std::uint32_t matchKeys(const GameContent& content, std::uint32_t teamPoints, std::size_t outcome, std::uint32_t pool);
/// The player's pool keys now.
std::uint32_t poolKeysNow(const GameContent& content, const PlayerState& state, std::int64_t now);
/// Takes `keys` from the spin keys alone, as the wheel offers a spin only from them, and leaves the pool as it is;
/// refuses "not-enough-keys" when they hold fewer.
void spendSpinKeys(PlayerState& state, std::uint32_t keys);

/// Takes `price` from `balance`; refuses with `code` and leaves the balance as it was when it holds less.
void spend(std::int32_t& balance, std::uint32_t price, std::string_view code);
/// Refuses with "not-owned" unless the player has unlocked this character or weapon.
void requireUnlocked(const PlayerState& state, const std::string& guid);

/// The research-token price of the next technology of an owner that has `alreadyUnlocked` of them.
std::uint32_t technologyPrice(const GameContent& content, std::uint32_t alreadyUnlocked);
/// How many second and third slots of the owner's tree the player holds.
std::uint32_t unlockedTechnologies(const Upgradable& owner, const PlayerState& state);
/// The values of the owner's technologies that act for the player: in each row the first unless another of the row
/// is active, and every active one; with `additive`, every unlocked one of a row that allows it.
JsonNode activeTechnologyValues(const GameContent& content, const Upgradable& owner, const PlayerState& state,
                                bool additive);

std::uint32_t playerLevel(const GameContent& content, const PlayerState& state);
/// The bit of `tutorialsPassed` that the tutorial of `type` sets ("intro" or a team mode's name); 0 for an unknown one.
std::int32_t tutorialFlag(std::string_view type);
/// Whether the player may choose the team mode `mode`: the starting game mode, or one whose tutorial they passed.
bool teamModeUnlocked(const GameContent& content, const PlayerState& state, std::string_view mode);
/// What the leaderboards show of the player.
Standing standingOf(const GameContent& content, const std::string& userId, const PlayerState& state);

/// Unlocks a character and gives it `weapon` as its starting weapon.
void unlockCharacter(PlayerState& state, const std::string& character, const std::string& weapon);
void unlockUpgradable(PlayerState& state, const std::string& guid);

/// The reward an entry of the configuration's level rewards or the wheel grants. A character or weapon that the
/// player owns already gives its unlock price in soft currency instead, as the menus show it; a character needs a
/// `startingWeapon` that the player owns.
void grantLevelReward(const GameContent& content, PlayerState& state, const JsonNode& reward,
                      const std::string& startingWeapon);

/// 16 bytes from a cryptographic source in Base64: a match nonce proves a seat in a match.
std::string randomNonce();
/// A new random id in 8-4-4-4-12 form, from the system's random source.
std::string randomId();

/// Refuses with "unknown-id" unless `guid` names an upgradable of this kind.
const Upgradable& requireUpgradable(const GameContent& content, const std::string& guid,
                                    std::initializer_list<Upgradable::Kind> kinds);

} // namespace server
