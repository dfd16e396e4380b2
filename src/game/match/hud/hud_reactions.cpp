/*
 * Turns the simulation's events into what the player sees and hears: announcements, status
 * messages, item views and weapon sounds. Team events are first judged from the local player's
 * side, and that one verdict picks both the voice and the wording. Item views live in `items_`,
 * which ties each entity to its view: a spawn adds a pair, a collection removes it, and
 * `updateItems` moves whatever is there in between. Ordinary items borrow their views from a pool
 * and special ones get a view of their own, so the two are also disposed of differently.
 */
#include "game/match/hud/hud_reactions.h"

#include "game/binding/detrix_bind.h"
#include "game/character/character_view.h"
#include "game/match/player/player_controller.h"
#include "game/sounds/gameplay_sound.h"
#include "game/sounds/sound_system.h"
#include "platform/engine/scene/node.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/data/assets/world_assets.h"
#include "progression/data/database/wrappers.h"
#include "reactive/log/log.h"
#include "sim/data/assets/item_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/state/frame.h"
#include "toolkit/nodes/node_exts.h"

namespace game {

void TeamSound::play(SoundType type) const {
    switch (type) {
        case SoundType::You:
            if (you) return GameplaySound::playIfSet(you, 1);
            return GameplaySound::playIfSet(yourTeam);
        case SoundType::YourTeam: return GameplaySound::playIfSet(yourTeam);
        case SoundType::EnemyTeam: return GameplaySound::playIfSet(enemyTeam);
    }
}

HudReactions::HudReactions(TeamEventAssets assets, StatusMessagesController& messages, PlayerController& players,
                           Handle<ItemOnScene> itemTemplate, Handle<GameConfigAsset> config)
    : assets_(std::move(assets)),
      messages_(&messages),
      players_(&players),
      itemTemplate_(itemTemplate),
      config_(config),
      log_(vrk::ScopedLogExts::withScope(vrk::Log::d(), format("[{0}]", "GameController"))) {
    // The factory holds its own copy of the template handle, so it doesn't reach back into this
    // object. The count given to the pool is 50 with a template and 0 without one, when there is
    // nothing to instantiate.
    itemsPool_ = SceneNodePool<Handle<ItemOnScene>>::a(
        SceneNodePool<Handle<ItemOnScene>>::Init::noReparenting(
            "items", [template_ = itemTemplate_] { return instantiate(template_); }, {}, {}, false),
        itemTemplate_ ? 50 : 0);
}

// A linear search that gives `items_.end()` for an unknown entity. Adding or erasing a pair can
// invalidate the iterator, so use it at once.
HudReactions::ItemViews::iterator HudReactions::findItem(EntityRef item) {
    return std::find_if(items_.begin(), items_.end(), [item](const auto& entry) { return entry.first == item; });
}

Option<std::string> HudReactions::flagReturnedText(bool yours, bool mine) {
    if (yours) return None;
    return some(std::string(mine ? "Your flag returned!" : "Enemy flag returned!"));
}

// `yours` is tested first and wins whatever `mine` says; only then does the team decide between
// the other two texts.
std::string HudReactions::scoredText(bool yours, bool mine) {
    return yours ? "You scored!" : mine ? "Your team scored!" : "Enemy team scored!";
}

// Answers through three channels: the returned voice, `yours` and `icon`. `yours` is always reset,
// but `icon` is written only when the frame still has the character and its asset is found;
// otherwise the caller's value stays. Whether it is the local player comes from the player
// controller, while the picture comes from the frame, so one can succeed without the other.
TeamSound::SoundType HudReactions::soundTypeOf(const EventTeamEvent& event, const Frame& f, bool mine, bool& yours,
                                               Handle<Sprite>& icon) const {
    yours = false;
    const Character* character = nullptr;
    DetrixCharacterInstance* instance = nullptr;
    if (players_->findPlayerDtx(event.maybeCharacter, character, instance)) {
        if (instance && players_->isCurrentPlayer(instance->id)) yours = true;
    }
    if (const Character* involved = f.GetCharacter(event.maybeCharacter)) {
        if (const auto asset = GetKestrumAsset(involved->data)) icon = asset->icon;
    }
    if (yours) return TeamSound::SoundType::You;
    return mine ? TeamSound::SoundType::YourTeam : TeamSound::SoundType::EnemyTeam;
}

void HudReactions::onTeamEvent(const EventTeamEvent& event, const Frame& f, GameMode mode) {
    const bool mine = messages_->isMyTeam(event.team);
    bool yours = false;
    Handle<Sprite> icon;
    // This runs before the switch because it also fills `yours` and `icon`, which the messages
    // below read.
    const auto type = soundTypeOf(event, f, mine, yours, icon);
    switch (event.type) {
        case TeamEventType::FlagTaken: assets_.soundFlagTaken.play(type); break;
        case TeamEventType::FlagReturned:
            // No text comes back when the local player returned the flag, so the message is
            // skipped, yet the sound after it still plays.
            if (const auto text = flagReturnedText(yours, mine)) {
                messages_->addMessage(text.get(), None, TextBorder::Black, icon,
                                      mine ? assets_.yourFlag : assets_.enemyFlag);
            }
            assets_.soundFlagReturned.play(type);
            break;
        case TeamEventType::BombTaken: assets_.soundBallPickedUp.play(type); break;
        case TeamEventType::WaveStarted: GameplaySound::playIfSet(assets_.waveStarted); break;
        case TeamEventType::TeamScored: {
            // Stays empty in a mode that has no case below; the score is then still announced in
            // text, without a sound or a right-hand picture.
            Handle<Sprite> right;
            switch (mode) {
                case GameMode::Payload:
                    assets_.soundScoredPayload.play(type);
                    right = assets_.payload;
                    break;
                case GameMode::CaptureTheFlag:
                    assets_.soundScoredCaptureTheFlag.play(type);
                    right = mine ? assets_.yourFlag : assets_.enemyFlag;
                    break;
                case GameMode::BombingRun:
                    assets_.soundScoredBombingRun.play(type);
                    right = assets_.bomb;
                    break;
                default: break;
            }
            messages_->addMessage(scoredText(yours, mine), None, TextBorder::Black, icon, right);
            break;
        }
        default:
            fail<ArgumentOutOfRangeException>("Specified argument was out of the range of valid values: {0}",
                                              static_cast<std::int32_t>(event.type));
    }
}

// Adds a view for a new item. Each early return comes before `items_` is touched, so an item that
// can't be shown leaves no pair behind, and its later collection is ignored.
void HudReactions::onItemSpawned(const EventItemSpawned& event, const Frame& f) {
    const Item* item = f.GetItem(event.spawned);
    if (!item) {
        log_.warn(
            "Spawned item from detrix is null in kestrum? Probably item was created and destroyed in the same "
            "frame.");
        return;
    }
    // A repeated event for the same entity stops here. This keeps at most one pair per entity,
    // which `onItemCollected` relies on when it erases a single one.
    if (findItem(event.spawned) != items_.end()) return;
    const ItemTypeData& type = *item->type;
    const auto asset = GetKestrumAsset(&type);
    if (!asset) {
        log_.error(format("No engine asset for item type {0}", type.guid));
        return;
    }
    const Vector3 position{item->transform2D.position.x.asFloat(), item->transform2D.position.y.asFloat(), 0};
    Handle<components::Item> view;
    // Special items are shown by a full copy of their own template. All others share the pooled
    // view and take only the scale and sprite from theirs.
    if (dynamic_cast<const ItemTypeDataSpecial*>(&type)) {
        const auto itemTemplate = asset->template_.get();
        if (!itemTemplate) {
            log_.error(
                format("{0} with template {1} did not have the template set!", asset->name(), asset->template_.get()));
            return;
        }
        view = instantiate(itemTemplate);
        view->entityRef = event.spawned;
        SceneNodeExts::setLayerRecursively(view->node(), item->dynamicBody.layer);
        view->transform().setPosition(position);
    } else {
        const auto pooled = itemsPool_->borrow();
        pooled->entityRef = event.spawned;
        const auto itemTemplate = asset->template_.get();
        if (itemTemplate) {
            Vector3 scale = itemTemplate->transform().localScale();
            const auto renderer = itemTemplate->renderer;
            // When the sprite sits on a child node, the template's visible size is the product of
            // both scales: a root of 2 with a child of 0.5 gives 1. When it sits on the root
            // itself, that scale is already counted, and multiplying again would turn 2 into 4.
            if (renderer && &renderer->node() != &itemTemplate->node())
                scale = Vector3::scale(scale, renderer->transform().localScale());
            pooled->transform().setLocalScale(scale);
            if (renderer && pooled->renderer) pooled->renderer->sprite = renderer->sprite;
        }
        pooled->transform().setPosition(position);
        view = pooled;
    }
    items_.emplace_back(event.spawned, view);
}

void HudReactions::onItemCollected(const EventItemCollected& event) {
    const auto found = findItem(event.collected);
    if (found == items_.end()) return;
    // A copy of the handle, since the view is needed until the pair is erased at the end.
    const Handle<components::Item> view = found->second;
    // Without an item type there is neither sound nor pick-up notice, but the view is still
    // removed below.
    if (event.itemType) {
        if (const auto asset = GetKestrumAsset(event.itemType)) {
            // The sound is placed where the view stands, so it has to come before the view is
            // released or destroyed.
            if (view) SoundSystem::instance().play(asset->pickUpSound.get(), view->transform().position().xy());
            if (event.maybeCharacter != EntityRefCharacter::None)
                players_->itemTaken(event.maybeCharacter, *event.itemType);
        } else {
            log_.error(format("No engine asset for item type {0}", event.itemType->guid));
        }
    }
    // The view's type tells where it came from: an `ItemOnScene` goes back to the pool, and
    // another view is destroyed with its whole node.
    if (const auto pooled = view.as<ItemOnScene>()) {
        itemsPool_->release(pooled);
    } else if (view) {
        destroy(Handle<SceneNode>(view->node()));
    }
    // Searched for again, so that the erase doesn't depend on an iterator taken before the calls
    // above.
    items_.erase(findItem(event.collected));
}

void HudReactions::onWeaponEvent(const EventCharacterWeaponEvent& event) {
    if (!event.weapon) return;
    const auto asset = GetKestrumAsset(event.weapon);
    if (!asset) return;
    const Character* character = nullptr;
    DetrixCharacterInstance* instance = nullptr;
    // The binding is dereferenced when the sound is played, so a character without an instance or
    // binding stays silent.
    if (!players_->findPlayerDtx(event.character, character, instance) || !instance || !instance->binding) return;
    // The weapon's own sound for this type of event comes first, then the configured default for
    // the same type. With neither, nothing plays.
    Handle<GameplaySound> sound = asset->weaponSoundsOverride.getSound(event.type).get();
    if (!sound && config_) sound = config_->weapons.defaultSounds.getSound(event.type).get();
    if (sound) SoundSystem::instance().playForCharacter(sound, *instance->binding);
}

void HudReactions::updateItems(const DetrixGame& game) const {
    for (const auto& [item, view] : items_) {
        if (view) DetrixBind::applyTransform2DInterpolatedWithLerp(game, item, view->transform(), false);
    }
}

} // namespace game
