#pragma once

#include <memory>
#include <variant>

#include "core/data/forward.h"
#include "core/json/json_node.h"
#include "records/base.h"
#include "sim/data/match/match_values.h"
#include "sim/state/events/event_enums.h"
#include "sim/state/events/quest_progress.h"
#include "sim/values/game_mode.h"

namespace qel::replays::daily_quests {

enum class DailyQuestId : std::uint8_t { Easy, Medium, Hard };
QEL_ENUM_NAMES(DailyQuestId, Easy, Medium, Hard)

namespace DailyQuestId_ {
/// How the server names it: "e", "m" or "h".
std::string str(DailyQuestId id);
} // namespace DailyQuestId_

/// The kinds that the client decides when the match ends.
enum class KestrumStandardQuestType : std::uint8_t { GainScore, WinGame };
QEL_ENUM_NAMES(KestrumStandardQuestType, GainScore, WinGame)

namespace ConcreteDailyQuestType {

struct WithoutParams {
    Either<StandardQuestType, KestrumStandardQuestType> type;
};
struct WinGameMode {
    TeamGameMode gameMode{};
};
struct PlayGameMode {
    TeamGameMode gameMode{};
};
struct PlayWithCharacter {
    UpgradableGuid characterId;
};
struct KillEnemiesWith {
    UpgradableGuid weaponId;
};
struct DealDamageWith {
    UpgradableGuid weaponId;
};

using Kind = std::variant<WithoutParams, WinGameMode, PlayGameMode, PlayWithCharacter, KillEnemiesWith, DealDamageWith>;

} // namespace ConcreteDailyQuestType

/// What a quest asks for. Two are equal only when they are the same object.
using IConcreteDailyQuestType = std::shared_ptr<const ConcreteDailyQuestType::Kind>;

namespace ConcreteDailyQuestType {

inline IConcreteDailyQuestType a(Kind kind) { return std::make_shared<const Kind>(std::move(kind)); }

/// A bare code, or a list of a code and its parameter.
const ConfigParser<IConcreteDailyQuestType>& parser();

/// The kind as the quest rules of the simulation take it.
QuestKind kindOf(const Kind& kind);

auto match(const Kind& kind, auto&& onWithoutParams, auto&& onWinGameMode, auto&& onPlayGameMode,
           auto&& onPlayWithCharacter, auto&& onKillEnemiesWith, auto&& onDealDamageWith) {
    if (const auto* quest = std::get_if<WithoutParams>(&kind)) return onWithoutParams(*quest);
    if (const auto* quest = std::get_if<WinGameMode>(&kind)) return onWinGameMode(*quest);
    if (const auto* quest = std::get_if<PlayGameMode>(&kind)) return onPlayGameMode(*quest);
    if (const auto* quest = std::get_if<PlayWithCharacter>(&kind)) return onPlayWithCharacter(*quest);
    if (const auto* quest = std::get_if<KillEnemiesWith>(&kind)) return onKillEnemiesWith(*quest);
    return onDealDamageWith(std::get<DealDamageWith>(kind));
}

} // namespace ConcreteDailyQuestType

struct QuestProgress {
    float current = 0;
    QEL_RECORD(QuestProgress, current)

    /// Cut toward zero.
    std::uint32_t currentAsUInt() const { return saturatingCast<std::uint32_t>(current); }
    static const ConfigParser<QuestProgress>& parser();
};

struct DailyQuest {
    /// None once the reward has been claimed.
    Option<QuestProgress> progress;
    std::uint32_t needed = 0;
    IConcreteDailyQuestType type;
    QEL_RECORD(DailyQuest, progress, needed, type)

    /// A quest that is never counted.
    static const DailyQuest& empty();
    static const ConfigParser<DailyQuest>& parser();

    bool canClaimReward() const { return progress && progress.get().current >= static_cast<float>(needed); }
    DailyQuest withProgress(Option<QuestProgress> newProgress) const { return {newProgress, needed, type}; }
};

struct DailyQuests {
    DailyQuest easy, medium, hard;
    QEL_RECORD(DailyQuests, easy, medium, hard)

    static const ConfigParser<DailyQuests>& parser();

    const DailyQuest& get(DailyQuestId id) const;
    DailyQuests withQuestProgress(DailyQuestId id, Option<QuestProgress> progress) const;
};

/// One quest while a match counts into it. It may pass `needed`; a claimed one never changes.
struct DailyQuestProgress {
    float current;
    std::uint32_t needed;
    bool isClaimed;
    IConcreteDailyQuestType type;

    explicit DailyQuestProgress(const DailyQuest& quest);

    void setProgress(float amount) {
        if (!isClaimed) current = amount;
    }
    /// Rounded, halves to even.
    std::uint32_t currentAsUInt() const;
};

struct DailyQuestsProgress {
    DailyQuestProgress easy, medium, hard;

    explicit DailyQuestsProgress(const DailyQuests& quests)
        : easy(quests.easy), medium(quests.medium), hard(quests.hard) {}
    /// For a match in which nothing counts.
    static std::shared_ptr<DailyQuestsProgress> createEmpty();

    JsonObject toJsonObj() const;
};

} // namespace qel::replays::daily_quests
