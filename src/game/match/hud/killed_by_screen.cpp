/*
 * Drives the panel that tells the player who killed them. `toggleOn` fills it for a user or a mob,
 * plays the hide tween backwards to show it, and schedules `animateOut`, which plays it forwards.
 * Visibility isn't set directly: the tween's callbacks change `isHidden_`, and that switches the
 * node and zeroes the width. One pending wait is kept in `waitFrameRoutine_` and replaced or
 * cancelled whenever the timing changes.
 */
#include "game/match/hud/killed_by_screen.h"

#include "game/character/display/character_display.h"
#include "game/match/hud/match_player_data.h"
#include "game/match/mobs/mob_views.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/text/rich_text.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/data/assets/world_assets.h"
#include "progression/data/database/wrappers.h"
#include "toolkit/async/async.h"
#include "toolkit/async/time_context.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/tweens/serialization/fun_tween_manager.h"

namespace game {

void KilledByScreen::setMyTeam(bool isMyTeam) const {
    for (const auto& sprites : teamSprites) sprites.setMyTeam(isMyTeam);
}

// `tweenHidePanel` must be set, as its manager is taken at once. The callbacks capture `this`, so
// the object must stay in place until the tracker has let go of them. The wait begins as an empty
// disposable, so it can be disposed of without a null check.
KilledByScreen::Init::Init(Handle<KilledByScreen> backing, IDisposableTracker& tracker, bool showPlayerLevels,
                           bool showBotIcons)
    : backing_(backing),
      showPlayerLevels_(showPlayerLevels),
      showBotIcons_(showBotIcons),
      manager_(&backing->tweenHidePanel->manager()),
      waitFrameRoutine_(F::emptyDisposable()) {
    // Backwards means showing, so the panel becomes visible as that animation starts. It counts as
    // hidden only once the forward run has ended; switching earlier would cut the animation off.
    manager_->onStart().subscribe(tracker, [this](const TweenCallback::Event& event) {
        if (!event.playingForwards) isHidden_.setValue(false);
    });
    manager_->onEnd().subscribe(tracker, [this](const TweenCallback::Event& event) {
        if (event.playingForwards) isHidden_.setValue(true);
    });
    const auto widthUpdater = ASync::EveryFrame([this] {
        if (isHidden_.value() || !backing_->rightEdge) {
            width_.setValue(0);
        } else {
            // The right edge in the parent's terms: an `xMax` of 50 at an anchored x of 300 gives
            // 350.
            width_.setValue(backing_->rightEdge->rect().xMax() + backing_->rightEdge->anchoredPosition().x);
        }
        return true;
    });
    tracker.track(widthUpdater);
    isHidden_.subscribe(tracker, [this](bool hidden) {
        if (backing_) backing_->node().setActive(!hidden);
    });
    // The pending wait must go too, since its callback would otherwise call into this object. The
    // panel may already be gone by now, hence the checks.
    tracker.track([this] {
        if (backing_ && backing_->tweenHidePanel) backing_->tweenHidePanel->manager().Dispose();
        waitFrameRoutine_->Dispose();
    });
}

// A bot's difficulty takes precedence and doesn't depend on `showPlayerLevels`. With a one-based
// level of 5, a bot shows "DIF 5" with bot icons on, and "LVL 5" with them off if player levels
// are shown. Otherwise the text is empty.
std::string KilledByScreen::Init::levelText(const UserData& user, bool showPlayerLevels, bool showBotIcons) {
    if (!hasShownLevel(user.level, user.isBot)) return "";
    if (user.isBot && showBotIcons) return format("DIF {0}", user.level.oneBased());
    if (showPlayerLevels) return format("LVL {0}", user.level.oneBased());
    return "";
}

// The left side of `killer` is a user, the right a mob. The parts belonging to the other kind are
// switched off first, since the same panel is reused from one death to the next.
void KilledByScreen::Init::toggleOn(const Either<UserData, MobData>& killer, float seconds) {
    manager_->play(false);
    KilledByScreen& b = *backing_;
    const bool isUser = killer.isLeft();
    if (b.characterDisplay) b.characterDisplay->node().setActive(isUser);
    if (b.level) b.level->node().setActive(isUser);
    if (b.score) b.score->node().setActive(isUser);
    if (b.mobContainer) b.mobContainer->node().setActive(!isUser);

    bool suicide = false;
    if (isUser) {
        const UserData& user = killer.unsafeGetLeft();
        suicide = user.deadFrom == DeathSource::Suicide;
        if (b.characterDisplay) {
            const auto character = GetKestrumAsset(user.skinData.character);
            const Handle<RangedWeaponDataAsset> weapon =
                user.weapon ? GetKestrumAsset(user.weapon.get()) : Handle<RangedWeaponDataAsset>();
            if (character) b.characterDisplay->setCharacter(character, user.skinData.skinItems, weapon, true, None);
        }
        if (b.level) b.level->setText(levelText(user, showPlayerLevels_, showBotIcons_));
        if (b.score) b.score->setText(format("Kills {0}", user.score));
        // Only a teammate's kill gets the own-team look; a suicide doesn't.
        b.setMyTeam(user.deadFrom == DeathSource::Teammate);
        if (b.username) b.username->setText(RichText::literal(user.username));
    } else {
        const MobData& mob = killer.unsafeGetRight();
        if (b.mobContainer) {
            // Clears the previous portrait so that copies don't pile up, even when this mob has no
            // template to show.
            for (const auto& child : b.mobContainer->node().children()) destroy(child);
        }
        // Stays empty, and so does the name on the panel, when there is no asset, container or
        // template.
        std::string name;
        if (mob.asset && b.mobContainer) {
            if (const auto mobTemplate = mob.asset->mobTemplate.get()) {
                name = mobTemplate->node().name();
                const auto copy = instantiate(mobTemplate, Handle<SceneNode>(b.mobContainer->node()));
                // Its health bar is for the match, not for this portrait.
                if (copy->canvas) copy->canvas->node().setActive(false);
                // The copy arrives with its template's layers, so the container's layer is applied
                // to everything under it.
                SceneNodeExts::setLayerRecursively(b.mobContainer->node(), b.mobContainer->node().layer());
                if (copy->spriteRenderer && copy->iceCube.spriteRenderer)
                    copy->spriteRenderer->sortingLayer = copy->iceCube.spriteRenderer->sortingLayer;
                if (copy->maybeWeapon && copy->maybeWeapon.get().laserPointer)
                    copy->maybeWeapon.get().laserPointer->node().setActive(false);
            }
        }
        b.setMyTeam(false);
        if (b.username) b.username->setText(RichText::literal(name));
    }
    if (b.killedByText) b.killedByText->setText(suicide ? "Suicide" : "Killed by");

    const auto delay = qel::lib::Duration::fromSeconds(seconds) - b.timeBeforeHideAnimation;
    // A wait left from an earlier death would hide this panel too soon.
    waitFrameRoutine_->Dispose();
    // The way out starts early by `timeBeforeHideAnimation`: for 5 seconds with 1 second set
    // aside, it starts after 4.
    waitFrameRoutine_ = ASync::WithDelay(
        delay, [this] { animateOut(); }, TimeContext::playMode());
}

void KilledByScreen::Init::animateOut() { manager_->play(true); }

void KilledByScreen::Init::animateOutIfNeeded() {
    // Cancelled first, so that the scheduled call doesn't play the animation a second time.
    waitFrameRoutine_->Dispose();
    animateOut();
}

void KilledByScreen::Init::updateRespawnTimer(std::int32_t seconds) {
    if (backing_->respawnTimer) backing_->respawnTimer->setText(format("Respawn in {0} ...", seconds));
}

} // namespace game
