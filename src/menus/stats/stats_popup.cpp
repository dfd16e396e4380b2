#include "menus/stats/stats_popup.h"

#include <algorithm>
#include <cmath>

#include "core/math/scalar.h"
#include "game/match/hud/hud_widgets.h"
#include "menus/framework/screen_events.h"
#include "menus/skills/technology_icon.h"
#include "progression/data/assets/ability_assets.h"
#include "reactive/log/log.h"
#include "reactive/streams/observable_ops.h"
#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/attack_data.h"
#include "sim/data/assets/character_data.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

std::string StatsEntry::fToS(float f) {
    const bool whole = std::abs(f - std::round(f)) < 0.025f;
    std::string text = format(whole ? "{0:F0}" : "{0:F2}", f);
    if (text.find_first_of(",.") != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
    }
    return text;
}

std::string StatsEntry::valueText(float baseValue, float valueWithTechs, std::string_view units, Color changeColor) {
    const float diff = valueWithTechs - baseValue;
    if (math::approximately(diff, 0)) return format("{0}{1}", fToS(baseValue), units);
    return format("{0}{1} <color=#{2}>{3} {4}{5}", fToS(baseValue), units, game::hexRGB(changeColor),
                  diff > 0 ? "+" : "-", fToS(std::abs(diff)), units);
}

void StatsEntry::placeChangeLines(float base) const {
    // Each line is as wide as the bar and filled by its share of the range: the gain starts where the base value
    // ends, the loss ends there (filled from its right).
    const auto place = [](const game::ProgressBarWithText& line, float from) {
        if (auto* rect = RectTransform::of(line.node())) {
            rect->setAnchors({from, rect->anchorMin().y}, {from + 1, rect->anchorMax().y});
        }
    };
    place(*barTechsAdded, base);
    place(*barTechsRemoved, base - 1);
}

void StatsEntry::setup(std::string_view titleText, std::int32_t minBase, std::int32_t maxBase, float baseValue,
                       float valueWithTechs, std::string_view units, bool showBar) const {
    const float low = std::min(static_cast<float>(minBase), valueWithTechs);
    const float high = std::max(static_cast<float>(maxBase), valueWithTechs);
    const float diff = valueWithTechs - baseValue;
    onShowBar.apply(showBar);
    title->setText(titleText);
    Color changeColor = textNormal;
    if (showBar) {
        const float range = high - low;
        const float base = (baseValue - low) / range;
        bar->setFillAmount(base);
        barTechsAdded->setFillAmount(diff / range);
        barTechsRemoved->setFillAmount((baseValue - valueWithTechs) / range);
        placeChangeLines(std::isfinite(base) ? std::clamp(base, 0.0f, 1.0f) : 0.0f);
    } else {
        changeColor = diff > 0 ? textAdded : textRemoved;
    }
    bar->text().setText(valueText(baseValue, valueWithTechs, units, changeColor));
    bar->text().setColor(textNormal);
}

std::pair<std::string, std::string> StatsPopup::Init::modifiersText(const std::vector<std::string>& modifiers) {
    std::string title = modifiers.size() < 2 ? "Active modifier" : "Active modifiers";
    if (modifiers.empty()) return {title, ""};
    if (modifiers.size() == 1) return {title, modifiers.front()};
    std::string text = "• ";
    for (std::size_t i = 0; i < modifiers.size(); ++i) text += (i == 0 ? "" : "\n• ") + modifiers[i];
    return {title, text};
}

std::string StatsPopup::Init::subTitleFor(const std::string& description) {
    return description.empty() ? std::string() : description + "\n";
}

void StatsPopup::Init::setSubTitle(const std::string& text) const {
    backing_->subTitle->setText(text.empty() ? " " : text);
}

StatsPopup::Init::Init(Handle<StatsPopup> backing, EventStream events, IDisposableTracker& tracker,
                       Handle<GameConfigAsset> gameConfig, LoggedInSessionPtr session, RxVal<bool> campaignSelected)
    : backing_(backing),
      events_(std::move(events)),
      gameConfig_(gameConfig),
      session_(session),
      campaignSelected_(std::move(campaignSelected)) {
    backing->node().setActive(false);
    ObservableOps::join(UIExts::uiClick(backing->closeButton), UIExts::uiClick(backing->overlay))
        .subscribe(tracker, [events = events_](Unit) { (void)events.push(ScreenEvents::Back::instance); });
    tracker.track([dt = dt_] { dt->Dispose(); });
}

void StatsPopup::Init::close() {
    dt_->Dispose();
    dt_ = std::make_shared<DisposableTracker>();
    backing_->node().setActive(false);
}

void StatsPopup::Init::show(const StatsItem& data, bool statsScrollToTop) {
    const auto session = session_.lock();
    if (!session) return;
    const bool isCharacter = data.isLeft();
    backing_->onCharacter->setActive(isCharacter);
    backing_->onWeapon->setActive(!isCharacter);
    if (statsScrollToTop) backing_->scrollArea->setVerticalNormalizedPosition(1);
    (isCharacter ? backing_->weaponModifierPanel : backing_->characterAbilityPanel)->setActive(false);
    const std::string& name = TechnologyFor{data}.displayName();
    backing_->title->setText(name);
    const TechsCanBeAdditive additive = campaignSelected_.value()
                                            ? session->serverGameConfig().techsCanBeAdditiveCampaign
                                            : session->serverGameConfig().techsCanBeAdditive;
    const Handle<RectTransform> container = backing_->entriesContainer;
    const Handle<StatsEntry> entryTemplate = backing_->entryTemplate;
    StatRowBuilder rows(*gameConfig_, *session->gameState(), additive, [container, entryTemplate](const StatRow& row) {
        const auto entry = ComponentExts::clone(entryTemplate, {.parent = Handle<SceneNode>(&container->node())});
        entry->setup(row);
        entry->node().setActive(true);
    });
    try {
        build(data, rows);
    } catch (const std::exception& error) {
        (void)events_.push(ScreenEvents::Back::instance);
        Log::d().error(format("Error displaying {0} with {1}: \n{2}", "StatsPopup", name, error.what()));
        events_.forcePush(makeEvent<ScreenEvents::ShowInfoPopup>("Error happened while trying to display stats popup!",
                                                                 None, EventAction([] {})));
    }
}

void StatsPopup::Init::build(const StatsItem& data, StatRowBuilder& rows) {
    for (const auto& entry : backing_->entriesContainer->node().getComponentsInChildren<StatsEntry>(true)) {
        if (entry != backing_->entryTemplate &&
            entry->node().parent() == Handle<SceneNode>(&backing_->entriesContainer->node()))
            destroy(Handle<SceneNode>(&entry->node()));
    }
    if (data.isLeft()) {
        characterHeader(data.unsafeGetLeft());
        CharacterStats::addRows(rows, data.unsafeGetLeft());
    } else {
        weaponHeader(data.unsafeGetRight(), rows);
        WeaponStats::addRows(rows, data.unsafeGetRight());
    }
    for (const auto& child : backing_->talentIconsContainer->node().children()) destroy(child);
    technologyStrip(data, rows);
    backing_->talents->setAsLastSibling();
    backing_->entryTemplate->node().setActive(false);
    backing_->node().setActive(true);
}

void StatsPopup::Init::characterHeader(Handle<CharacterDataAsset> character) {
    const detrix::CharacterAbility& ability = *character->Settings().ability;
    const auto asset = game::GetKestrumAsset(character->Settings().ability);
    if (!asset) fail<InvalidOperationException>("{0} has no ability asset.", character->displayName);
    backing_->specialAbilityIcon->setSprite(asset->abilityIcon);
    backing_->abilityText->setText(ability.isCancelable ? asset->description + " " + backing_->templateCancelable
                                                        : asset->description);
    backing_->characterAbilityPanel->setActive(!asset->description.empty());
    setSubTitle(subTitleFor(character->description));
    backing_->description->setText("");
    const auto session = session_.lock();
    GameState& state = *session->gameState();
    const std::shared_ptr<SkinParts> parts = state.getSkinParts(*character);
    const std::vector<QGuid> items(parts->active.begin(), parts->active.end());
    const auto weapon = state.getStartingWeapon(character->guid);
    backing_->characterDisplay->setCharacter(character, items, weapon.isRight() ? weapon.unsafeGetRight() : nullptr,
                                             true);
}

Option<std::string> StatsPopup::Init::descriptionForTechType(const std::vector<const TechnologySlot*>& active,
                                                             TechnologyType type, const std::string& default_) const {
    for (const TechnologySlot* slot : active) {
        if (slot->technology.type != type) continue;
        const auto icon = backing_->icons->get(slot->technology).get();
        if (!icon) fail<InvalidOperationException>("No icon for the technology {0}.", toText(type));
        return some(slot->technology.description(icon->descriptionTemplate()));
    }
    if (!default_.empty()) return some(default_);
    return None;
}

void StatsPopup::Init::weaponHeader(Handle<RangedWeaponDataAsset> weapon, StatRowBuilder& rows) {
    const auto item = StatsItem::Right(weapon);
    const detrix::Technologies& techs = rows.getCachedTechs(item);
    const detrix::RangedAttackData* attack = weapon->Settings().projectile_(techs);
    const auto* projectile = dynamic_cast<const detrix::ProjectileAttackData*>(attack);
    const bool activatable = projectile && projectile->activateOnClick.isSome();
    const auto active = rows.getActiveTechSlots(item);

    std::vector<std::string> modifiers;
    const auto add = [&](Option<std::string> text) {
        if (text) modifiers.push_back(text.get());
    };
    add(descriptionForTechType(active, TechnologyType::RangedWeaponProjectile, weapon->regularModifierDescription));
    add(descriptionForTechType(active, TechnologyType::RangedWeaponImpact, weapon->regularModifierImpactDescription));
    add(descriptionForTechType(active, TechnologyType::HomingEffect, ""));
    Option<std::string> bounce = descriptionForTechType(active, TechnologyType::BouncynessIncrease, "");
    if (!bounce) {
        Option<float> percent;
        if (projectile && projectile->bouncyness.percentage > FP(0))
            percent = some(FP(projectile->bouncyness).asFloat() * 100);
        if (const auto* ray = dynamic_cast<const detrix::InstantRayAttackData*>(attack); ray && ray->bounces)
            percent = some(100.f);
        if (percent)
            bounce = some(
                format("Projectiles can bounce off the environment and keep {0:F0}% of their speed", percent.get()));
    }
    add(bounce);
    const auto [modifiersTitle, modifiersBody] = modifiersText(modifiers);
    backing_->modifiersTitleText->setText(modifiersTitle);
    backing_->activeModifierText->setText(modifiersBody);
    backing_->weaponModifierPanel->setActive(!modifiersBody.empty());
    setSubTitle(subTitleFor(weapon->description));
    backing_->description->setText(activatable && !backing_->templateActivate.empty() ? backing_->templateActivate
                                                                                      : "");
    backing_->weaponImage->setSprite(weapon->inventorySprite);
}

void StatsPopup::Init::technologyStrip(const StatsItem& data, StatRowBuilder& rows) {
    std::vector<Technology> groups;
    for (const TechnologySlot* slot : rows.getActiveTechSlots(data)) {
        auto same = std::ranges::find_if(groups, [&](const Technology& t) { return t.type == slot->technology.type; });
        if (same == groups.end()) {
            groups.push_back(slot->technology);
        } else {
            *same = slot->technology.withAddedNumberValues(*same);
        }
    }
    for (const Technology& technology : groups) {
        const auto icon = backing_->icons->get(technology).get();
        if (!icon) {
            Log::d().error(format("StatsPopup: failed to get icon template for tech {0}!", toText(technology.type)));
            continue;
        }
        const auto button =
            instantiate(backing_->skillButtonTemplate, Handle<SceneNode>(&backing_->talentIconsContainer->node()));
        button->node().setActive(true);
        button->setSkin(technology.numberText(), icon);
        button->setState(SkillTreeButtonState::Active);
        const std::string text = technology.description(icon->descriptionTemplate());
        UIExts::uiClick(Handle<SceneNode>(&button->node())).subscribe(*dt_, [events = events_, text, data](Unit) {
            (void)events.push(makeEvent<ScreenEvents::ShowInfoPopup>(
                text, None,
                EventAction([events, data] { events.forcePush(makeEvent<ScreenEvents::StatsClick>(data, false)); })));
        });
    }
}

} // namespace menus
