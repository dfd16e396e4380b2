/*
 * Applies looks, icons and positions to the parts of a skill tree and runs the overlay that asks
 * for a first talent. A button's state selects one of its stored looks, which is then applied to
 * the background, text and current icon together. `setSkin` replaces the icon without colouring
 * it, so a state or look has to be applied afterwards. The overlay blocks events while it is
 * enabled and reports the pick through a future.
 */
#include "menus/skills/skill_button.h"

#include "core/pools/list_pool.h"
#include "reactive/streams/observable_ops.h"

namespace menus {

// `showIcon` switches the icon and the number panel together and the question mark the opposite
// way, so a look shows one or the other. An empty icon handle is allowed and skips only the icon's
// part.
void SkillButton::States::apply(Image& image, Text& text, Handle<SceneNode> icon, SceneNode& textPanelParent,
                                Text& questionMark) const {
    SceneNodeStateExts::apply(states);
    image.setSprite(changeTo);
    image.transform().setLocalScale(Vector3(1, 1, 1) * scale);
    image.setColor(backgroundColor);
    if (icon) {
        // Applying a look allocates nothing: the search borrows a pooled list.
        auto& pool = ListPool<Handle<Image>>::Instance();
        auto images = pool.Borrow();
        ComponentQuery{ComponentQuery::isA<Image>, ComponentQuery::Scope::Children, true}.appendAll(*icon, images);
        for (const auto& found : images) found->setColor(iconColor);
        // The list is moved back into the pool, so `images` must not be used after this.
        pool.Release(std::move(images));
        icon->setActive(showIcon);
    }
    textPanelParent.setActive(showIcon);
    questionMark.node().setActive(!showIcon);
    questionMark.setColor(questionMarkColor);
    text.setColor(textColor);
}

void SkillButton::applyStates(const States& states) const {
    states.apply(*background, *text, activeIcon_, *textPanelParent_, *questionMark);
}

void SkillButton::setSkin(const Option<std::string>& numberText, Handle<game::TechnologyIcon> iconTemplate) {
    if (activeIcon_) {
        destroy(activeIcon_);
        // Destruction waits for the frame's end: the old copy must not take the new look meanwhile.
        activeIcon_->setActive(false);
        // With the handle cleared, a skin without a template leaves the button with no icon, and
        // `apply` skips that part.
        activeIcon_ = nullptr;
    }
    textPanel_->setActive(numberText.isSome());
    if (numberText.isSome()) text->setText(numberText.get());
    if (iconTemplate) {
        const auto copy = instantiate(iconTemplate, &iconParent_->node());
        activeIcon_ = Handle<SceneNode>(&copy->node());
    }
}

void SkillButton::setState(SkillTreeButtonState state) {
    switch (state) {
        case SkillTreeButtonState::LockedLevelBounded:
        // Both locked states share one look; the difference between them is not visible on the
        // button.
        case SkillTreeButtonState::Locked: isLocked_ = true; return applyStates(stateLocked);
        case SkillTreeButtonState::Unlocked: isLocked_ = false; return applyStates(stateUnlocked);
        case SkillTreeButtonState::Active: isLocked_ = false; return applyStates(stateActive);
    }
    // Each named state returns above, so only a number cast from outside the enum gets here.
    fail<ArgumentOutOfRangeException>("buttonState: {0} is no button state.", static_cast<int>(state));
}

void SkillButton::invoke(const States& states) const {
    applyStates(states);
    node().setActive(false);
    node().setActive(true);
}

void SkillTreeArrow::setColor(Color color) const {
    for (const auto& image : images) image->setColor(color);
}

// The arrow is centred between the points and sized by their distance. From (0, 0) to (100, -40)
// it sits at (50, -20) with size (100, 40). To (100, 40) it sits at (50, 20) with the same size,
// and the negative vertical scale flips it.
void SkillTreeArrow::setPosition(Vector2 from, Vector2 to) const {
    rt->setAnchoredPosition((from + to) / 2);
    const Vector2 d = to - from;
    float height = 0;
    if (d.y < 0) {
        height = -d.y;
    } else {
        height = d.y;
        rt->setLocalScale({1, -1, 1});
    }
    rt->setSizeDelta({d.x, height});
}

void SkillTreeLevelRequirement::setLevel(Level level) const { text->setText(format("Lvl {0}", level.oneBased())); }

SkillTreeTutorial::Init::Init(Handle<SkillTreeTutorial> backing, SkillTreeButtonData firstTalent,
                              SkillTreeButtonData secondTalent, const EventStream& events, IDisposableTracker& tracker)
    : backing(backing) {
    backing->node().setActive(false);
    const Ref<bool> block = events.blockEvents.takeRef();
    // The block follows the overlay's enabled state, so hiding the node is enough to let events
    // through again.
    backing->isActive.subscribe(tracker, [block](bool active) { block.setValue(active); });
    Promise<SkillTreeButtonData> promise;
    picked = Future<SkillTreeButtonData>::async(promise);
    const auto onPick = [backing, promise](const SkillTreeButtonData& talent) {
        return [backing, promise, talent](Unit) {
            // The overlay is hidden before the popup opens, so that the block on events is lifted
            // by then.
            backing->node().setActive(false);
            talent.openPopup();
            // Each zone has its own one-time subscription, so both could fire; `tryComplete` keeps
            // the first pick and ignores a later one.
            promise.tryComplete(talent);
        };
    };
    backing->firstTalentClickZone->onClick().subscribeForOneEvent(tracker, onPick(firstTalent));
    backing->secondTalentClickZone->onClick().subscribeForOneEvent(tracker, onPick(secondTalent));
}

} // namespace menus
