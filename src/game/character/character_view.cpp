/*
 * Builds the visible side of a simulated character and keeps its scene nodes in step with a set of
 * reactive cells. The constructor makes the body and the weapons and subscribes to the cells;
 * `create` then hands the view to its binding, skins it, starts culling and runs a first update.
 * After that a changed cell calls back into methods such as `showWeapon`, which read the current
 * values they depend on. The subscriptions capture `this` and belong to `tracker_`, which the
 * binding disposes of when it is destroyed.
 */
#include "game/character/character_view.h"

#include "game/character/animations/character_animations_binding.h"
#include "game/character/animations/character_animator.h"
#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/sounds/sound_system.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/render/culling_group.h"
#include "platform/engine/system/application.h"
#include "platform/engine/text/rich_text.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/data/assets.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/frame.h"
#include "toolkit/nodes/node_exts.h"

namespace game {
namespace {

constexpr float cullingRadius = 3;

void updateToggle(bool& shown, bool show, std::span<const Handle<SceneNode>> group) {
    // The nodes are touched only when the flag changes. The flags start false, so the first
    // `showUI(true, true, true)` switches all three groups on.
    if (std::exchange(shown, show) != show) SceneNodeExts::SetActive(group, show);
}

} // namespace

std::shared_ptr<CharacterView> CharacterView::create(CharacterBinding& backing, const Frame& f, const Character& c,
                                                     const SkinData& skinData, const Dependencies& dependencies) {
    // The constructor is private, which keeps `std::make_shared` from calling it.
    const std::shared_ptr<CharacterView> view(new CharacterView(backing, f, c, dependencies));
    backing.view_ = view;
    view->applySkin(skinData);
    view->startCulling();
    view->showUI(true, true, true);
    // The character is passed as its own `you`, so until the next update it counts as being on the
    // friendly side.
    view->update(f, c, c, {.respawnedOrTeleported = true});
    return view;
}

CharacterView::CharacterView(CharacterBinding& backing, const Frame& f, const Character& c,
                             const Dependencies& dependencies)
    : backing_(backing),
      shared_(dependencies),
      characterDataAsset_(GetKestrumAsset(c.data)),
      simulationRate_(f.SimulationRate()),
      harvestConfig_(f.serverGameData().gameMode() == GameMode::Harvest ? &f.gameConfig() : nullptr),
      layer_(detrix::Layers::PLAYER_FRONT) {
    backing.crosshairLine->node().setActive(false);
    for (const auto& meter : {backing.devColdMeter, backing.devFireMeter, backing.devShockMeter}) {
        // A meter may be unset; one that is set shows only in the editor, and only with
        // `showDevBars` on.
        if (meter) meter->node().setActive(Application::isEditor() && backing.showDevBars);
    }
    setNearestHost(false);
    setTargetedByAssassin(false);
    backing.assassinBeingTargetedIndicator->setActive(false);
    backing.initBars(tracker_);

    // The body has to come first: the weapons hang from its slot, the animator is built on it, and
    // `bindEffects` subscribes to that animator at once.
    body_ = instantiateVisuals(*characterDataAsset_, *backing.transformToScale, 1, true);
    backing.bodiesChanged();
    createWeaponViews(c);
    animations_ =
        std::make_unique<CharacterAnimator>(*body_, backing.skeletonMaterial, shared_.pooledParticlesController);
    prepareParticlePools();
    bindVisibility();
    bindWeapon();
    bindEffects();
}

// Defined here because `CharacterAnimator` is only forward declared in the header, and
// `std::unique_ptr` needs the complete type to delete it.
CharacterView::~CharacterView() = default;

void CharacterView::createWeaponViews(const Character& c) {
    // Each normal weapon gets its clone up front, so switching to one later only finds it in
    // `rangedWeapons_`. A held weapon outside this list is cloned by `checkForWeaponChange`.
    for (const auto& weapon : shared_.gameConfig->weapons.normalWeapons) weaponView(weapon->weaponTemplate);
    checkForWeaponChange(c);
    const auto scale = body_->animation->transform().localScale();
    // Cancels the skeleton's scale for what hangs in the slot: with a skeleton at 0.5 the slot
    // gets 2, and the product is 1.
    body_->weaponSlot->setLocalScale({1 / scale.x, 1 / scale.y, 1 / scale.z});
}

void CharacterView::prepareParticlePools() const {
    const auto& b = *backing_;
    for (const auto& particles : {b.particlesJump, b.particlesAirJump, b.particlesLand, b.particlesWallJump,
                                  body_->melee.select(WaitType::AfterAttacks).particles}) {
        if (particles) shared_.pooledParticlesController.preparePool(particles);
    }
}

void CharacterView::bindVisibility() {
    const auto showCanvas = [this] {
        // Reads both cells instead of the value passed in, so either one may change first. A
        // character on camera but hidden by the simulation has no canvas, while its animations
        // stay on, since they follow the camera alone.
        backing_->canvas->setEnabled(isVisibleCamera_.value() && isVisibleSimulation_.value());
    };
    isVisibleCamera_.subscribe(tracker_, showCanvas);
    isVisibleCamera_.subscribe(tracker_, [this](bool visible) { animations_->setVisible(visible); });
    isVisibleSimulation_.subscribe(tracker_, showCanvas);
    isVisibleSimulation_.subscribe(
        tracker_, [this](bool visible) { SceneNodeExts::SetActive(backing_->uiToHideInvisible, visible); });
    layer_.subscribe(tracker_, [this](Layer layer) {
        SceneNodeExts::setLayerRecursively(backing_->transformToScale->node(), layer);
    });
}

void CharacterView::bindWeapon() {
    // One reaction serves three cells, because the weapon's visibility depends on the weapon, on
    // being alive and on the active ability together.
    const auto show = [this] { showWeapon(); };
    lastWeapon_.subscribe(tracker_, show);
    isAlive_.subscribe(tracker_, show);
    abilityActive_.subscribe(tracker_, show);
    weaponAmmoStatus_.subscribe(tracker_, [this](WeaponAmmoStatus ammo) { backing_->showAmmo(ammo); });
}

void CharacterView::bindEffects() {
    using Step = CharacterAnimator::FootStepEvent;
    animations_->onFootstep().subscribe(tracker_, [this](const Step& step) {
        if (step.state == CharacterAnimator::State::Run)
            SoundSystem::instance().play(backing_->runningStep, step.position);
    });
    isInvincible_.subscribe(tracker_,
                            [this](bool on) { play(on ? backing_->invincibilityStart : backing_->invincibilityEnd); });
    hasGhostsInside_.subscribe(tracker_,
                               [this](bool on) { play(on ? backing_->ghostsInsideStart : backing_->ghostsInsideEnd); });
    isDashing_.subscribe(tracker_, [this](bool on) { play(on ? backing_->dashStart : backing_->dashEnd); });
    abilityActive_.subscribe(tracker_, [this](const CharacterAbility* ability) {
        if (!ability) backing_->bManAbilityParticles->stop();
        if (const auto* pushAway = assetCast<CharacterAbilityPushAway>(ability)) {
            backing_->bManAbilityParticles->play();
            // The node shows a radius of 1, so a range of 3 becomes a scale of 3.
            backing_->bManAbilityRadiusTr->setLocalScale(Vector3::one * pushAway->range.asFloat());
        }
    });
}

void CharacterView::applySkin(const SkinData& skinData) const {
    const auto config = CharacterAnimationConfig::a(*characterDataAsset_->animationsBindingTemplate);
    // Without a valid animation config the error is logged and the body keeps the look it was made
    // with.
    if (config.isLeft()) return vrk::Log::d().error(config.leftOrThrow());
    body_->setSkin(config.rightOrThrow().addMissingDefaultParts(skinData.skinItems));
}

void CharacterView::startCulling() {
    cullingGroup_ = kestrum::create<CullingGroup>();
    cullingGroup_->targetCamera = shared_.mainCamera;
    cullingGroup_->radius = cullingRadius;
    // The callback holds the cell, not `this`. The group is destroyed through `tracker_`, together
    // with the subscriptions.
    cullingGroup_->onStateChanged = [cell = isVisibleCamera_](bool visible) mutable { cell.setValue(visible); };
    tracker_.track([group = cullingGroup_] { kestrum::destroy(group); });
}

Handle<RangedWeaponItem> CharacterView::weaponView(Handle<RangedWeaponItem> prototype) {
    if (!prototype) return nullptr;
    // One clone per template: weapons that share a template share the clone too.
    if (const auto* existing = rangedWeapons_.find(prototype)) return *existing;
    const auto view = instantiate(prototype, body_->weaponSlot->node());
    view->transform().setLocalPosition({});
    // The reaction to `layer_` reaches only nodes present when it runs, so a later clone must take
    // the current layer here. This comes before the flash is moved out, while it is still under
    // the clone.
    SceneNodeExts::setLayerRecursively(view->node(), layer_.value());
    // A muzzle flash must outlast the switch that follows the last shot.
    if (view->onWeaponUsed) view->onWeaponUsed->transform().setParent(body_->weaponSlot);
    // Clones start hidden; `showWeapon` alone decides which one appears.
    view->node().setActive(false);
    rangedWeapons_.add(prototype, view);
    // The list of skeletons the binding has cached would lack this clone.
    backing_->bodiesChanged();
    return view;
}

CharacterView::CurrentRangedWeapon CharacterView::weaponOf(const RangedWeaponData& data) {
    const auto asset = KestrumDB2::FindAssetOrThrow<RangedWeaponDataAsset>(data.guid);
    return {weaponView(asset->weaponTemplate), asset};
}

void CharacterView::checkForWeaponChange(const Character& c) {
    const RangedWeaponData& data = *c.inventory.ranged.weapon;
    // Compares addresses, not contents, to skip the asset lookup while the same data is held.
    // `heldData_` is stored only afterwards, so if the lookup throws, the next call tries again.
    if (&data != heldData_) held_ = weaponOf(data);
    heldData_ = &data;
    // Set on each call, even with the same data, so the cell returns to the held weapon if it was
    // showing another.
    lastWeapon_.setValue(held_);
}

void CharacterView::showWeapon() {
    const auto item = lastWeapon_.value().item;
    // The old weapon is hidden before the null check below, so changing to a weapon without a
    // template leaves none on show.
    if (shownWeapon_ && shownWeapon_ != item) shownWeapon_->node().setActive(false);
    shownWeapon_ = item;
    if (!item) return;
    const auto* ability = abilityActive_.value();
    const bool holdsBlade = assetCast<CharacterAbilityTeleport>(ability) || assetCast<CharacterAbilityDash>(ability);
    item->renderer->color = Color::white;
    // A dead character shows no weapon, nor does one that is teleporting or dashing.
    item->node().setActive(isAlive_.value() && !holdsBlade);
}

void CharacterView::showUI(bool showPersonalUI, bool showTeamUI, bool showEveryone) {
    updateToggle(uiOnlyForYou_, showPersonalUI, backing_->uiOnlyForYou);
    updateToggle(uiForYourTeam_, showTeamUI, backing_->uiForYourTeam);
    updateToggle(uiForEveryone_, showEveryone, backing_->uiForEveryone);
}

void CharacterView::destroy() const {
    // The handle turns false once the node is gone, so a repeated call does nothing.
    if (backing_) ComponentExts::destroySceneNode(*backing_);
}

Vector3 CharacterView::position() const {
    // This is relative to the parent node. After the node's destruction the answer is the zero
    // vector, along with a logged error.
    if (backing_) return transform().localPosition();
    vrk::Log::d().error("Can't get position. Character transform was destroyed.");
    return {};
}

void CharacterView::setName(std::string name) {
    name_ = std::move(name);
    backing_->nameText->setText(RichText::literal(name_));
}

FP CharacterView::weaponRotation(const Character& c, const Frame& f) const {
    // For a human outside a replay the simulated rotation is not read at all: until
    // `lastAimFromCorvex` is first set, the result comes from an aim of 0.
    if (shared_.isReplay || c.isAiControlled(f)) return c.weaponRotation;
    return detrix::Input::weaponRotation_(FP::fromFloatUnsafe(lastAimFromCorvex), f.gameConfig());
}

int CharacterView::overlapColliders(const Character& c, std::span<Handle<Collider2D>> cache) {
    const auto mask = static_cast<std::uint32_t>(detrix::Layers::layerMaskForEverything(c.layer()));
    const auto& position = c.transform2D.position;
    // Searches around the simulated position, which may differ from where the view is drawn, and
    // uses the simulated layer for its mask. The span cannot grow, so its size limits how many
    // colliders are written.
    return Physics2D::overlapCircle({position.x.asFloat(), position.y.asFloat()}, 1, cache, {mask});
}

void CharacterView::play(Handle<GameplaySoundSimple> sound) const {
    SoundSystem::instance().play(sound, position().xy());
}

} // namespace game
