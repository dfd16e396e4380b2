/*
 * Builds the scene of a baked map and holds the data that match views read from it.
 * `defineMapScenes` registers a builder for each map; when run, it puts a `GameMapData` on the
 * root, places a view for each static object that has a template, dresses the map and hands the
 * mode objects to `setWorld`. Templates are searched from the most specific name to the plainest.
 */
#include "game/match/loading/game_map_data.h"

#include "game/character/appearance.h"
#include "game/match/look/map_look.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/scene/scene.h"
#include "progression/data/assets/map_asset.h"
#include "sim/maps/baked_map.h"
#include "sim/maps/game_content.h"

namespace game {
namespace {

constexpr std::string_view templates = "templates/map/";

/// The template of a kind in the map's theme, else the plain one; null for kinds that have no static view.
Handle<SceneNode> templateFor(std::string_view theme, std::string_view kind) {
    // For theme "ice" and kind "gate" this tries "templates/map/ice/gate", then
    // "templates/map/gate". The prefix already ends in a slash.
    const std::string themed = format("{0}{1}/{2}", templates, theme, kind);
    if (Resources::exists(themed)) return Resources::load<SceneNode>(themed);
    const std::string plain = format("{0}{1}", templates, kind);
    return Resources::exists(plain) ? Resources::load<SceneNode>(plain) : nullptr;
}

std::string kindName(MapObjectKind kind) {
    switch (kind) {
        case MapObjectKind::Solid: return "solid";
        case MapObjectKind::OneWay: return "one_way";
        case MapObjectKind::Zone: return "zone";
        case MapObjectKind::Gate: return "gate";
        case MapObjectKind::Launchpad: return "launchpad";
        case MapObjectKind::Teleport: return "teleport";
        case MapObjectKind::Outpost: return "outpost";
        // The empty name tells `placeView` to make no view for this kind.
        default: return {};
    }
}

/// A view of one static object: its template placed on the object, with every sprite stretched to its size.
void placeView(const BakedMap& map, const MapObject& object, SceneNode& parent) {
    const std::string kind = kindName(object.kind);
    if (kind.empty()) return;
    const auto original = templateFor(map.theme, object.look.empty() ? kind : format("{0}_{1}", kind, object.look));
    // The look is tried in both places before it is given up, so an unthemed "gate_red" wins over
    // a themed "gate".
    const auto fallback = original ? original : templateFor(map.theme, kind);
    if (!fallback) return;
    const auto view = instantiate(fallback, parent);
    const Vector2 at = toVector2(object.position);
    view->transform().setLocalPosition({at.x, at.y, 0});
    // The rotation is in radians and the transform takes degrees: 1.5708 becomes about 90.
    view->transform().setLocalEulerAngles({0, 0, object.rotation.asFloat() * 180 / 3.14159265f});
    // A radius above zero wins over the extents. Both are half sizes, hence the doubling: radius
    // 1.5 gives 3 by 3, extents (2, 0.5) give 4 by 1.
    const Vector2 size = object.radius.raw > 0 ? Vector2{object.radius.asFloat() * 2, object.radius.asFloat() * 2}
                                               : toVector2(object.extents) * 2.f;
    for (const auto& sprite : view->getComponentsInChildren<SpriteRenderer>(true)) {
        if (sprite->size == Vector2{}) continue;
        // A template's sprite of size (1, 1) is drawn at the object's size; other sizes are decoration.
        if (sprite->size == Vector2{1, 1}) sprite->size = size;
    }
    view->setName(object.name.empty() ? format("{0} {1}", kind, object.index) : object.name);
}

void buildMapScene(Scene& scene, const std::string& mapName) {
    KestrumDB::Init();
    const BakedMap* map = KestrumDB::content().findMap(mapName);
    // Checked before any node is created, so an unknown name leaves the scene without a half-built
    // map.
    if (!map) fail<ArgumentException>("There is no map '{0}'.", mapName);
    const auto root = SceneNode::createIn(scene, "Map");
    const auto data = root->addComponent<GameMapData>();
    // This is the title, not the name the map was looked up by; `kestrumConfigureable` puts it in
    // its error.
    data->mapName = map->title;
    data->basicData = KestrumDB::FindAsset<MapAsset>(map->map);
    data->extraData = KestrumDB::FindAsset<MapExtraDataAsset>(map->extras);
    if (const auto backdrop = templateFor(map->theme, "backdrop")) instantiate(backdrop, root);
    const auto statics = SceneNode::create("Statics", root);
    for (const MapObject& object : map->objects) placeView(*map, object, *statics);
    // The theme's backdrop layers, ground edges and decorations.
    dressMap(*map, *root);
    data->setWorld(MapWorldBuilder::build(*map, *root));
}

} // namespace

const std::vector<std::string>& GameMapData::blacklistedFields() {
    // Allocated once and not deleted, so the returned reference stays valid while the process
    // shuts down. The strings have to match the member names exactly.
    static const auto* fields =
        new std::vector<std::string>{"payloadKestrumData", "ctfKestrumData", "brKestrumData", "cqKestrumData"};
    return *fields;
}

void GameMapData::setWorld(const MapWorld& world) {
    payloadKestrumData = world.payloadKestrumData;
    ctfKestrumData = world.ctfKestrumData;
    brKestrumData = world.brKestrumData;
    cqKestrumData = world.cqKestrumData;
    harvestKestrumData = world.harvestKestrumData;
    tutorialKestrumData.maybeConquestOutpost = world.tutorialOutpost;
    tutorialKestrumData.hideScoresUI = world.hideScoresUI;
    tutorialKestrumData.hideMinimapUI = world.hideMinimapUI;
    tutorialKestrumData.hideTeamScoresUI = world.hideTeamScoresUI;
    tutorialKestrumData.hideWeaponUI = world.hideWeaponUI;
}

bool& GameMapData::launchLocalSessionUponMapLoad() {
    // One flag for the whole process, returned by reference so that callers can change it.
    static bool flag = true;
    return flag;
}

const MapExtraData::KestrumConfigureable& GameMapData::kestrumConfigureable() const {
    if (!extraData) fail<InvalidOperationException>("The map data of {0} names no extra data.", mapName);
    return extraData->Settings().kestrumConfigureable;
}

void defineMapScenes() {
    for (const auto& path : Resources::list("maps")) {
        // Without a slash, `rfind` gives npos, and adding 1 wraps to 0, which keeps the whole
        // path.
        const auto stem = path.substr(path.rfind('/') + 1);
        // "maps/harbor" is registered, while "maps/_harbor" and "maps/harbor.extra" are skipped.
        if (stem.starts_with('_') || stem.find('.') != std::string::npos) continue;
        // The scene is registered under the full path, but the map is looked up by the stem. The
        // stem is captured by value because the builder outlives this loop.
        SceneManager::define(path, [stem](Scene& scene) { buildMapScene(scene, stem); });
    }
}

} // namespace game
