#include "game/character/animations/character_animations_binding.h"

#include "core/exts/list_exts.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "reactive/log/log.h"
#include "sim/data/assets/weapon_data.h"

namespace game {
namespace {

Option<std::string> unlessEmpty(const std::string& text) { return text.empty() ? None : some(text); }

struct ItemGroup {
    SkinItemType type{};
    std::vector<SkinItem> all, defaults, others;
};

std::vector<ItemGroup> groupByType(std::span<const SkinItem> items, bool includeExclusiveItems) {
    std::vector<ItemGroup> groups;
    for (const auto type : SkinItemType_::all) {
        ItemGroup group{type};
        for (const auto& item : items) {
            if (item.type != type || (item.isExclusive() && !includeExclusiveItems)) continue;
            group.all.push_back(item);
            (item.isDefault ? group.defaults : group.others).push_back(item);
        }
        if (!group.all.empty()) groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace

Option<std::string> CharacterAnimationsBinding::idleAnimationName() const { return unlessEmpty(maybeDefaultAnimation); }

Option<std::string> CharacterAnimationsBinding::faceAnimationOpt() const { return unlessEmpty(maybeFace); }

const std::string& CharacterAnimationsBinding::animationFor(State state) const {
    switch (state) {
        case State::Idle:
        case State::Frozen: return idle;
        case State::InAirUp: return inAirUp;
        case State::InAirDown: return inAirDown;
        case State::Run: return run;
        case State::Hanging: return hanging;
        case State::ZipLine: return zipLine;
        case State::Dead: return death;
        case State::WallSlide: return wallSlide;
    }
    failUnknownValue("state", state);
}

const WeaponAnimations& CharacterAnimationsBinding::animationsFor(const WeaponData& weapon) const {
    for (const auto& entry : weaponAnimationsOverride) {
        if (entry.weapon->AssetObject().guid == weapon.guid) return entry.animations;
    }
    return weapon.isMelee() ? melee : ranged;
}

const SkinItem* CharacterAnimationsBinding::findItem(QGuid guid) const {
    const auto found = std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.guid == guid; });
    return found == items.end() ? nullptr : &*found;
}

std::vector<SkinItem> CharacterAnimationsBinding::qGuidsToItems(std::span<const QGuid> itemQGuids) const {
    std::vector<Item> found;
    for (const auto& guid : itemQGuids) {
        if (const Item* item = findItem(guid)) {
            found.push_back(*item);
        } else {
            vrk::Log::d().error(
                format("Error while assigning item guid '{0}' to character '{1}': item not found", guid, name()));
        }
    }
    return found;
}

void CharacterAnimationsBinding::setSkin(std::span<const QGuid> skinItems, SkeletonComponent& skeleton,
                                         const CharacterAnimationsBinding& animations) {
    dress(skeleton.skeleton(), animations.qGuidsToItems(skinItems));
}

std::vector<SkinItem> CharacterAnimationsBinding::randomItems(Option<std::uint8_t> numOfNonDefaultItems,
                                                              bool includeExclusiveItems, Rng rng) const {
    auto groups = groupByType(items, includeExclusiveItems);
    Extensions::IListExts::shuffle(groups, rng);
    std::vector<Item> picks;
    int othersLeft = numOfNonDefaultItems.getOrElse(0);
    for (const auto& group : groups) {
        const bool takesOther = othersLeft > 0 && !group.others.empty();
        othersLeft -= takesOther;
        const auto& choices = !numOfNonDefaultItems ? group.all : takesOther ? group.others : group.defaults;
        if (choices.empty()) fail<IllegalStateException>("no default items in group type: {0}!", group.type);
        picks.push_back(Extensions::IListExts::random(choices, rng).get());
    }
    return picks;
}

std::vector<QGuid> CharacterAnimationsBinding::randomItemGUIDs(Option<std::uint8_t> numOfNonDefaultItems,
                                                               bool includeExclusiveItems, Rng rng) const {
    std::vector<QGuid> guids;
    for (const auto& item : randomItems(numOfNonDefaultItems, includeExclusiveItems, rng)) guids.push_back(item.guid);
    return guids;
}

std::vector<QGuid> CharacterAnimationsBinding::defaultItems() const {
    std::vector<QGuid> guids;
    for (const auto& item : items) {
        if (item.isDefault) guids.push_back(item.guid);
    }
    return guids;
}

void CharacterAnimationsBinding::afterRead() {
    for (auto& item : items) {
        item.guid = item.storedGuid ? QGuid::fromStringAllocatingThrowing(item.storedGuid.get().GUID())
                                    : QGuid::fromName(format("skins/{0}/{1}", wardrobe, item.generatedName()));
    }
}

std::vector<std::string> CharacterAnimationsBinding::onObjectValidate() const {
    const auto config = CharacterAnimationConfig::a(*this);
    if (config.isLeft()) return {config.leftOrThrow()};
    return {};
}

Handle<CharacterAnimationsBinding> instantiateVisuals(const CharacterDataAsset& character, Transform& parent,
                                                      float scale, bool pivotAtFeet) {
    const auto visuals = instantiate(character.animationsBindingTemplate.get(), parent.node());
    auto& placement = visuals->transform();
    const auto pivot = (pivotAtFeet ? visuals->feetPosition : visuals->centerPosition)->localPosition();
    placement.setLocalScale(placement.localScale() * scale);
    placement.setLocalPosition(-Vector3::scale(pivot, placement.localScale()));
    return visuals;
}

std::vector<SkinItem> randomSkinItems(const CharacterDataAsset& character, Option<std::uint8_t> numOfNonDefaultItems,
                                      bool includeExclusiveItems, Rng rng) {
    return character.animationsBindingTemplate->randomItems(numOfNonDefaultItems, includeExclusiveItems, rng);
}

std::vector<QGuid> botSkinItems(const CharacterDataAsset& character, QGuid bot) {
    constexpr std::uint8_t nonDefaultItems = 3;
    // Odd, so never 0, which a generator refuses.
    const std::uint64_t seed = (static_cast<std::uint64_t>(bot.mostSigBits) * 0x9e3779b97f4a7c15ULL ^
                                static_cast<std::uint64_t>(bot.leastSigBits)) |
                               1;
    std::vector<QGuid> items;
    for (const auto& item : randomSkinItems(character, some(nonDefaultItems), false, Rng(Rng::Seed(seed))))
        items.push_back(item.guid);
    return items;
}

} // namespace game
