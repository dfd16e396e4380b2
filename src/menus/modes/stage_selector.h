#pragma once

#include "menus/framework/event_stream.h"
#include "menus/framework/screen_type.h"
#include "menus/widgets/small_widgets.h"
#include "menus/widgets/tutorial_click_button.h"
#include "online/progress/ui_tutorial.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "progression/metagame/economy/counters.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace online {
class LoggedInSession;
}

namespace menus {

/// What the stage selector reads of the logged-in session.
struct StageSelectorSession {
    /// The highest stage the player may play.
    RxVal<CampaignStage> currentCampaignStageRx;
    /// The server's last stage.
    CampaignStage maxCampaignStage;
    /// The per-player store, mirrored to the server.
    PrefValStorage prefVal;
    RxVal<Option<Level>> nextLevelRewardAt;
    RxVal<bool> levelRewardsTutorialShouldStart;
    RxRef<Option<UiTutorial>> activeUiTutorialOpt;

    static StageSelectorSession from(online::LoggedInSession& session);
};

/// Picks the campaign stage that the play button launches: back to any earlier stage, forward up to the current
/// one. The choice is remembered per player; with none, the selector follows the current stage.
class StageSelector final : public SceneComponent {
public:
    static constexpr std::string_view prefKey = "MainScreen:selectedCampaignStage";
    /// The answer to the right arrow at the current stage, with the stage to win (counted from 1); and at the last.
    static constexpr std::string_view lockedStageMessage = "Win stage {0} to open the next one.";
    static constexpr std::string_view lastStageMessage = "This is the last stage.";

    Handle<Text> text;
    Handle<SceneNode> left, right, rewards;
    Handle<CanvasGroup> leftAlphaGroup, rightAlphaGroup;
    /// The alpha of an arrow that cannot step further, 0..1.
    float alphaButtonInactive = 0.35f;
    Handle<RedDotNotification> rewardsNotification;
    Handle<UiTutorialClickButton> levelRewardsTutorial;
    /// {0} the chosen stage, {1} the last stage, both counted from 1.
    std::string template_ = "Stage\n{0}/{1}";
    QEL_FIELDS(storedAs(text, "_text"), storedAs(left, "_left"), storedAs(right, "_right"),
               storedAs(rewards, "_rewards"), storedAs(leftAlphaGroup, "_leftAlphaGroup"),
               storedAs(rightAlphaGroup, "_rightAlphaGroup"), storedAs(alphaButtonInactive, "_alphaButtonInactive"),
               storedAs(rewardsNotification, "_rewardsNotification"),
               storedAs(levelRewardsTutorial, "_levelRewardsTutorial"), storedAs(template_, "_template"))

    /// Binds the selector until `tracker` ends and returns the chosen stage. `activeScreen` is the type of the
    /// shown screen, none while there is none.
    RxVal<CampaignStage> init(IDisposableTracker& tracker, EventStream events, const StageSelectorSession& session,
                              RxVal<Option<GameScreenType>> activeScreen);

private:
    std::shared_ptr<UiTutorialClickButton::Init> tutorial_;
};

} // namespace menus
