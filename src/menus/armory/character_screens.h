#pragma once

#include "game/character/display/character_display.h"
#include "game/character/display/skin_item_display.h"
#include "menus/framework/event_stream.h"
#include "menus/framework/game_screen.h"
#include "menus/widgets/level_and_progress.h"
#include "menus/widgets/small_widgets.h"
#include "menus/widgets/tabs.h"
#include "online/session/logged_in_session.h"
#include "toolkit/code_events/code_event.h"

namespace menus {

using game::CharacterDisplay;
using game::SkinItemDisplay;

/// The worn parts and the starting weapon of one character in the player's state: what a display shows.
struct DressedCharacter {
    std::vector<QGuid> skinParts;
    /// Null when the state names none.
    Handle<RangedWeaponDataAsset> startingWeapon;
    QEL_RECORD(DressedCharacter, skinParts, startingWeapon)

    static DressedCharacter of(GameState& state, const CharacterDataAsset& character);
};

/// One character's card: its view, name, ability, level, and its price or its selected mark.
class CharacterSelectionButton final : public SceneComponent {
public:
    Handle<CharacterDisplay> characterDisplay;
    Handle<Text> characterName, abilityText, priceSoft;
    Handle<LevelAndProgress> xpBar;
    Handle<SceneNode> panelUnlocked, panelLocked, selected, selectedGlow;
    Handle<RedDotNotification> notification;
    Handle<SceneNode> unlockButton, statsButton;
    QEL_FIELDS(storedAs(characterDisplay, "_characterDisplay"), storedAs(characterName, "_characterName"),
               storedAs(abilityText, "_abilityText"), storedAs(priceSoft, "_priceSoft"), storedAs(xpBar, "_xpBar"),
               storedAs(panelUnlocked, "_panelUnlocked"), storedAs(panelLocked, "_panelLocked"),
               storedAs(selected, "_selected"), storedAs(selectedGlow, "_selectedGlow"),
               storedAs(notification, "_notification"), storedAs(unlockButton, "_unlockButton"),
               storedAs(statsButton, "_statsButton"))

    void setState(bool unlocked) const {
        panelUnlocked->setActive(unlocked);
        panelLocked->setActive(!unlocked);
    }
};

/// Every playable character as a card. Clicks are reported; the menu selects, unlocks or shows the stats.
class CharacterSelectionScreen final : public SceneComponent {
public:
    class Init;

    /// The card template, in the screen itself.
    Handle<CharacterSelectionButton> characterButton;
    Handle<Transform> buttonParent;
    QEL_FIELDS(storedAs(characterButton, "_characterButton"), storedAs(buttonParent, "_buttonParent"))
};

using CharacterSelectionScreenTemplate = TagTemplate<CharacterSelectionScreen>;

class CharacterSelectionScreen::Init final : public GameScreen<CharacterSelectionScreen> {
public:
    Init(Handle<CharacterSelectionScreen> backing, IDisposableTracker& tracker, EventStream events,
         LoggedInSession& session, const GameConfigAsset::Init& gameConfig,
         RxVal<CharacterDataAsset::Init> selectedCharacter);
    void Dispose() override {}
};

/// One choice of the customisation screen: a weapon's picture or a skin item on the character.
class CustomizationItemButton final : public SceneComponent {
public:
    Handle<Image> image, emptySlotImage;
    Handle<SkinItemDisplay> skinItemDisplay;
    std::vector<Handle<CodeEvent>> active, inactive;
    QEL_FIELDS(storedAs(image, "_image"), storedAs(emptySlotImage, "_emptySlotImage"),
               storedAs(skinItemDisplay, "_skinItemDisplay"), storedAs(active, "_active"),
               storedAs(inactive, "_inactive"))

    void setSkin(Handle<Sprite> sprite) const;
    /// An item that draws nothing shows the empty slot.
    void setSkin(const game::CharacterAnimationsBinding& binding, QGuid itemGuid,
                 std::span<const QGuid> currentItems) const;
    void setSkinEmptySlot() const;
    void setState(bool selected) const;

private:
    void hideAll() const;
};

/// A titled group of choices on the customisation screen.
class CustomizationScreenGroup final : public SceneComponent {
public:
    Handle<Text> label;
    Handle<CustomizationItemButton> buttonTemplate;
    Handle<RectTransform> rectTransform, contents;
    QEL_FIELDS(storedAs(label, "_label"), storedAs(buttonTemplate, "_buttonTemplate"),
               storedAs(rectTransform, "_rectTransform"), storedAs(contents, "_contents"))
};

/// A tab with an active and an inactive script.
class CustomizationTabButton final : public SceneComponent {
public:
    std::vector<Handle<CodeEvent>> active, inactive;
    QEL_FIELDS(storedAs(active, "_active"), storedAs(inactive, "_inactive"))

    void setState(bool on) const;
};

/// One character as worn and armed, with the choices of its starting weapon and of each skin part.
class CharacterCustomizationScreen final : public SceneComponent {
public:
    class Init;

    Handle<CharacterDisplay> characterDisplay;
    Handle<SceneNode> buttonUpgrades, buttonSelect;
    Handle<RedDotNotification> buttonUpgradesNotification;
    Handle<Text> characterName;
    Handle<LevelAndProgress> characterLevel;
    Handle<ScreenTab> tabWeapons, tabTorso, tabHands, tabLegs, tabFeet, tabHead, tabMisc;
    Handle<ScrollWithTabs> scrollWithTabs;
    Handle<CustomizationScreenGroup> groupTemplate;
    Handle<ScrollView> scrollRect;
    QEL_FIELDS(storedAs(characterDisplay, "_characterDisplay"), storedAs(buttonUpgrades, "_buttonUpgrades"),
               storedAs(buttonSelect, "_buttonSelect"),
               storedAs(buttonUpgradesNotification, "_buttonUpgradesNotification"),
               storedAs(characterName, "_characterName"), storedAs(characterLevel, "_characterLevel"),
               storedAs(tabWeapons, "_tabWeapons"), storedAs(tabTorso, "_tabTorso"), storedAs(tabHands, "_tabHands"),
               storedAs(tabLegs, "_tabLegs"), storedAs(tabFeet, "_tabFeet"), storedAs(tabHead, "_tabHead"),
               storedAs(tabMisc, "_tabMisc"), storedAs(scrollWithTabs, "_scrollWithTabs"),
               storedAs(groupTemplate, "_groupTemplate"), storedAs(scrollRect, "_scrollRect"))
};

using CharacterCustomizationScreenTemplate = TagTemplate<CharacterCustomizationScreen>;

class CharacterCustomizationScreen::Init final : public GameScreen<CharacterCustomizationScreen> {
public:
    /// `testAllItems` offers every item and dresses the local state alone, for developers.
    Init(Handle<CharacterCustomizationScreen> backing, EventStream events, LoggedInSessionPtr session,
         Handle<GameConfigAsset> gameConfig, CharacterDataAsset::Init character, bool showSelectButton,
         bool testAllItems);
    ~Init() override;

    void onLeave() override;
    void Dispose() override { tracker_.Dispose(); }

    /// "Torso" for the torso.
    static std::string groupTitle(SkinItemType type);
    /// The items of `type` that a button offers, the defaults first.
    static std::vector<SkinItem> offeredItems(const game::CharacterAnimationsBinding& binding, SkinItemType type,
                                              const ImmutableHashSet<QGuid>& unlocked, bool testAllItems);
    /// Whether the button of `item` shows as chosen, with these parts worn.
    static bool isSelected(const SkinItem& item, std::span<const SkinItem> current);
    /// What the button of `item` previews: the worn parts that do not hide it and that it does not hide, completed
    /// with the defaults of the types they lack.
    static std::vector<QGuid> previewParts(const SkinItem& item, std::span<const SkinItem> current,
                                           const CharacterAnimationConfig& config);
    /// Wearing `item` and the default of each type whose worn part would hide it.
    static std::vector<SkinItem> selection(const SkinItem& item, std::span<const SkinItem> current,
                                           const CharacterAnimationConfig& config);

private:
    DisposableTracker tracker_;
};

} // namespace menus
