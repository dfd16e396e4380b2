/*
 * Builds a character's view under a parent node, dresses and tints it, arms it and can reveal it
 * after a particle effect. setCharacter drops the old weapon, reuses or rebuilds the view, then
 * applies skin, colour and animation before the new weapon. The spawn routine runs setCharacter
 * first, then hides and reveals the view that this left in currentChar_. The display owns both
 * view and weapon and destroys them in clear and clearWeapon.
 */
#include "game/character/display/character_display.h"

#include "game/character/animations/character_animations_binding.h"
#include "game/components/items/weapon_item.h"
#include "platform/engine/system/random.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "reactive/log/log.h"
#include "toolkit/async/waits.h"
#include "toolkit/nodes/node_exts.h"

namespace game {
namespace {

/// Up to this many seconds, so that characters side by side do not move in step.
constexpr float maxHeadStart = 2;

// Without a config the items come back unchanged, so the character still wears what was asked for.
std::vector<QGuid> withDefaults(Handle<CharacterDataAsset> character, std::span<const QGuid> items) {
    if (const auto* config = CharacterAnimationConfig::db().find(character))
        return config->addMissingDefaultParts(items);
    vrk::Log::d().error(format("Could not find pars cfg for {0}", character->name()));
    return {items.begin(), items.end()};
}

Routine appear(CharacterDisplay::AppearAnimation animation, bool unscaledTime, Handle<SceneNode> hidden) {
    if (hidden) hidden->setActive(false);
    if (animation.particles) animation.particles->play();
    GameplaySound::playIfSet(animation.spawnSound);
    // The particles' length caps the delay: 1.5 s with particles of 1 s waits 1 s. Without
    // particles the length, and so the wait, is 0.
    const float seconds = std::min(animation.showCharacterAfter.seconds(), animation.length());
    const Wait wait = unscaledTime ? Wait(WaitForSecondsUnscaled::a(seconds)) : Wait(WaitForSeconds(seconds));
    co_yield wait;
    if (hidden) hidden->setActive(true);
}

Routine showAndAppear(Handle<CharacterDisplay> display, Handle<CharacterDataAsset> character, std::vector<QGuid> items,
                      Handle<RangedWeaponDataAsset> maybeWeapon, bool addDefaultItems, bool unscaledTime) {
    // Has to come first, as it creates the view whose node is hidden and revealed below.
    display->setCharacter(character, items, maybeWeapon, addDefaultItems);
    if (!display->spawnAnimation) {
        vrk::Log::d().warn(format("Trying to play {0} on none!", "_spawnAnimation"));
        co_return;
    }
    const Routine reveal = display->spawnAnimation.get().play(unscaledTime, display->currentChar().get().view->node());
    co_yield reveal;
}

} // namespace

Routine CharacterDisplay::AppearAnimation::play(bool unscaledTime, Handle<SceneNode> hidden) const {
    return appear(*this, unscaledTime, hidden);
}

void CharacterDisplay::setCharacter(Handle<CharacterDataAsset> character, std::span<const QGuid> items,
                                    Handle<RangedWeaponDataAsset> maybeWeapon, bool addDefaultItems,
                                    Option<Color> color) {
    clearWeapon();
    // A view whose handle has become null is rebuilt even for the same character.
    if (!currentChar_ || currentChar_.get().asset != character || !currentChar_.get().view) {
        clear();
        currentChar_ = some(Shown{character, createView(*character)});
    }
    const auto& view = *currentChar_.get().view;
    addDefaultItems ? view.setSkin(withDefaults(character, items)) : view.setSkin(items);

    auto& animation = *view.animation;
    const Color tint = color.getOrElse(Color::white);
    // Set on each call, as a reused view would otherwise keep its previous tint.
    animation.skeleton().color = tint;
    if (view.faceAnimationOpt()) {
        animation.state().setAnimation(CharacterAnimationsBinding::TRACK_FACE, view.maybeFace, true);
    }
    animation.advance(Random::range(0.f, maxHeadStart));
    if (maybeWeapon && maybeWeapon->weaponTemplate) giveWeapon(view, *maybeWeapon, tint);
}

Handle<CharacterAnimationsBinding> CharacterDisplay::createView(const CharacterDataAsset& character) {
    const auto group = node().ensureComponent<SortingGroup>();
    group->sortingLayer = sortingLayer;
    group->sortingOrder = sortingOrder;
    const auto view = instantiateVisuals(character, *characterParent, characterScale, pivotAtFeet);
    SceneNodeExts::setLayerRecursively(view->node(), node().layer());
    if (!animate) view->animation->timeScale = 0;
    return view;
}

void CharacterDisplay::giveWeapon(const CharacterAnimationsBinding& view, const RangedWeaponDataAsset& weapon,
                                  Color tint) {
    const auto item = instantiate(weapon.weaponTemplate.get(), view.weaponSlot->node());
    item->renderer->color = tint;
    SceneNodeExts::setLayerRecursively(item->node(), node().layer());
    // The weapon inherits the scale of the view it hangs under. With characterScale 10 and a view
    // scaled to 5 the factor is 2, which makes up for the smaller view.
    item->transform().setLocalScale(item->transform().localScale() *
                                    (characterScale / view.transform().localScale().x));
    activeWeapon_ = item->node();
}

// The routine takes over the list of items, because it runs after this call and a span might point
// to a list that is gone by then.
Routine CharacterDisplay::setCharacterWithSpawnAnimation(Handle<CharacterDataAsset> character, std::vector<QGuid> items,
                                                         Handle<RangedWeaponDataAsset> maybeWeapon,
                                                         bool addDefaultItems, bool unscaledTime) {
    return showAndAppear(this, character, std::move(items), maybeWeapon, addDefaultItems, unscaledTime);
}

void CharacterDisplay::clearWeapon() { destroy(std::exchange(activeWeapon_, nullptr)); }

void CharacterDisplay::clear() {
    clearWeapon();
    if (currentChar_ && currentChar_.get().view) ComponentExts::destroySceneNode(*currentChar_.get().view);
    currentChar_ = None;
}

} // namespace game
