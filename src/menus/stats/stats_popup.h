#pragma once

#include "game/character/display/character_display.h"
#include "game/screens/rewards/progress_bars.h"
#include "menus/framework/event_stream.h"
#include "menus/framework/popup.h"
#include "menus/skills/skill_button.h"
#include "menus/stats/stat_rows.h"
#include "online/session/logged_in_session.h"
#include "platform/engine/ui/controls/scroll_view.h"
#include "progression/metagame/technologies/technology_icons.h"
#include "toolkit/references/scene_node_state.h"

namespace menus {

/// One row of the stats popup: a title and a bar that shows the value with its unit and the technologies' change.
class StatsEntry final : public SceneComponent {
public:
    Handle<Text> title;
    Handle<game::ProgressBarWithText> bar, barTechsAdded, barTechsRemoved;
    /// Applied when the bar shows, inverted when not.
    SceneNodeStates onShowBar;
    Color textNormal = Color::white, textAdded = Color::white, textRemoved = Color::white;
    QEL_FIELDS(storedAs(title, "_title"), storedAs(bar, "_bar"), storedAs(barTechsAdded, "_barTechsAdded"),
               storedAs(barTechsRemoved, "_barTechsRemoved"), storedAs(onShowBar, "_onShowBar"),
               storedAs(textNormal, "_textNormal"), storedAs(textAdded, "_textAdded"),
               storedAs(textRemoved, "_textRemoved"))

    void setup(std::string_view titleText, std::int32_t minBase, std::int32_t maxBase, float baseValue,
               float valueWithTechs, std::string_view units, bool showBar) const;
    void setup(const StatRow& row) const {
        setup(row.title, row.minBase, row.maxBase, row.baseValue, row.valueWithTechs, row.units, row.showBar);
    }

    /// Moves the lines of the technologies' gain and loss to the end of the base value's fill, a share of the bar.
    void placeChangeLines(float base) const;

    /// No decimals within 0.025 of a whole number, else two, without trailing zeros.
    static std::string fToS(float f);
    /// The value, its unit and, when the technologies change it, the change in a colour tag that stays open.
    static std::string valueText(float baseValue, float valueWithTechs, std::string_view units, Color changeColor);
};

/// One character or ranged weapon explained: its statistics as rows, its active technologies as icons, and a header.
class StatsPopup final : public SceneComponent {
public:
    class Init;

    Handle<SceneNode> closeButton, overlay, onCharacter, onWeapon, characterAbilityPanel, weaponModifierPanel;
    Handle<game::CharacterDisplay> characterDisplay;
    Handle<Image> weaponImage, specialAbilityIcon;
    Handle<Text> description, title, subTitle, abilityText, activeModifierText, modifiersTitleText;
    Handle<RectTransform> entriesContainer;
    Handle<StatsEntry> entryTemplate;
    Handle<ScrollView> scrollArea;
    Handle<SkillButton> skillButtonTemplate;
    Handle<game::TechnologyIcons> icons;
    Handle<Transform> talents, talentIconsContainer;
    std::string templateCancelable =
        "This character can cancel his ability when it's active by clicking ability button the second time.";
    std::string templateActivate =
        "This weapon attack is can be activated! You can activate it by clicking attacking button the second time.";
    QEL_FIELDS(storedAs(closeButton, "_closeButton"), storedAs(overlay, "_overlay"),
               storedAs(onCharacter, "_onCharacter"), storedAs(onWeapon, "_onWeapon"),
               storedAs(characterAbilityPanel, "_characterAbilityPanel"),
               storedAs(weaponModifierPanel, "_weaponModifierPanel"), storedAs(characterDisplay, "_characterDisplay"),
               storedAs(weaponImage, "_weaponImage"), storedAs(specialAbilityIcon, "_specialAbilityIcon"),
               storedAs(description, "_description"), storedAs(title, "_title"), storedAs(subTitle, "_subTitle"),
               storedAs(abilityText, "_abilityText"), storedAs(activeModifierText, "_activeModifierText"),
               storedAs(modifiersTitleText, "_modifiersTitleText"), storedAs(entriesContainer, "_entriesContainer"),
               storedAs(entryTemplate, "_entryTemplate"), storedAs(scrollArea, "_scrollArea"),
               storedAs(skillButtonTemplate, "_skillButtonTemplate"), storedAs(icons, "_icons"),
               storedAs(talents, "_talents"), storedAs(talentIconsContainer, "_talentIconsContainer"),
               storedAs(templateCancelable, "_templateCancelable"), storedAs(templateActivate, "_templateActivate"))

    static constexpr std::string_view UNIT_PER_SECOND = " / s";
};

using StatsPopupTemplate = TagTemplate<StatsPopup>;

class StatsPopup::Init final : public IPopup {
public:
    using DamageType = menus::DamageType;
    using ValueWithDamageType = menus::ValueWithDamageType;

    /// Hidden until `show`.
    Init(Handle<StatsPopup> backing, EventStream events, IDisposableTracker& tracker,
         Handle<GameConfigAsset> gameConfig, LoggedInSessionPtr session, RxVal<bool> campaignSelected);

    /// Builds the popup anew for the item; a failure asks for an info popup and leaves it hidden.
    void show(const StatsItem& data, bool statsScrollToTop);
    void close() override;

    /// "Active modifier" or "Active modifiers", and the text: one alone, else bulleted lines.
    static std::pair<std::string, std::string> modifiersText(const std::vector<std::string>& modifiers);
    /// The subtitle: the description and a line break, or a blank for none.
    static std::string subTitleFor(const std::string& description);

private:
    void build(const StatsItem& data, StatRowBuilder& rows);
    void characterHeader(Handle<CharacterDataAsset> character);
    void weaponHeader(Handle<RangedWeaponDataAsset> weapon, StatRowBuilder& rows);
    void technologyStrip(const StatsItem& data, StatRowBuilder& rows);
    Option<std::string> descriptionForTechType(const std::vector<const TechnologySlot*>& active, TechnologyType type,
                                               const std::string& default_) const;
    void setSubTitle(const std::string& text) const;

    Handle<StatsPopup> backing_;
    EventStream events_;
    Handle<GameConfigAsset> gameConfig_;
    std::weak_ptr<LoggedInSession> session_;
    RxVal<bool> campaignSelected_;
    /// The icons' click subscriptions, until `close`.
    std::shared_ptr<DisposableTracker> dt_ = std::make_shared<DisposableTracker>();
};

} // namespace menus
