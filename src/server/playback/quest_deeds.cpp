#include "server/playback/quest_deeds.h"

#include <algorithm>

#include "core/values/clamp.h"
#include "core/values/guid.h"
#include "server/playback/match_description.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/state/events/standard_quests.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/values/game_mode_names.h"

namespace server {
namespace {

using namespace detrix;
using Deed = QuestDeeds::Deed;

/// A quest kind as its JSON form gives it.
struct QuestKind {
    Option<QuestCode> code;
    /// A mode's name or an asset's guid; empty for a bare code.
    std::string parameter;
};

bool is(const QuestKind& kind, QuestCode code) { return kind.code && kind.code.get() == code; }

QuestKind kindOf(const JsonNode& type) {
    QuestKind kind;
    const JsonList* pair = type.asList();
    const JsonNode& code = pair ? (pair->size() == 2 ? pair->front() : JsonNode()) : type;
    if (const auto number = code.asUnsigned()) kind.code = questCodeOf(number.get());
    if (pair && pair->size() == 2 && pair->back().asText()) kind.parameter = *pair->back().asText();
    if (pair && kind.parameter.empty()) kind.code = None;
    return kind;
}

/// Two ids by value, however each was written; other texts as they are.
bool sameId(const std::string& a, const std::string& b) {
    const auto x = Guid::parse(a), y = Guid::parse(b);
    return x && y ? x.get() == y.get() : a == b;
}

bool isWeapon(const AssetRefRangedWeaponData& weapon, const std::string& guid) {
    const RangedWeaponData* asset = weapon.asset();
    return asset && sameId(asset->guid, guid);
}

/// The kind of quest that such a kill serves besides killing, or such a hit besides dealing damage.
Option<StandardQuestType> specialQuest(const Deed& deed) {
    if (deed.kind == Deed::Kind::Kill) return detrix::specialQuest(EnemyKilledModifier(deed.detail));
    return detrix::specialQuest(DamageType(deed.detail));
}

/// Whether a kill or a hit counts for a quest of `kind`.
bool counts(const QuestKind& kind, const Deed& deed) {
    const auto standard = (kind.code ? standardQuestOf(kind.code.get()) : None);
    const bool plain = kind.parameter.empty() && standard;
    const auto special = specialQuest(deed);
    if (plain && special && standard.get() == special.get()) return true;
    if (deed.kind == Deed::Kind::Kill)
        return (plain && standard.get() == StandardQuestType::KillEnemies) ||
               (is(kind, QuestCode::KillEnemiesWith) && isWeapon(deed.weapon, kind.parameter));
    return (plain && standard.get() == StandardQuestType::DealDamage) ||
           (is(kind, QuestCode::DealDamageWith) && DamageType(deed.detail) == DamageType::Ranged &&
            isWeapon(deed.weapon, kind.parameter));
}

bool playedMode(const QuestKind& kind, GameMode mode) {
    const auto named = gameModeNamed(kind.parameter);
    return named && named.get() == mode && GameModeExts::isTeamBased(mode);
}

} // namespace

void QuestDeeds::heard(const EventEnemyKilled& event, const QGuid& player) {
    if (event.playerId == player)
        deeds.push_back({Deed::Kind::Kill, std::uint8_t(event.modifier), 1.f, event.maybeWeapon});
}

void QuestDeeds::heard(const EventEnemyDamaged& event, const QGuid& player) {
    if (event.playerId == player)
        deeds.push_back({Deed::Kind::Damage, std::uint8_t(event.damageType), float(event.damage), event.holdingWeapon});
}

void QuestDeeds::heard(const EventHarvestTokensHeld& event, const QGuid& player) {
    if (event.playerId == player) deeds.push_back({Deed::Kind::TokensHeld, 0, float(event.tokens), {}});
}

void QuestDeeds::heard(const EventStandardQuest& event, const QGuid& player) {
    if (event.playerId == player)
        deeds.push_back({Deed::Kind::Standard, std::uint8_t(event.type), event.onSuccess.asFloat(), {}});
}

void QuestDeeds::matchEnded(const Frame& f, const EventMatchEnded& event, const QGuid& player) {
    ended = true;
    mode = f.serverGameData().gameMode();
    if (GameModeExts::isTeamBased(mode))
        won = event.matchResults.isWinner(player);
    else
        won = FrameExts::wonWithoutTeams(f, player);
    if (const Character* own = f.findCharacterById(player); own && own->data.asset())
        character = own->data.asset()->guid;
    if (const auto stats = event.matchResults.getPlayerStats(player)) teamPoints = stats.get().teamPoints;
}

std::uint32_t questProgressAfter(const JsonNode& type, std::uint32_t stored, const QuestDeeds& deeds) {
    const QuestKind kind = kindOf(type);
    if (is(kind, QuestCode::GainScore) && kind.parameter.empty())
        return std::uint32_t(std::min<std::uint64_t>(std::uint64_t(stored) + deeds.teamPoints, UINT32_MAX));
    float current = float(stored);
    const auto standard = kind.parameter.empty() ? (kind.code ? standardQuestOf(kind.code.get()) : None) : None;
    for (const Deed& deed : deeds.deeds) {
        switch (deed.kind) {
            case Deed::Kind::Kill:
            case Deed::Kind::Damage:
                if (counts(kind, deed)) current += deed.amount;
                break;
            case Deed::Kind::TokensHeld:
                if (standard && standard.get() == StandardQuestType::HoldHarvestTokens)
                    current = std::max(current, deed.amount);
                break;
            case Deed::Kind::Standard:
                if (standard && std::uint8_t(standard.get()) == deed.detail) current += deed.amount;
                break;
        }
    }
    if (deeds.ended) {
        const bool counted = (is(kind, QuestCode::WinGame) && kind.parameter.empty() && deeds.won) ||
                             (is(kind, QuestCode::WinGameMode) && deeds.won && playedMode(kind, deeds.mode)) ||
                             (is(kind, QuestCode::PlayGameMode) && playedMode(kind, deeds.mode)) ||
                             (is(kind, QuestCode::PlayWithCharacter) && sameId(kind.parameter, deeds.character));
        if (counted) current += 1;
    }
    return std::uint32_t(std::max(saturatingCast<std::int32_t>(roundHalfEven(current)), 0));
}

} // namespace server
