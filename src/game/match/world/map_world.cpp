#include "game/match/world/map_world.h"

#include "game/match/mobs/mob_views.h"
#include "game/match/world/baked_entities.h"
#include "game/match/world/channel_mark.h"
#include "game/match/world/team_components.h"
#include "game/match/world/tutorial.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "sim/data/map/body_data.h"
#include "sim/maps/baked_map.h"

namespace game {
namespace {

constexpr std::string_view folder = "templates/world/";

Vector2 toVector2(FPVector2 v) { return {v.x.asFloat(), v.y.asFloat()}; }

/// The modes that an entry of the source limits itself to; empty for all.
std::vector<GameMode> onlyIn(const MapObject& object) {
    std::vector<GameMode> modes;
    const auto* only = object.source.isMap() ? object.source.find("only") : nullptr;
    if (!only || !only->isList()) return modes;
    for (const auto& item : only->items()) {
        if (!item.isScalar()) continue;
        if (const auto mode = qel::lib::parseEnum<GameMode>(item.scalar())) modes.push_back(mode.get());
    }
    return modes;
}

/// The object's size: a box's whole extents or a circle's diameter; (1, 1) for a point.
Vector2 sizeOf(const MapObject& object) {
    if (object.radius.raw > 0) return Vector2::one * (object.radius.asFloat() * 2);
    const Vector2 size = toVector2(object.extents) * 2.f;
    return size.x > 0 && size.y > 0 ? size : Vector2::one;
}

/// A template's sprites of size (1, 1) are drawn at the object's size; other sizes are decoration.
void stretch(SceneNode& view, Vector2 size) {
    for (const auto& sprite : view.getComponentsInChildren<SpriteRenderer>(true))
        if (sprite->size == Vector2{1, 1}) sprite->size = size;
}

Handle<SceneNode> place(const MapObject& object, std::string_view kind, SceneNode& parent) {
    // A plain round object has its own picture where its kind has one, so that a ball does not look like a box.
    std::string_view look = object.look;
    if (look.empty() && object.radius.raw > 0) look = "round";
    const auto prototype = MapWorldBuilder::templateFor(kind, look);
    if (!prototype) return nullptr;
    const auto view = instantiate(prototype, &parent);
    const Vector2 at = toVector2(object.position);
    view->transform().setLocalPosition({at.x, at.y, 0});
    view->transform().setLocalEulerAngles({0, 0, object.rotation.asFloat() * math::rad2Deg});
    stretch(*view, sizeOf(object));
    view->setName(object.name.empty() ? format("{0} {1}", kind, object.index) : object.name);
    return view;
}

/// The body's own data shapes its health and its door; the template gives the looks.
void describeBody(components::AnchorableBody& body, const AnchorableBodyData& data) {
    if (body.damageable.isSome()) {
        auto damageable = body.damageable.get();
        damageable.maxHP = data.maxHP;
        if (data.aoeOnDestruction.isSome()) damageable.aoeOnDestroy = some(data.aoeOnDestruction.unsafeGet());
        body.damageable = some(std::move(damageable));
    }
    if (data.maybeDoor.isNone()) body.door = None;
}

/// The track, one element between each two nodes, in the colours of the team that moves the cart.
void layTrack(const PayloadSettings& settings, PayloadPathVisuals& visuals) {
    SceneNode& track = visuals.node();
    for (std::size_t i = 1; i < settings.nodes.size(); ++i) {
        const Vector2 from = toVector2(settings.nodes[i - 1]), to = toVector2(settings.nodes[i]);
        const auto element = instantiate(visuals.pathElementTemplate, &track);
        element->setActive(true);
        const Vector2 middle = (from + to) * 0.5f;
        element->transform().setLocalPosition({middle.x, middle.y, 0});
        const Vector2 d = to - from;
        element->transform().setLocalEulerAngles({0, 0, std::atan2(d.y, d.x) * math::rad2Deg});
        stretch(*element, {d.magnitude(), 0.3f});
        if (const auto part = element->getComponent<PayloadPathElement>()) visuals.pathElements.push_back(part);
    }
}

/// The payload rides on its cart, so that its sounds come from there; its track lies in the map.
Handle<Payload> placePayload(const PayloadSettings& settings, components::AnchorableBody& cart, SceneNode& parent) {
    const auto prototype = MapWorldBuilder::templateFor("payload", {});
    if (!prototype) return nullptr;
    const auto payload = instantiate(prototype, &cart.node())->getComponent<Payload>();
    if (!payload) return nullptr;
    payload->anchorableBody = &cart;
    SceneNode& track = payload->pathVisuals->node();
    track.setParent(&parent, false);
    track.transform().setLocalPosition({});
    layTrack(settings, *payload->pathVisuals);
    return payload;
}

/// The lesson that an entry of the source names in its `view`, or empty.
std::string lessonIn(const AssetNode& entry) {
    const auto* view = entry.isMap() ? entry.find("view") : nullptr;
    const auto* lesson = view && view->isMap() ? view->find("lesson") : nullptr;
    return lesson && lesson->isScalar() ? lesson->scalar() : std::string();
}

/// The source's tutorial steps, or null.
const AssetNode* tutorialSteps(const BakedMap& map) {
    const auto* modes = map.source.isMap() ? map.source.find("modes") : nullptr;
    const auto* tutorial = modes && modes->isMap() ? modes->find("Tutorial") : nullptr;
    const auto* steps = tutorial && tutorial->isMap() ? tutorial->find("steps") : nullptr;
    return steps && steps->isList() ? steps : nullptr;
}

/// The lesson that the source's step `index` names in its `view`, or empty.
std::string lessonOf(const BakedMap& map, std::size_t index) {
    const auto* steps = tutorialSteps(map);
    if (!steps || index >= steps->items().size()) return {};
    return lessonIn(steps->items()[index]);
}

/// Tells the channel's marks on and under `view` that they belong to the tutorial's step `index`.
void markStep(SceneNode& view, std::size_t index) {
    for (const auto& mark : view.getComponentsInChildren<ChannelMark>(true))
        mark->step = some(static_cast<std::int32_t>(index));
}

/// Tells the channel's marks of the object's view the step of the lesson that its `view` names (the first of that
/// lesson); a lesson that no step gives is the map's error.
void markLesson(const BakedMap& map, const MapObject& object, SceneNode& view) {
    const std::string lesson = lessonIn(object.source);
    if (lesson.empty()) return;
    if (const auto* steps = tutorialSteps(map)) {
        for (std::size_t i = 0; i < steps->items().size(); ++i) {
            if (lessonIn(steps->items()[i]) != lesson) continue;
            markStep(view, i);
            return;
        }
    }
    fail<ArgumentException>("{0}: the view of {1} names the lesson {2}, which no tutorial step gives", map.name,
                            view.name(), lesson);
}

void placeAt(Handle<TutorialEffects> effects, FPVector2 at) {
    if (effects) effects->transform().setPosition({at.x.asFloat(), at.y.asFloat(), 0});
}

/// The tutorial's control, with one step of presentation for each of the simulation's steps.
void placeTutorial(const BakedMap& map, const TutorialSettings& settings, SceneNode& parent) {
    const auto prototype = MapWorldBuilder::templateFor("tutorial_control", {});
    if (!prototype) return;
    const auto node = instantiate(prototype, &parent);
    const auto control = node->getComponent<TutorialControl>();
    if (!control) return;
    for (std::size_t i = 0; i < settings.steps.size(); ++i) {
        const auto lesson = MapWorldBuilder::templateFor("lessons/lesson", lessonOf(map, i));
        const auto step = lesson ? instantiate(lesson, node)->getComponent<components::TutorialStep>() : nullptr;
        if (step) {
            markStep(step->node(), i);
            placeAt(step->startPointEffects, settings.steps[i].startPoint);
            placeAt(step->endPointEffects, settings.steps[i].endPoint);
        }
        control->steps.push_back(step);
    }
}

} // namespace

Handle<SceneNode> MapWorldBuilder::templateFor(std::string_view kind, std::string_view look) {
    if (!look.empty()) {
        const std::string themed = format("{0}{1}_{2}", folder, kind, look);
        if (Resources::exists(themed)) return Resources::load<SceneNode>(themed);
    }
    const std::string plain = format("{0}{1}", folder, kind);
    return Resources::exists(plain) ? Resources::load<SceneNode>(plain) : nullptr;
}

MapWorld MapWorldBuilder::build(const BakedMap& map, SceneNode& root) {
    MapWorld world;
    // Inactive while it is built, so that each view wakes with its index set.
    const auto parent = SceneNode::create("World", &root);
    parent->setActive(false);
    const auto modes = parent->addComponent<GameModeCodeEvent>();
    const auto showOnlyIn = [&](Handle<SceneNode> view, std::vector<GameMode> only) {
        if (view && !only.empty())
            modes->enabledInGameModes.push_back(
                {view, GameModeCodeEvent::GameModeActivateObjects::Type::Include, std::move(only), {}});
    };
    const auto limit = [&](const MapObject& object, Handle<SceneNode> view) { showOnlyIn(view, onlyIn(object)); };
    const auto& settings = map.extras->kestrumConfigureable.gameModes;

    for (const MapObject& gate : map.all(MapObjectKind::Gate)) {
        const auto view = place(gate, "gate", *parent);
        // A gate is a base only where the flag or the ball is carried to it.
        showOnlyIn(view, {GameMode::CaptureTheFlag, GameMode::BombingRun});
        if (!view || gate.team.isNone()) continue;
        const Team team = gate.team.get();
        if (const auto ctf = view->getComponentInChildren<CTFGate>(true)) {
            ctf->team = team;
            (team == Team::A ? world.ctfKestrumData.teamA : world.ctfKestrumData.teamB) = ctf;
        }
        if (const auto br = view->getComponentInChildren<BRGate>(true)) {
            br->team = team;
            (team == Team::A ? world.brKestrumData.teamA : world.brKestrumData.teamB) = br;
        }
        for (const auto& sprite : view->getComponentsInChildren<TeamSprite>(true)) sprite->team = team;
        for (const auto& event : view->getComponentsInChildren<TeamCodeEvent>(true)) event->team = team;
    }

    for (const MapObject& outpost : map.all(MapObjectKind::Outpost)) {
        const auto view = place(outpost, "outpost", *parent);
        if (!view) continue;
        showOnlyIn(view, {GameMode::Conquest, GameMode::Tutorial});
        if (const auto component = view->getComponentInChildren<ConquestOutpost>(true)) {
            component->bakedInstanceId = outpost.index;
            component->extents = outpost.extents;
            component->radius = outpost.radius;
            component->isCircle = outpost.radius.raw > 0;
            world.cqKestrumData.outposts.push_back(component);
        }
    }
    if (settings.tutorial.isSome() && !world.cqKestrumData.outposts.empty())
        world.tutorialOutpost = world.cqKestrumData.outposts.front();

    const auto& bodies = map.extras->anchorableBodies;
    std::map<std::int32_t, Handle<SceneNode>> bodyViews;
    const Option<std::int32_t> cartIndex =
        settings.payload.isSome() ? some(settings.payload.unsafeGet().anchorableBodyIndex) : Option<std::int32_t>();
    for (const MapObject& object : map.all(MapObjectKind::Body)) {
        const auto view = place(object, "body", *parent);
        if (!view) continue;
        limit(object, view);
        markLesson(map, object, *view);
        const auto body = view->getComponent<components::AnchorableBody>();
        if (!body) continue;
        body->bakedInstanceId = object.index;
        bodyViews[object.index] = view;
        if (object.index >= 0 && object.index < static_cast<std::int32_t>(bodies.size()))
            describeBody(*body, bodies[object.index]);
        if (cartIndex.isSome() && cartIndex.unsafeGet() == object.index) {
            if (const auto payload = placePayload(settings.payload.unsafeGet(), *body, *parent)) {
                limit(object, &payload->pathVisuals->node());
                world.payloadKestrumData.payload = payload;
            }
        }
    }

    for (const MapObject& object : map.all(MapObjectKind::Platform)) {
        const auto view = place(object, "platform", *parent);
        if (!view) continue;
        limit(object, view);
        if (const auto platform = view->getComponent<components::MovingPlatform>())
            platform->bakedInstanceId = object.index;
    }

    for (const MapObject& object : map.all(MapObjectKind::Trigger)) {
        const auto view = place(object, "trigger", *parent);
        if (!view) continue;
        if (const auto trigger = view->getComponent<StaticTrigger>()) {
            trigger->bakedInstanceId = object.index;
            trigger->extents = object.extents;
        }
    }

    const auto& turrets = map.extras->turrets;
    for (const MapObject& object : map.all(MapObjectKind::Turret)) {
        const auto view = place(object, "turret", *parent);
        if (!view) continue;
        limit(object, view);
        // One that a body carries stands at its arm's base from that body, so it goes where the body goes.
        if (object.index >= 0 && object.index < static_cast<std::int32_t>(turrets.size())) {
            const TurretData& data = turrets[object.index];
            const auto carrier = data.maybeAnchorableBodyIndex.isSome()
                                     ? bodyViews.find(data.maybeAnchorableBodyIndex.unsafeGet())
                                     : bodyViews.end();
            if (carrier != bodyViews.end()) {
                view->setParent(carrier->second, false);
                const Vector2 base = toVector2(data.armBasePosition);
                view->transform().setLocalPosition({base.x, base.y, 0});
            }
        }
        if (const auto turret = view->getComponentInChildren<components::Turret>(true))
            turret->bakedInstanceId = object.index;
    }

    if (settings.harvest.isSome()) {
        if (const auto prototype = templateFor("harvest", {})) {
            const auto view = instantiate(prototype, parent);
            const Vector2 at = toVector2(settings.harvest.unsafeGet().spawnPosition);
            view->transform().setLocalPosition({at.x, at.y, 0});
            world.harvestKestrumData = view->getComponent<HarvestKestrumData>();
        }
    }
    if (settings.tutorial.isSome()) placeTutorial(map, settings.tutorial.get(), *parent);
    if (const auto* view = map.source.isMap() ? map.source.find("view") : nullptr; view && view->isMap()) {
        const auto flag = [view](std::string_view key) {
            const auto* value = view->find(key);
            return value && value->isScalar() && value->scalar() == "true";
        };
        world.hideScoresUI = flag("hideScoresUI");
        world.hideMinimapUI = flag("hideMinimapUI");
        world.hideTeamScoresUI = flag("hideTeamScoresUI");
        world.hideWeaponUI = flag("hideWeaponUI");
    }
    parent->setActive(true);
    return world;
}

} // namespace game
