#pragma once

#include "game/character/display/skin_item_display.h"
#include "menus/framework/game_screen.h"
#include "menus/framework/screen_events.h"
#include "menus/widgets/tutorial_click_button.h"
#include "online/session/logged_in_session.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/scroll_view.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/references/scene_node_state.h"
#include "toolkit/references/tag_template.h"

namespace menus {

/// One reward card of the level track: what it gives, and whether it needs a higher level, can be collected or was.
class LevelRewardsItem final : public SceneComponent {
public:
    class Init;

    Handle<SceneNode> collectButton;
    std::vector<SceneNodeState> needsLevel, canCollect, collected;
    Handle<Text> header;
    Handle<SceneNode> iconAndNumberPanel;
    Handle<Image> icon;
    Handle<Text> number;
    Handle<game::SkinItemDisplay> characterDisplay;
    Handle<SceneNode> starterWeaponPanel;
    Handle<Image> starterWeapon;
    QEL_FIELDS(storedAs(collectButton, "_collectButton"), storedAs(needsLevel, "_needsLevel"),
               storedAs(canCollect, "_canCollect"), storedAs(collected, "_collected"), storedAs(header, "_header"),
               storedAs(iconAndNumberPanel, "_iconAndNumberPanel"), storedAs(icon, "_icon"),
               storedAs(number, "_number"), storedAs(characterDisplay, "_characterDisplay"),
               storedAs(starterWeaponPanel, "_starterWeaponPanel"), storedAs(starterWeapon, "_starterWeapon"))
};

/// The current level and the claimed reward ids, which every card follows.
struct LevelAndClaimed {
    Level level;
    ImmutableHashSet<std::int16_t> claimed;
    QEL_RECORD(LevelAndClaimed, level, claimed)
};

class LevelRewardsItem::Init {
public:
    Init(Handle<LevelRewardsItem> backing, IDisposableTracker& tracker, LevelReward levelReward,
         RxVal<LevelAndClaimed> levelAndClaimed, const GameConfigAsset& gameConfig);

    const LevelReward levelReward;
    const Handle<RectTransform> rt;
    Observable<Unit> onClickCollect;
};

/// The player's progress as a track that scrolls sideways: a bar up to the campaign stage, a splitter a level, and a
/// label and a reward card at each level that has a reward.
class LevelRewardsScreen final : public SceneComponent {
public:
    class Init;

    Handle<LevelRewardsItem> levelRewardsItem;
    Handle<RectTransform> itemsParent, levelsBarPanel;
    Handle<Image> levelsBar;
    Handle<Image> levelSplitterFat, levelSplitterSlim;
    Handle<Text> levelLabel;
    Handle<ScrollView> scrollRect;
    Color splitterColorFilled, splitterColorNotFilled;
    float spacingPerLevel = 100, margin = 50;
    Handle<UiTutorialClickButton> claimCharacterRewardTutorial;
    QEL_FIELDS(storedAs(levelRewardsItem, "_levelRewardsItem"), storedAs(itemsParent, "_itemsParent"),
               storedAs(levelsBarPanel, "_levelsBarPanel"), storedAs(levelsBar, "_levelsBar"),
               storedAs(levelSplitterFat, "_levelSplitterFat"), storedAs(levelSplitterSlim, "_levelSplitterSlim"),
               storedAs(levelLabel, "_levelLabel"), storedAs(scrollRect, "_scrollRect"),
               storedAs(splitterColorFilled, "_splitterColorFilled"),
               storedAs(splitterColorNotFilled, "_splitterColorNotFilled"),
               storedAs(spacingPerLevel, "_spacingPerLevel"), storedAs(margin, "_margin"),
               storedAs(claimCharacterRewardTutorial, "_claimCharacterRewardTutorial"))
};
using LevelRewardsScreenTemplate = TagTemplate<LevelRewardsScreen>;

/// What the screen takes of the logged-in session.
struct LevelRewardsSession {
    GameStateRx gameStateRx;
    ImmutableArray<LevelReward> rewards;
    RxVal<Option<Level>> nextLevelRewardAt;
    RxVal<Option<LevelRewardCharacterTutorial>> levelRewardCharacterTutorialOpt;
    RxRef<Option<UiTutorial>> activeUiTutorialOpt;

    static LevelRewardsSession of(const LoggedInSession& session);
};

class LevelRewardsScreen::Init final : public GameScreen<LevelRewardsScreen> {
public:
    Init(Handle<LevelRewardsScreen> backing, IDisposableTracker& tracker, const LoggedInSession& session,
         EventStream events, const GameConfigAsset& gameConfig, RxVal<bool> popupActive)
        : Init(backing, tracker, LevelRewardsSession::of(session), std::move(events), gameConfig,
               std::move(popupActive)) {}
    Init(Handle<LevelRewardsScreen> backing, IDisposableTracker& tracker, LevelRewardsSession session,
         EventStream events, const GameConfigAsset& gameConfig, RxVal<bool> popupActive);

    /// Centres the lowest reward not claimed yet, or the current stage when that is lower.
    void onEnter() override;
    void Dispose() override {}

    /// From the track's left end; `withMargin` adds the margin at that end. Levels count from 1 here.
    float xPos(Level level, bool withMargin) const;
    const std::vector<std::shared_ptr<LevelRewardsItem::Init>>& cards() const { return cards_; }
    RxVal<Level> campaignStage() const { return campaignStage_; }

private:
    IDisposableTracker& tracker_;
    LevelRewardsSession session_;
    EventStream events_;
    RxVal<bool> popupActive_;
    RxVal<ImmutableHashSet<std::int16_t>> claimedRewards_;
    RxVal<Level> campaignStage_;
    std::vector<std::shared_ptr<LevelRewardsItem::Init>> cards_;
    Option<Tpl<std::shared_ptr<UiTutorialClickButton::Init>, LevelReward>> claimFirstRewardTutorialOpt_;
};

/// A row of level marks, as many shown as the level.
class LevelIndicator final : public SceneComponent {
public:
    Handle<SceneNode> levelTemplate;
    QEL_FIELDS(storedAs(levelTemplate, "_levelTemplate"))

    void setLevel(std::uint32_t value);

protected:
    void awake() override { levelTemplate->setActive(false); }

private:
    std::vector<Handle<SceneNode>> marks_;
};

/// A button with a label and a gem price.
class HardCurrencyButton final : public SceneComponent {
public:
    Handle<UIClickForwarder> clickForwarder;
    Handle<Text> label_, price_;
    QEL_FIELDS(storedAs(clickForwarder, "_clickForwarder"), storedAs(label_, "_label"), storedAs(price_, "_price"))

    void setPrice(UnlockCostHard cost) const { price_->setText(toText(cost.hardCurrency)); }
    Observable<Unit> onClick() const { return clickForwarder->onClick(); }
    Text& label() const { return *label_; }
    Text& price() const { return *price_; }
};

} // namespace menus
