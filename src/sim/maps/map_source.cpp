/*
 * Reads the objects of a map's source into one flat list and resolves the names by which its parts
 * refer to each other. `readObjects` walks the section table, completes each entry with its look
 * and defaults, works out its placement and adds mirrored twins. The position in that list
 * matters: it decides an object's index within its section and, for static colliders, the collider
 * index. `withIndices` can run only once the list is complete, as it replaces names with those
 * indices.
 */
#include "sim/maps/map_source.h"

#include <algorithm>

#include "core/fields/codecs.h"
#include "platform/lockstep/math/fp_math.h"

namespace detrix::map_source {
namespace {

using Kind = MapObjectKind;

// Ties a list in the source to the kind of object it holds. The limit counts mirrored twins too.
struct Section {
    std::string_view key;
    Kind kind;
    /// What a frame has room for.
    std::int32_t limit = INT32_MAX;
};

// Objects are appended in the order of this table. The sections of static colliders must stay in
// front, because `appendSection` uses an object's position in the whole list as its collider
// index; another section between them would leave gaps in the numbering.
constexpr Section sections[] = {{"solids", Kind::Solid},
                                {"oneWays", Kind::OneWay},
                                {"zones", Kind::Zone},
                                {"gates", Kind::Gate, 2},
                                {"launchpads", Kind::Launchpad},
                                {"triggers", Kind::Trigger, 64},
                                {"itemTeleports", Kind::ItemTeleport},
                                {"outposts", Kind::Outpost, 5},
                                {"bodies", Kind::Body, 70},
                                {"platforms", Kind::Platform, 50},
                                {"teleports", Kind::Teleport},
                                {"spawns", Kind::SpawnPoint, 32},
                                {"pickups", Kind::ItemSpawner, 64},
                                {"turrets", Kind::Turret, 50},
                                {"avoiders", Kind::Avoider},
                                {"bulletTriggers", Kind::BulletTrigger, 32},
                                {"delayed", Kind::DelayedEffects, 64},
                                {"mobSpawners", Kind::MobSpawner, 10},
                                {"mobPaths", Kind::MobPath}};

// What a file may hold besides the sections. Any other key is an error, so a misspelt section is
// reported instead of being ignored.
constexpr std::string_view fileKeys[] = {"title",    "theme", "listed", "area",  "settings", "modes",
                                         "defaults", "looks", "mirror", "decor", "view"};
// Keys that describe the object itself. `settingsOf` strips them, so a setting that shares one of
// these names would not get through.
constexpr std::string_view objectKeys[] = {"name", "look", "view",   "team", "only", "box",       "span",    "at",
                                           "base", "size", "radius", "from", "to",   "thickness", "rotation"};

/// A field of the simulation's records that holds an index, and that a source fills with a name.
struct Reference {
    std::string_view key;
    /// None for any static collider.
    Option<Kind> kind;
};

// Matched by key alone, at any depth and in any record, so a key must mean the same kind
// everywhere. A field that is missing here keeps its name as text instead of getting an index.
const Reference references[] = {{"bodyIndex", some(Kind::Body)},
                                {"anchorableBodyIndex", some(Kind::Body)},
                                {"anchorableBodyIdx", some(Kind::Body)},
                                {"maybeAnchorableBodyIndex", some(Kind::Body)},
                                {"movingPlatformIndex", some(Kind::Platform)},
                                {"triggerIndex", some(Kind::Trigger)},
                                {"spawnPointIndex", some(Kind::SpawnPoint)},
                                {"itemSpawnerIndex", some(Kind::ItemSpawner)},
                                {"delayed", some(Kind::DelayedEffects)},
                                {"possiblePathIndexes", some(Kind::MobPath)},
                                {"colliderIndex", None},
                                {"startStaticColliderIndex", None},
                                {"endStaticColliderIndex", None},
                                {"endColliderIndex", None},
                                {"maybeConquestOutpostColliderIdx", None}};

bool isOneOf(std::span<const std::string_view> keys, std::string_view key) {
    return std::ranges::find(keys, key) != keys.end();
}

void checkKeys(const AssetNode& group, std::span<const std::string_view> others) {
    for (const AssetEntry& entry : group.entries()) {
        const bool isSection = std::ranges::find(sections, entry.name(), &Section::key) != std::end(sections);
        if (!isSection && !isOneOf(others, entry.name())) entry.key.fail("a map has no such section");
    }
}

// The fallback covers only a missing key; a value that is present is always read. Without a
// fallback the result is zero or empty.
template <class T>
T valueOr(const AssetNode& map, std::string_view key, T fallback = {}) {
    const AssetNode* node = map.find(key);
    return node ? readAsset<T>(*node) : fallback;
}

/// A bare list is a point, a span or a box, by its length.
AssetNode asMap(const AssetNode& entry) {
    if (!entry.isList()) return entry;
    constexpr std::string_view forms[] = {"at", "span", "box"};
    const std::size_t count = entry.items().size();
    if (count < 2 || count > 4) entry.failExpected("[x, y], [left, right, top] or [left, bottom, right, top]");
    // The length picks the form: [3, 5] has two items and becomes `at`, three give `span` and four
    // give `box`.
    return entry.withEntries({{entry.withScalar(std::string(forms[count - 2])), entry}});
}

/// The entry over its look, over the defaults of its section.
AssetNode completed(const AssetNode& file, const Section& section, const AssetNode& written) {
    AssetNode entry = asMap(written);
    // The entry built so far wins over the base put beneath it. Calling this for the look first
    // and the defaults second gives the order written, look, defaults.
    const auto layOver = [&](std::string_view group, std::string_view key) {
        const AssetNode* bases = file.find(group);
        if (const AssetNode* base = bases ? bases->find(key) : nullptr) entry = base->overriddenBy(entry);
    };
    layOver("looks", valueOr<std::string>(entry, "look"));
    layOver("defaults", section.key);
    const auto fields = entry.entries();
    return written.withEntries({fields.begin(), fields.end()});
}

// The two points are the ends of the top edge, so the centre lies half a thickness below their
// middle. From (0, 0) to (3, 4) with thickness 1, the half extents are (2.5, 0.5), `down` is (0.8,
// -0.6) and the centre is (1.5, 2) + (0.4, -0.3) = (1.9, 1.7).
void placeSlanted(MapObject& object, FPVector2 from, FPVector2 to, FP thickness) {
    // Ordered from left to right, since `down` has a negative y only while `along.x` is positive.
    if (to.x < from.x) std::swap(from, to);
    const FPVector2 along = to - from;
    const FPVector2 down = FPVector2{along.y, -along.x}.normalized();
    object.extents = {along.magnitude() / 2, thickness / 2};
    object.position = (from + to) / 2 + down * object.extents.y;
    object.rotation = FPMath::atan2(along.y, along.x);
}

// Starts from `at` and `size`, then lets the first of `base`, `box`, `span` and `from` that is
// present replace what it defines. Extents are half sizes throughout.
void place(MapObject& object) {
    const AssetNode& entry = object.source;
    const FP thickness = valueOr<FP>(entry, "thickness", 0.4_fp);
    object.radius = valueOr<FP>(entry, "radius");
    object.extents = valueOr<FPVector2>(entry, "size") / 2;
    object.rotation = valueOr<Rotation>(entry, "rotation");
    object.position = valueOr<FPVector2>(entry, "at");

    if (const AssetNode* base = entry.find("base")) {
        // `base` is the middle of the bottom edge. A size of [2, 4] on base [5, 0] gives the
        // centre (5, 2); a circle is raised by its radius.
        object.position = readAsset<FPVector2>(*base) + FPVector2{0, object.extents.y + object.radius};
    } else if (const AssetNode* box = entry.find("box")) {
        const MapSize size = readBox(*box);
        object.position = size.offset;
        object.extents = size.extents;
    } else if (const AssetNode* span = entry.find("span")) {
        const auto [left, right, top] = readAsset<std::array<FP, 3>>(*span);
        if (right <= left) span->failExpected("[left, right, top]");
        object.extents = {(right - left) / 2, thickness / 2};
        // `top` is the surface, and the thickness extends downwards: [0, 10, 3] at the default 0.4
        // has its centre at (5, 2.8) and half extents (5, 0.2).
        object.position = {(left + right) / 2, top - object.extents.y};
    } else if (const AssetNode* from = entry.find("from")) {
        placeSlanted(object, readAsset<FPVector2>(*from), readAsset<FPVector2>(entry.at("to")), thickness);
    }

    // A radius alone is enough, but a rectangle needs both sides above zero. Kinds ordered after
    // `Teleport` may be mere points.
    const bool hasShape = object.radius > 0 || (object.extents.x > 0 && object.extents.y > 0);
    if (object.kind <= Kind::Teleport && !hasShape) entry.fail("needs a box, a span, a size or a radius");
}

// Leaves the index and the collider index unset; both depend on where `appendSection` puts the
// object.
MapObject readObject(const AssetNode& file, const Section& section, const AssetNode& written) {
    MapObject object{.kind = section.kind, .source = completed(file, section, written)};
    object.name = valueOr<std::string>(object.source, "name");
    object.look = valueOr<std::string>(object.source, "look");
    object.team = valueOr<TeamOption>(object.source, "team");
    place(object);
    return object;
}

// Reflects the object across x = 0: (4, 1) with rotation 0.5 becomes (-4, 1) with -0.5, and teams
// A and B swap. Name and source stay those of the original, so placement must be taken from the
// object's fields, not read from its source again.
MapObject twinOf(MapObject object) {
    object.mirrored = true;
    object.position.x = -object.position.x;
    object.rotation = -object.rotation;
    if (object.team) object.team = some(object.team.get() == Team::A ? Team::B : Team::A);
    return object;
}

void appendSection(std::vector<MapObject>& objects, const AssetNode& file, const Section& section) {
    const std::size_t first = objects.size();
    const auto append = [&](MapObject object) {
        // Counts from the start of the section and also overwrites the index that a twin copied
        // from its original.
        object.index = static_cast<std::int32_t>(objects.size() - first);
        if (object.index >= section.limit)
            object.source.fail(format("a map holds at most {0} {1}", section.limit, section.key));
        // Names are unique across all sections. A twin is exempt because it shares the name of its
        // original, which is what lets `indexOf` tell the two apart by order.
        if (!object.name.empty() && !object.mirrored && std::ranges::count(objects, object.name, &MapObject::name) > 0)
            object.source.fail(format("another object is named '{0}'", object.name));
        if (object.kind <= Kind::Outpost) {
            if (objects.size() >= Map::maxStaticColliders)
                object.source.fail(format("a map holds at most {0} static colliders", Map::maxStaticColliders));
            object.colliderIndex = some(static_cast<std::int32_t>(objects.size()));
        }
        objects.push_back(std::move(object));
    };

    const auto entriesIn = [&](const AssetNode* group) {
        const AssetNode* list = group ? group->find(section.key) : nullptr;
        return list ? list->items() : std::span<const AssetNode>();
    };
    // As written under `mirror`, then the middle, then the twins: three outposts come out from left to right.
    const std::span<const AssetNode> halves = entriesIn(file.find("mirror"));
    for (const AssetNode& entry : halves) append(readObject(file, section, entry));
    for (const AssetNode& entry : entriesIn(&file)) append(readObject(file, section, entry));
    // The originals sit at the front of the section and are walked backwards. Halves A and B with
    // a middle M give A, B, M, B', A', so in a section of five, index 0 is mirrored by index 4.
    for (std::size_t half = halves.size(); half-- > 0;) append(twinOf(objects[first + half]));
}

// Null stays null, and a list is resolved item by item.
AssetNode indexOf(const AssetNode& name, const Reference& reference, const BakedMap& map, bool fromTwin) {
    if (name.isNull()) return name;
    if (name.isList()) {
        std::vector<AssetNode> indices;
        for (const AssetNode& item : name.items()) indices.push_back(indexOf(item, reference, map, fromTwin));
        return name.withItems(std::move(indices));
    }

    const MapObject* found = nullptr;
    for (const MapObject& object : map.objects) {
        // The first match is the original. For a reference made by a twin the search goes on, and
        // the last match wins: the twin if there is one, otherwise the same object.
        if (object.name == name.scalar() && (!found || fromTwin)) found = &object;
    }
    if (!found) name.fail(format("no object is named '{0}'", name.scalar()));
    // A reference without a kind accepts any object that has a collider index, and that index is
    // what gets written below instead of the one within the section.
    const bool fits = reference.kind ? found->kind == reference.kind.get() : found->colliderIndex.isSome();
    if (!fits) name.fail(format("'{0}' is a {1}, which does not fit here", found->name, found->kind));
    return name.withScalar(toText(reference.kind ? found->index : found->colliderIndex.get()));
}

} // namespace

// Keys are checked before any object is read. `mirror` accepts the same sections as the file, but
// only `decor` besides them.
std::vector<MapObject> readObjects(const AssetNode& file) {
    checkKeys(file, fileKeys);
    constexpr std::string_view mirrorKeys[] = {"decor"};
    if (const AssetNode* mirror = file.find("mirror")) checkKeys(*mirror, mirrorKeys);

    std::vector<MapObject> objects;
    for (const Section& section : sections) appendSection(objects, file, section);
    return objects;
}

MapSize readBox(const AssetNode& node) {
    const auto [left, bottom, right, top] = readAsset<std::array<FP, 4>>(node);
    if (node.items().size() != 4 || right <= left || top <= bottom) node.failExpected("[left, bottom, right, top]");
    // The extents are half the sides and the offset is the centre: [0, 2, 10, 6] gives (5, 2) and
    // (5, 4).
    return {.extents = {(right - left) / 2, (top - bottom) / 2}, .offset = {(left + right) / 2, (bottom + top) / 2}};
}

// Gives the object's merged fields, including those from its look and defaults, without the keys
// that describe the object itself.
AssetNode settingsOf(const MapObject& object) {
    std::vector<AssetEntry> settings;
    for (const AssetEntry& entry : object.source.entries()) {
        if (!isOneOf(objectKeys, entry.name())) settings.push_back(entry);
    }
    return object.source.withEntries(std::move(settings));
}

// Builds a new tree and leaves `node` as it is. Under a key from `references` the whole value is
// taken as names; everything else is searched further, and scalars are returned unchanged.
// `fromTwin` is handed down to every level, so the references of a mirrored object lead to
// mirrored partners.
AssetNode withIndices(const AssetNode& node, const BakedMap& map, bool fromTwin) {
    if (node.isList()) {
        std::vector<AssetNode> items;
        for (const AssetNode& item : node.items()) items.push_back(withIndices(item, map, fromTwin));
        return node.withItems(std::move(items));
    }
    if (!node.isMap()) return node;

    std::vector<AssetEntry> entries;
    for (const auto& [key, value] : node.entries()) {
        const Reference* reference = std::ranges::find(references, key.scalar(), &Reference::key);
        const bool isName = reference != std::end(references);
        entries.push_back(
            {key, isName ? indexOf(value, *reference, map, fromTwin) : withIndices(value, map, fromTwin)});
    }
    return node.withEntries(std::move(entries));
}

} // namespace detrix::map_source
