/*
 * Builds daily quests from a kind's name, a weapon guid and a target count. A sorted catalogue,
 * made once on first use, maps each name to a function that creates the quest kind; `toDailyQuest`
 * looks the name up there and falls back to the empty quest. The two `rw` functions describe how
 * the records are serialized.
 */
#include "game/match/loading/editor_quests.h"

#include "core/binary/serialized_rw.h"
#include "core/exts/enum_utils.h"
#include "progression/data/assets/weapon_data_asset.h"

namespace game {
namespace {

using namespace qel::replays::daily_quests;
using Catalogue = std::vector<std::pair<std::string, EditorQuest::CreateEditorQuest>>;

template <class Type>
void addPlainKinds(Catalogue& catalogue) {
    for (const Type type : EnumUtils::GetValues<Type>()) {
        // Captures `type` by value because the function outlives the loop. The parameters are
        // ignored, so these kinds work without a weapon.
        catalogue.emplace_back(toText(type), [type](const EditorQuestParams&) {
            return ConcreteDailyQuestType::a(ConcreteDailyQuestType::WithoutParams{type});
        });
    }
}

template <class Kind>
IConcreteDailyQuestType withWeapon(const EditorQuestParams& params) {
    return params.weapon ? ConcreteDailyQuestType::a(Kind{params.weapon->guid}) : nullptr;
}

Catalogue makeCatalogue() {
    Catalogue catalogue{{"KillEnemiesWith", withWeapon<ConcreteDailyQuestType::KillEnemiesWith>},
                        {"DealDamageWith", withWeapon<ConcreteDailyQuestType::DealDamageWith>}};
    addPlainKinds<StandardQuestType>(catalogue);
    addPlainKinds<KestrumStandardQuestType>(catalogue);
    // Being stable, the sort keeps equal names in the order they were added, and the lookup in
    // `toDailyQuest` takes the first of them.
    std::ranges::stable_sort(catalogue, {}, &Catalogue::value_type::first);
    return catalogue;
}

} // namespace

const Catalogue& EditorQuest::all() {
    static const auto& catalogue = immortal(makeCatalogue());
    return catalogue;
}

const ISerializedRW<EditorQuest>& EditorQuest::rw() {
    using namespace SerializedRW;
    // Parts and getters pair up by position. `type` and `weaponGuid` are both strings, so their
    // order alone tells them apart.
    static const auto& rw = immortal(and_(str(), str(), uInteger(), construct<EditorQuest>, &EditorQuest::type,
                                          &EditorQuest::weaponGuid, &EditorQuest::needed));
    return rw;
}

DailyQuest EditorQuest::toDailyQuest() const {
    const auto entry = std::ranges::find(all(), type, &Catalogue::value_type::first);
    if (entry == all().end()) return DailyQuest::empty();
    const auto kind = entry->second({KestrumDB::FindAsset<RangedWeaponDataAsset>(weaponGuid)});
    // A weapon kind comes back null when the weapon wasn't found, which ends in the empty quest
    // just as an unknown name does.
    return kind ? DailyQuest{some(QuestProgress()), needed, kind} : DailyQuest::empty();
}

const ISerializedRW<EditorQuests>& EditorQuests::rw() {
    const auto& quest = EditorQuest::rw();
    static const auto& rw =
        immortal(SerializedRW::and_(quest, quest, quest, SerializedRW::construct<EditorQuests>, &EditorQuests::easy,
                                    &EditorQuests::medium, &EditorQuests::hard));
    return rw;
}

} // namespace game
