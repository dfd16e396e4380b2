/*
 * Reads the effects that a map's author lists and turns them into the simulation's effects. `read`
 * puts the entries into one array for each kind, and each target looks up its map object by index
 * or name and keeps a pointer to it. `bake` then walks the arrays in their fixed order and
 * replaces the pointers with indices. Copies of a `SimulationEffects` share their arrays, and
 * equality and hashes go by the identity of the arrays, not by their contents. Delayed effects are
 * gathered apart, by a baker that takes no more once it has written its list into the map's data.
 */
#include "sim/maps/simulation_effects.h"

#include "core/exts/number_parsing.h"
#include "sim/data/assets.h"
#include "sim/data/loading/asset_codecs.h"

namespace detrix {
namespace {

using Kind = MapObjectKind;

/// The kinds of entry, in the order of their arrays, which is the order in which they take effect.
constexpr std::string_view entryKeys[] = {"movingPlatform", "anchorableBody",      "staticCollider", "trigger",
                                          "spawnPoint",     "instantiateGameBody", "itemSpawner",    "delayed"};

template <class Entries>
std::string listText(const Entries& entries) {
    // The text is longer than the bracket from the second entry on, which is when a separator is
    // due. No entries give "[]".
    std::string text = "[";
    for (const auto& entry : *entries) text += (text.size() > 1 ? ", " : "") + toText(entry);
    return text + "]";
}

template <class Entries>
void bakeInto(std::vector<Effect>& effects, const Entries& entries) {
    for (const auto& entry : *entries) effects.push_back(entry.bake());
}

// Appends to the shared array, so every copy that holds the same array sees the new entry.
template <class Entry>
void readInto(SimulationEffects::Array<Entry>& array, const AssetNode& node, const FieldContext& context) {
    array->push_back(readAsset<Entry>(node, context));
}

} // namespace

const MapObject& MapObjectTarget::get() const {
    if (!object) fail<InvalidOperationException>("An effect has no target.");
    return *object;
}

// An object without a name is shown by its index among its kind.
std::string MapObjectTarget::ToString() const {
    if (!object) return "None";
    return format("{0} {1}", object->kind, object->name.empty() ? toText(object->index) : object->name);
}

// Looks the object up by number or else by name, so a name that is itself a whole number cannot be
// used. `object` points into the map's list, which must therefore stay in place for as long as the
// target is used.
template <Option<MapObjectKind> (*kindOf)()>
void SimulationEffects::Target<kindOf>::readField(const AssetNode& node, const FieldContext& context) {
    const MapObjectsInBaking& objects = context.get<MapObjectsInBaking>();
    // None stands for any object that has a static collider.
    const Option<Kind> kind = kindOf();
    const auto fits = [&](const MapObject& candidate) {
        return kind ? candidate.kind == kind.get() : candidate.colliderIndex.isSome();
    };
    object = nullptr;
    // A number is the object's index among its kind, or among the static colliders.
    if (const auto index = parseWhole<std::int32_t>(node.scalar())) {
        for (const MapObject& candidate : objects.map.objects) {
            // An object without a static collider gets -1 here, but `fits` turns it down, so a
            // written -1 finds nothing.
            const std::int32_t own = kind ? candidate.index : candidate.colliderIndex.getOrElse(-1);
            // The first match stays, unless the reference comes from a twin's entry: then each
            // later match replaces it and the last one wins.
            if (fits(candidate) && own == index.get() && (!object || objects.fromTwin)) object = &candidate;
        }
        if (!object) node.fail(format("there is no {0} {1}", kind ? toText(kind.get()) : "collider", index.get()));
        return;
    }
    for (const MapObject& candidate : objects.map.objects) {
        // The kind is left out of the search on purpose of the check below: an object of this name
        // but of the wrong kind is reported as such, not as missing.
        if (candidate.name == node.scalar() && (!object || objects.fromTwin)) object = &candidate;
    }
    if (!object) node.fail(format("no object is named '{0}'", node.scalar()));
    // Reached only with an object, because the failure above throws.
    if (!fits(*object)) node.fail(format("'{0}' is a {1}, which does not fit here", object->name, object->kind));
}

// `get` throws for a missing target, so no effect is baked without a real index. The other `bake`
// methods that have a target rely on it in the same way.
Effect SimulationEffects::MovingPlatformEffect::bake() const {
    return {.type = Effect::Type::MovingPlatform,
            .movingPlatform = {.triggerType = triggerType, .movingPlatformIndex = targetPlatform.get().index}};
}

Effect SimulationEffects::AnchorableBodyEffect::bake() const {
    return {.type = Effect::Type::AnchorableBody,
            .anchorableBody = {.bodyIndex = targetBody.get().index,
                               .mass = setMass,
                               .doDamage = doDamage,
                               .anchorEnabled = anchorEnabled,
                               .overrideBodyEnabling = overrideBodyEnabling,
                               .destroy = destroy}};
}

// The collider's index differs from the object's index among its kind. It must be present, which
// `readField` ensures by accepting only objects that have one.
Effect SimulationEffects::StaticColliderEffect::bake() const {
    return {.type = Effect::Type::StaticCollider,
            .staticCollider = {.colliderIndex = targetCollider.get().colliderIndex.get(), .setEnabled = setEnabled}};
}

// The order of the tests matters: the object is looked at only when there is one, and its source
// is searched for a view only when it is a map.
bool SimulationEffects::StaticColliderEffect::helpVisible() const {
    // Views show a collider's changes where its entry names one.
    return targetCollider.isMissing() || !targetCollider.object->source.isMap() ||
           !targetCollider.object->source.find("view");
}

Effect SimulationEffects::TriggerEffect::bake() const {
    return {.type = Effect::Type::Trigger,
            .trigger = {.triggerIndex = targetTrigger.get().index, .setEnabled = setEnabled}};
}

Effect SimulationEffects::SpawnPointEffect::bake() const {
    return {.type = Effect::Type::SpawnPoint,
            .spawnPoint = {.spawnPointIndex = targetSpawnPoint.get().index, .setEnabled = setEnabled}};
}

// Turns the flag round again, so a file's `outOfBodiesIsError: false`, held here as true, reaches
// the simulation as false.
Effect SimulationEffects::InstantiateGameBodyEffect::bake() const {
    return {.type = Effect::Type::InstantiateGameBody,
            .instantiateGameBody = {.body = body,
                                    .position = position,
                                    .outOfBodiesIsError = !outOfBodiesIsNotError,
                                    .onlySpawnIfXFreeBodiesLeft = onlySpawnIfXFreeBodiesLeft}};
}

// Reads the simulation's own record and copies it over, so each field here is replaced, also where
// the entry leaves it out.
void SimulationEffects::InstantiateGameBodyEffect::readField(const AssetNode& node, const FieldContext& context) {
    const auto written = readAsset<detrix::InstantiateGameBodyEffect>(node, context);
    body = written.body;
    position = written.position;
    outOfBodiesIsNotError = !written.outOfBodiesIsError;
    onlySpawnIfXFreeBodiesLeft = written.onlySpawnIfXFreeBodiesLeft;
}

Effect SimulationEffects::ItemSpawnerEffect::bake() const {
    return {.type = Effect::Type::ItemSpawner,
            .itemSpawner = {.itemSpawnerIndex = targetItemSpawner.get().index, .setItem = setItemOverride}};
}

// Carries the index alone; the delayed effects themselves are not copied in.
Effect SimulationEffects::DelayedEffectsEntry::bake() const {
    return {.type = Effect::Type::Delayed, .delayed = {.index = target.get().index}};
}

// Effects are compared through their pointers only if both sides have them; otherwise the two are
// equal only when both are null. Two lists read separately differ even with the same entries,
// since their arrays are different ones.
bool SimulationEffects::DelayedEffects::operator==(const DelayedEffects& other) const {
    const bool sameEffects = effects && other.effects ? *effects == *other.effects : effects == other.effects;
    return delay == other.delay && sameEffects;
}

// Missing effects count as 0, and present ones hash by the identity of their arrays, in keeping
// with `operator==`.
std::int32_t SimulationEffects::DelayedEffects::GetHashCode() const {
    return combineHash(hashOf(delay), effects ? effects->GetHashCode() : 0);
}

std::string SimulationEffects::DelayedEffects::ToString() const {
    return format("DelayedEffects(delay: {0}, effects: {1})", delay, effects ? effects->ToString() : "None");
}

// The first effect gets index 0. Nothing is ever removed or reordered, so an index that was handed
// out stays right.
std::int32_t SimulationEffects::EffectsBaker::add(detrix::DelayedEffects effect) {
    if (baked_) fail<IllegalStateException>("Can't add more effects after baking into map");
    delayedEffects_.push_back(std::move(effect));
    return static_cast<std::int32_t>(delayedEffects_.size()) - 1;
}

// The list is copied, so it can still be read here afterwards. An effect added later would not
// reach the map, which is why `add` refuses from now on.
void SimulationEffects::EffectsBaker::bake(MapExtraData& data) {
    baked_ = true;
    data.delayedEffects = delayedEffects_;
}

// Every array is allocated even when empty, because reading, baking and printing dereference them
// without a check. Two objects built separately thus never compare equal, while a copy equals its
// source.
SimulationEffects::SimulationEffects(std::vector<MovingPlatformEffect> movingPlatforms)
    : movingPlatforms(std::make_shared<std::vector<MovingPlatformEffect>>(std::move(movingPlatforms))),
      anchorableBodies(std::make_shared<std::vector<AnchorableBodyEffect>>()),
      staticColliders(std::make_shared<std::vector<StaticColliderEffect>>()),
      triggers(std::make_shared<std::vector<TriggerEffect>>()),
      spawnPoints(std::make_shared<std::vector<SpawnPointEffect>>()),
      instantiateGameBody(std::make_shared<std::vector<InstantiateGameBodyEffect>>()),
      itemSpawners(std::make_shared<std::vector<ItemSpawnerEffect>>()),
      delayedEffects(std::make_shared<std::vector<DelayedEffectsEntry>>()) {}

// A missing or null list gives no effects. The first bad entry ends the reading with an exception,
// so no partly read result is returned.
SimulationEffects SimulationEffects::read(const AssetNode* list, const FieldContext& context) {
    SimulationEffects effects;
    if (!list || list->isNull()) return effects;
    std::size_t latest = 0;
    for (const AssetNode& item : list->items()) {
        if (!item.isMap() || item.entries().size() != 1) item.failExpected("an effect, a map of one kind");
        const AssetEntry& entry = item.entries().front();
        const auto known = std::ranges::find(entryKeys, entry.name());
        if (known == std::end(entryKeys)) entry.key.fail("there is no such effect");
        const auto order = static_cast<std::size_t>(known - std::begin(entryKeys));
        // Baking goes kind by kind, so any other order in the file would be lost without notice. A
        // "trigger" (3) after a "spawnPoint" (4) is refused, while several entries of one kind may
        // follow each other.
        if (order < latest) {
            entry.key.fail(format(
                "effects take effect in the order {0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}; list them so", entryKeys[0],
                entryKeys[1], entryKeys[2], entryKeys[3], entryKeys[4], entryKeys[5], entryKeys[6], entryKeys[7]));
        }
        latest = order;
        const AssetNode& value = entry.value;
        // The cases are positions in `entryKeys` and must change along with it; a key added at its
        // end would be taken for a delayed effect.
        switch (order) {
            case 0: readInto(effects.movingPlatforms, value, context); break;
            case 1: readInto(effects.anchorableBodies, value, context); break;
            case 2: readInto(effects.staticColliders, value, context); break;
            case 3: readInto(effects.triggers, value, context); break;
            case 4: readInto(effects.spawnPoints, value, context); break;
            case 5: readInto(effects.instantiateGameBody, value, context); break;
            case 6: readInto(effects.itemSpawners, value, context); break;
            default: {
                DelayedEffectsEntry delayed;
                // The value is the target itself, a name or an index, and not a map of fields as
                // for the other kinds.
                delayed.target.readField(value, context);
                effects.delayedEffects->push_back(delayed);
            }
        }
    }
    return effects;
}

// The calls must keep the order of `entryKeys`, which is the order that `read` demands of authors.
// A missing target throws out of here, and what was baked so far is dropped.
Effects SimulationEffects::bake() const {
    Effects baked;
    bakeInto(baked.effects, movingPlatforms);
    bakeInto(baked.effects, anchorableBodies);
    bakeInto(baked.effects, staticColliders);
    bakeInto(baked.effects, triggers);
    bakeInto(baked.effects, spawnPoints);
    bakeInto(baked.effects, instantiateGameBody);
    bakeInto(baked.effects, itemSpawners);
    bakeInto(baked.effects, delayedEffects);
    return baked;
}

bool SimulationEffects::operator==(const SimulationEffects& other) const {
    return movingPlatforms == other.movingPlatforms && anchorableBodies == other.anchorableBodies &&
           staticColliders == other.staticColliders && triggers == other.triggers && spawnPoints == other.spawnPoints &&
           instantiateGameBody == other.instantiateGameBody && itemSpawners == other.itemSpawners &&
           delayedEffects == other.delayedEffects;
}

// Covers the same eight arrays as `operator==`. As the arrays count by identity, adding an entry
// does not change the hash.
std::int32_t SimulationEffects::GetHashCode() const {
    std::int32_t hash = hashOf(movingPlatforms);
    for (const std::int32_t part :
         {hashOf(anchorableBodies), hashOf(staticColliders), hashOf(triggers), hashOf(spawnPoints),
          hashOf(instantiateGameBody), hashOf(itemSpawners), hashOf(delayedEffects)}) {
        hash = combineHash(hash, part);
    }
    return hash;
}

std::string SimulationEffects::ToString() const {
    return format(
        "SimulationEffects(_movingPlatforms: {0}, _anchorableBodies: {1}, _staticColliders: {2}, "
        "_triggers: {3}, _spawnPoints: {4}, _instantiateGameBody: {5}, _itemSpawners: {6}, "
        "_delayedEffects: {7})",
        listText(movingPlatforms), listText(anchorableBodies), listText(staticColliders), listText(triggers),
        listText(spawnPoints), listText(instantiateGameBody), listText(itemSpawners), listText(delayedEffects));
}

} // namespace detrix
