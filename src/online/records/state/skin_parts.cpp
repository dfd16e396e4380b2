/*
 * Reads, edits and prints one character's worn and unlocked skin parts. An edit builds a new set
 * and assigns it to the field, so a copy taken earlier is unaffected. Unlocking and wearing are
 * separate steps: each touches its own set.
 */
#include "online/records/state/skin_parts.h"

#include "core/json/collection_parsers.h"
#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace online {
namespace {

std::string idsText(const ImmutableHashSet<QGuid>& ids) {
    std::string text;
    for (const auto& id : ids) text.append(text.empty() ? "" : ", ").append(id.asString());
    return text;
}

} // namespace

const ConfigParser<std::shared_ptr<SkinParts>>& SkinParts::parser() {
    return objectParser([](const Config& c) {
        const auto active = c.get("active", qel::replays::Parsers::qGuidHS());
        const auto inactive = c.get("inactive", qel::replays::Parsers::qGuidHS());
        // Active {a} and inactive {b} give `all` = {a, b}; the inactive set itself is not kept,
        // being `all` without `active`.
        return std::make_shared<SkinParts>(active, active.unionWith(inactive));
    });
}

void SkinParts::unlockItem(QGuid itemGuid) { all = all.add(itemGuid); }

void SkinParts::activate(QGuid itemGuid, SkinItemType type, const CharacterDataAsset::Init& characterData) {
    for (const auto& worn : active) {
        // Without an animation config, or for a guid it does not list, there is no item to
        // compare, so that part stays worn.
        const SkinItem* item = characterData.animationCfg ? characterData.animationCfg->byGuid.find(worn) : nullptr;
        if (item && item->type == type) {
            active = active.remove(worn);
            // Must leave the loop here: `active` has just been replaced, and the loop was walking
            // its former contents.
            break;
        }
    }
    // Runs even when nothing was taken off, so an empty slot is simply filled.
    active = active.add(itemGuid);
}

void SkinParts::activate(const SkinItem& item, const CharacterDataAsset::Init& characterData) {
    activate(item.guid, item.type, characterData);
}

bool SkinParts::Equals(const SkinParts& other) const {
    return this == &other || (active == other.active && all == other.all);
}

std::int32_t SkinParts::GetHashCode() const { return combineHash(hashOf(active), hashOf(all)); }

std::string SkinParts::ToString() const {
    return format("SkinParts(active: [{0}], all: [{1}])", idsText(active), idsText(all));
}

namespace ParsersU {

const ConfigParser<Dictionary<UpgradableGuid, std::shared_ptr<SkinParts>>>& skinPartsDictParser() {
    static const auto& parser =
        immortal(Config::dictParser(qel::replays::Parsers::upgradableGuid(), SkinParts::parser()));
    return parser;
}

} // namespace ParsersU
} // namespace online
