/*
 * Reads the daily quests from JSON, tracks their progress during a match and writes the result
 * back. A DailyQuest is the stored form, in which missing progress means claimed;
 * DailyQuestProgress is the changeable form built from it, with that state held as a flag.
 * ConcreteDailyQuestType translates the quest codes into typed kinds, and kindOf turns those into
 * what the simulation's quest rules take.
 */
#include "records/quests/daily_quests.h"

#include "core/json/config.h"
#include "records/matched/parsers.h"
#include "sim/state/events/standard_quests.h"

namespace qel::replays::daily_quests {
namespace {

// Returns a reference to the chosen argument, so a caller can write through it, as
// withQuestProgress does. All three arguments must have the same type, or the return type cannot
// be deduced.
auto& pick(DailyQuestId id, auto& easy, auto& medium, auto& hard) {
    switch (id) {
        case DailyQuestId::Easy: return easy;
        case DailyQuestId::Medium: return medium;
        case DailyQuestId::Hard: return hard;
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    throw ArgumentOutOfRangeException("unknown value", "id", toText(id));
}

Either<StandardQuestType, KestrumStandardQuestType> plainKind(std::uint8_t number) {
    // GainScore and WinGame are tested first because they belong to the right-hand type. A known
    // code that standardQuestOf does not accept ends in the same failure as an unknown number.
    if (const auto code = questCodeOf(number)) {
        if (code.get() == QuestCode::GainScore) return KestrumStandardQuestType::GainScore;
        if (code.get() == QuestCode::WinGame) return KestrumStandardQuestType::WinGame;
        if (const auto standard = standardQuestOf(code.get())) return standard.get();
    }
    fail("Unknown quest discriminator {0}", number);
}

template <class Kind, class Parameter>
ConfigParser<IConcreteDailyQuestType> withParameter(QuestCode code, const ConfigParser<Parameter>& parameter) {
    // The filter makes this form match its own code only. That keeps the three guid forms apart,
    // since they share one parameter parser. The code is dropped afterwards because `Kind` already
    // carries it.
    return Config::byteParser()
        .filter([code](std::uint8_t read) { return read == std::uint8_t(code); })
        .tpl(parameter, [](std::uint8_t, Parameter value) { return ConcreteDailyQuestType::a(Kind{value}); });
}

} // namespace

std::string DailyQuestId_::str(DailyQuestId id) { return pick(id, "e", "m", "h"); }

const ConfigParser<IConcreteDailyQuestType>& ConcreteDailyQuestType::parser() {
    // Static, like `any` below, so the lambda in `parser` can use both without capturing them.
    static const auto& plain =
        immortal(Config::byteParser().flatMapTry([](std::uint8_t code) { return a(WithoutParams{plainKind(code)}); }));
    static const auto& any =
        immortal(withParameter<PlayGameMode>(QuestCode::PlayGameMode, Parsers::teamGameMode())
                     .or_(withParameter<PlayWithCharacter>(QuestCode::PlayWithCharacter, Parsers::upgradableGuid()))
                     .or_(withParameter<KillEnemiesWith>(QuestCode::KillEnemiesWith, Parsers::upgradableGuid()))
                     .or_(withParameter<DealDamageWith>(QuestCode::DealDamageWith, Parsers::upgradableGuid()))
                     .or_(withParameter<WinGameMode>(QuestCode::WinGameMode, Parsers::teamGameMode()))
                     .or_(plain));
    // A bare number is a kind without parameters: trying the listed forms on it first would build five errors.
    static const auto& parser =
        immortal(ConfigParser<IConcreteDailyQuestType>([](const ConfigPath& path, const JsonNode& node) {
            return node.asList() ? any(path, node) : plain(path, node);
        }));
    return parser;
}

QuestKind ConcreteDailyQuestType::kindOf(const Kind& kind) {
    return match(
        kind,
        [](const WithoutParams& quest) {
            if (quest.type.isLeft()) return QuestKind{codeOf(quest.type.unsafeGetLeft())};
            // Everything except GainScore becomes WinGame, so a new KestrumStandardQuestType value
            // needs its own case here.
            return QuestKind{quest.type.unsafeGetRight() == KestrumStandardQuestType::GainScore ? QuestCode::GainScore
                                                                                                : QuestCode::WinGame};
        },
        [](const WinGameMode& quest) {
            return QuestKind{QuestCode::WinGameMode, quest.gameMode};
        },
        [](const PlayGameMode& quest) {
            return QuestKind{QuestCode::PlayGameMode, quest.gameMode};
        },
        [](const PlayWithCharacter& quest) {
            // The empty braces fill the game mode's place, so that the guid text lands in the
            // third field.
            return QuestKind{QuestCode::PlayWithCharacter, {}, quest.characterId.asString()};
        },
        [](const KillEnemiesWith& quest) {
            return QuestKind{QuestCode::KillEnemiesWith, {}, quest.weaponId.asString()};
        },
        [](const DealDamageWith& quest) {
            return QuestKind{QuestCode::DealDamageWith, {}, quest.weaponId.asString()};
        });
}

const ConfigParser<QuestProgress>& QuestProgress::parser() {
    // Counts arrive whole and become floats, which hold every whole number up to 16,777,216
    // exactly.
    static const auto& parser = immortal(
        Config::uintParser().map([](std::uint32_t count) { return QuestProgress{static_cast<float>(count)}; }));
    return parser;
}

const DailyQuest& DailyQuest::empty() {
    using namespace ConcreteDailyQuestType;
    // None makes DailyQuestProgress treat the quest as claimed, so setProgress ignores every
    // amount and canClaimReward stays false.
    static const auto& quest = immortal(DailyQuest{None, 10000, a(WithoutParams{StandardQuestType::DealDamage})});
    return quest;
}

const ConfigParser<DailyQuest>& DailyQuest::parser() {
    // The values are read in the order of DailyQuest's fields: optional progress, needed, type.
    // With progress 4 and needed 10, the reward cannot be claimed yet.
    static const auto& parser = immortal(Config::opt(QuestProgress::parser())
                                             .tpl(Config::uintParser(), ConcreteDailyQuestType::parser(),
                                                  [](auto... fields) { return DailyQuest{fields...}; }));
    return parser;
}

const ConfigParser<DailyQuests>& DailyQuests::parser() {
    static const auto& parser = immortal(Config::configParser().flatMapTry([](const Config& config) {
        const auto at = [&](DailyQuestId id) { return config.get(DailyQuestId_::str(id), DailyQuest::parser()); };
        return DailyQuests{at(DailyQuestId::Easy), at(DailyQuestId::Medium), at(DailyQuestId::Hard)};
    }));
    return parser;
}

const DailyQuest& DailyQuests::get(DailyQuestId id) const { return pick(id, easy, medium, hard); }

DailyQuests DailyQuests::withQuestProgress(DailyQuestId id, Option<QuestProgress> progress) const {
    // Changes a copy, so the object it is called on keeps its progress.
    DailyQuests changed = *this;
    pick(id, changed.easy, changed.medium, changed.hard).progress = progress;
    return changed;
}

// Progress 4 gives current 4 and an open quest; None gives current 0 and a claimed one, which then
// stays at 0.
DailyQuestProgress::DailyQuestProgress(const DailyQuest& quest)
    : current(quest.progress.getOrElse({}).current),
      needed(quest.needed),
      isClaimed(quest.progress.isNone()),
      type(quest.type) {}

// Not the same as QuestProgress::currentAsUInt: 2.7 gives 3 here but 2 there.
std::uint32_t DailyQuestProgress::currentAsUInt() const { return reportedProgress(current); }

std::shared_ptr<DailyQuestsProgress> DailyQuestsProgress::createEmpty() {
    const DailyQuest& none = DailyQuest::empty();
    return std::make_shared<DailyQuestsProgress>(DailyQuests{none, none, none});
}

JsonObject DailyQuestsProgress::toJsonObj() const {
    // The keys are the full words, unlike the "e", "m" and "h" that DailyQuests::parser reads. A
    // claimed quest is reported as 0.
    return {{"easy", easy.currentAsUInt()}, {"medium", medium.currentAsUInt()}, {"hard", hard.currentAsUInt()}};
}

} // namespace qel::replays::daily_quests
