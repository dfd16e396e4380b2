#include "progression/metagame/daily_quest_exts.h"

#include "progression/data/assets/upgradable.h"
#include "reactive/log/log.h"

namespace game {
namespace {

using namespace qel::replays::daily_quests;

// Called with a count, picks the form to print. A default-made Noun yields empty text for both
// forms.
struct Noun {
    std::string_view singular, plural;

    // The singular covers 0 as well as 1: enemies(0) and enemies(1) give enemy, enemies(2) gives
    // enemies.
    std::string_view operator()(std::uint32_t count) const { return count < 2 ? singular : plural; }
};

constexpr Noun enemies{"enemy", "enemies"}, flags{"flag", "flags"}, holders{"holder", "holders"},
    matches{"match", "matches"};

std::string textOf(StandardQuestType type, std::uint32_t count) {
    // The pattern receives the count as {0} and the noun in the right form as {1}. Patterns that
    // mention no {1}, such as those for damage, leave the noun out and get the empty default.
    const auto line = [count](std::string_view pattern, Noun noun = {}) { return format(pattern, count, noun(count)); };
    using enum StandardQuestType;
    // Without a default case a compiler can point out an enumerator that has no text. A value
    // outside the enum passes the switch and ends in failUnknownValue.
    switch (type) {
        case KillEnemies: return line("Kill {0} {1}", enemies);
        case DealDamage: return line("Deal {0} damage");
        case DealDamageWithMelee: return line("Deal {0} damage with melee");
        case CollectArmor: return line("Collect {0} armor");
        case FreezeEnemies: return line("Freeze {0} {1}", enemies);
        case StunEnemies: return line("Stun {0} {1}", enemies);
        case SetEnemiesOnFire: return line("Set {0} {1} on fire", enemies);
        case PunchEnemy: return line("Punch {0} {1}", enemies);
        case DeliverBombs: return line("Deliver {0} {1} in bombing run", {"bomb", "bombs"});
        case DeliverFlags: return line("Deliver {0} {1} in capture the flag", flags);
        case HoldHarvestTokens: return line("Hold {0} {1} in harvest", {"ring", "rings"});
        case MovePayload: return line("Move payload {0} units");
        case DealDamageWithBMan: return line("Deal {0} damage with B-Man ability");
        case DealDamageWithTurret: return line("Deal {0} damage with turrets");
        case ReturnFlags: return line("Return {0} {1}", flags);
        case KillBombHolder: return line("Kill {0} bomb {1}", holders);
        case KillFlagHolder: return line("Kill {0} flag {1}", holders);
        case KillRingHolder: return line("Kill {0} ring {1}", holders);
        case KillEnemyNearPayload: return line("Kill {0} {1} near payload", enemies);
    }
    failUnknownValue("type", type);
}

std::string textOf(KestrumStandardQuestType type, std::uint32_t count) {
    switch (type) {
        case KestrumStandardQuestType::GainScore: return format("Gain {0} score", count);
        case KestrumStandardQuestType::WinGame: return format("Win {0} {1}", count, matches(count));
    }
    failUnknownValue("type", type);
}

std::string_view nameOf(TeamGameMode mode) {
    // The names are matched by position, so their order has to follow the order of modes that fold
    // expects.
    return TeamGameModeExts::fold(mode, "bombing run", "capture the flag", "payload", "harvest", "team deathmatch",
                                  "conquest");
}

std::string nameOf(const UpgradableGuid& id) {
    // The server may name an asset that this build lacks.
    if (KestrumDB::FindAsset(id.asString())) {
        // An asset can be present and still give no name; it then ends in the same log entry and
        // placeholder as an absent one.
        if (const auto name = DBUtils::upgradableTokenDisplayName(id).rightValue()) return name.get();
    }
    vrk::Log::d().error(format("Guid {0} not found!", id));
    return "???";
}

} // namespace

std::string DailyQuestExts::toString(const DailyQuest& quest) {
    using namespace ConcreteDailyQuestType;
    // Larger counts are shown as 2147483647, so a quest that needs 3000000000 reads as needing
    // 2147483647.
    const std::uint32_t count = std::min<std::uint32_t>(quest.needed, INT32_MAX);
    // Generic, so that one lambda serves both arms of fold: the enum type of the argument selects
    // the textOf overload.
    const auto ofType = [count](auto type) { return textOf(type, count); };
    return ConcreteDailyQuestType::match(
        *quest.type, [&](const WithoutParams& plain) { return plain.type.fold(ofType, ofType); },
        [&](const WinGameMode& win) { return format("Win {0} {1} {2}", count, nameOf(win.gameMode), matches(count)); },
        [&](const PlayGameMode& play) {
            return format("Play {0} {1} {2}", count, nameOf(play.gameMode), matches(count));
        },
        [&](const PlayWithCharacter& play) {
            return format("Play as {0} in {1} {2}", nameOf(play.characterId), count, matches(count));
        },
        [&](const KillEnemiesWith& kill) {
            return format("Kill {0} {1} with {2}", count, enemies(count), nameOf(kill.weaponId));
        },
        [&](const DealDamageWith& deal) { return format("Deal {0} damage with {1}", count, nameOf(deal.weaponId)); });
}

} // namespace game
