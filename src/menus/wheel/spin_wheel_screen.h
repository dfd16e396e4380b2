#pragma once

#include "core/math/curve.h"
#include "game/screens/rewards/particle_token_controller.h"
#include "game/screens/rewards/progress_bars.h"
#include "game/screens/rewards/timeline_players.h"
#include "game/sounds/gameplay_sound.h"
#include "menus/framework/game_screen.h"
#include "menus/framework/screen_events.h"
#include "menus/widgets/tutorial_click_button.h"
#include "online/session/logged_in_session.h"
#include "platform/engine/render/assets/material.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "platform/engine/ui/graphics/image.h"
#include "progression/metagame/economy/rewards.h"
#include "progression/metagame/economy/same8.h"
#include "toolkit/async/frame_routine.h"
#include "toolkit/references/tag_template.h"

namespace menus {

/// One position of the wheel: the picture of its reward kind, its amount and a background for each state.
class WheelItem final : public SceneComponent {
public:
    enum class State : std::uint8_t { Normal = 0, Highlighted = 1, MiddleSpin = 2, MiddleResult = 3, Inactive = 4 };
    QEL_NESTED_ENUM_NAMES(State, Normal, Highlighted, MiddleSpin, MiddleResult, Inactive)

    Handle<SceneNode> skinToken, researchToken, softCurrency, doubler;
    Handle<SceneNode> backgroundNormal, backgroundInactive, backgroundHighlighted, backgroundMiddleSpin,
        backgroundMiddleResult;
    Handle<CanvasGroup> canvasGroup;
    float alphaWhenInactive = 0.4f;
    Handle<Text> text;
    QEL_FIELDS(storedAs(skinToken, "_skinToken"), storedAs(researchToken, "_researchToken"),
               storedAs(softCurrency, "_softCurrency"), storedAs(doubler, "_doubler"),
               storedAs(backgroundNormal, "_backgroundNormal"), storedAs(backgroundInactive, "_backgroundInactive"),
               storedAs(backgroundHighlighted, "_backgroundHighlighted"),
               storedAs(backgroundMiddleSpin, "_backgroundMiddleSpin"),
               storedAs(backgroundMiddleResult, "_backgroundMiddleResult"), storedAs(canvasGroup, "_canvasGroup"),
               storedAs(alphaWhenInactive, "_alphaWhenInactive"), storedAs(text, "_text"))

    /// Hides the pictures and the amount; plain and opaque.
    void reset() const;
    void setState(State state) const;
    /// Throws for a kind outside the four.
    void setItem(WofRewardType type, std::uint32_t amount) const;
    void setSoftCurrency(std::uint32_t amount) const { show(softCurrency, amount); }
    void setResearchToken(std::uint32_t amount) const { show(researchToken, amount); }
    void setDoubler(std::uint32_t amount) const { show(doubler, amount); }
    void setSkinToken(std::uint32_t amount) const { show(skinToken, amount); }

private:
    void show(const Handle<SceneNode>& picture, std::uint32_t amount) const;
};

/// The eight rewards around a circle; a highlight steps round and stops where the server chose, the won reward comes
/// up on an overlay, and its currency flies to the owned counter.
class SpinWheelScreen final : public SceneComponent {
public:
    class Init;
    enum class State : std::uint8_t { CanSpin = 0, CantSpin = 1, Spinning = 2, Result = 3, ResultNoHighlight = 4 };
    QEL_NESTED_ENUM_NAMES(State, CanSpin, CantSpin, Spinning, Result, ResultNoHighlight)

    Handle<game::ProgressBarWithText> bar;
    Handle<Text> spinCountText, overlayRewardCount;
    Handle<SceneNode> spinButton, spinWithAdButton, confirmButton, confirmX2Button;
    Handle<CanvasGroup> spinButtonCanvasGroup, spinForAdButtonCanvasGroup;
    std::vector<Handle<Image>> dots;
    Color dotActive, dotInactive;
    std::vector<Handle<WheelItem>> items;
    Handle<WheelItem> middleItem;
    Handle<RectTransform> particlesStartPosition, particlesStartPositionOtherCorner, particlesStartPositionEnd;
    qel::lib::DurationRange duration{qel::lib::Duration(3000), qel::lib::Duration(4000)};
    qel::lib::Duration delayAfterSpin, particlesDuration, delayAfterParticles, blinkInterval;
    /// Positions advanced a frame, over the spin's normalised time.
    AnimationCurve speedOverTime = AnimationCurve::constant(1);
    Handle<game::ParticleTokenController> particles;
    Handle<GameplaySoundSimple> tickSound, finalTickSound;
    std::int32_t blinkTimes = 2;
    Handle<UiTutorialClickButton> spinWheelTutorial;
    Handle<Material> disintegrateMaterial;
    Handle<Image> overlayImage, overlayMaskImage;
    Handle<ImageMask> overlayMask;
    game::TimelinePlayerAndInOutAsset overlayAnimations;
    Option<std::int32_t> overrideParticlesCount;
    /// Optional: the line that answers a press elsewhere, which the menu refuses while a won reward waits to be
    /// collected.
    Handle<SceneNode> collectFirstHint;
    QEL_FIELDS(storedAs(bar, "_bar"), storedAs(spinCountText, "_spinCountText"),
               storedAs(overlayRewardCount, "_overlayRewardCount"), storedAs(spinButton, "_spinButton"),
               storedAs(spinWithAdButton, "_spinWithAdButton"), storedAs(confirmButton, "_confirmButton"),
               storedAs(confirmX2Button, "_confirmX2Button"), storedAs(spinButtonCanvasGroup, "_spinButtonCanvasGroup"),
               storedAs(spinForAdButtonCanvasGroup, "_spinForAdButtonCanvasGroup"), storedAs(dots, "_dots"),
               storedAs(dotActive, "_dotActive"), storedAs(dotInactive, "_dotInactive"), storedAs(items, "_items"),
               storedAs(middleItem, "_middleItem"), storedAs(particlesStartPosition, "_particlesStartPosition"),
               storedAs(particlesStartPositionOtherCorner, "_particlesStartPositionOtherCorner"),
               storedAs(particlesStartPositionEnd, "_particlesStartPositionEnd"), storedAs(duration, "_duration"),
               storedAs(delayAfterSpin, "_delayAfterSpin"), storedAs(particlesDuration, "_particlesDuration"),
               storedAs(delayAfterParticles, "_delayAfterParticles"), storedAs(blinkInterval, "_blinkInterval"),
               storedAs(speedOverTime, "_speedOverTime"), storedAs(particles, "_particles"),
               storedAs(tickSound, "_tickSound"), storedAs(finalTickSound, "_finalTickSound"),
               storedAs(blinkTimes, "_blinkTimes"), storedAs(spinWheelTutorial, "_spinWheelTutorial"),
               storedAs(disintegrateMaterial, "_disintegrateMaterial"), storedAs(overlayImage, "_overlayImage"),
               storedAs(overlayMaskImage, "_overlayMaskImage"), storedAs(overlayMask, "_overlayMask"),
               storedAs(overlayAnimations, "_overlayAnimations"),
               storedAs(overrideParticlesCount, "_overrideParticlesCount"),
               storedAs(collectFirstHint, "_collectFirstHint"))

    /// Lays the rectangles out clockwise on a circle round `centre`, from `angleOffset` degrees; an editor aid.
    static void positionItems(std::span<const Handle<RectTransform>> rects, float radius, float angleOffset,
                              const RectTransform& centre);
};
using SpinWheelScreenTemplate = TagTemplate<SpinWheelScreen>;

/// Where each kind of won reward flies, and the text of the amount owned: the menu's shared screen data.
struct SpinWheelScreensData {
    struct Kind {
        Option<game::TokenParticle> particle;
        Handle<Text> ownedText;
    };
    Kind softCurrency, researchTokens, doublers, skinTokens;
};

/// What the screen takes of the logged-in session.
struct SpinWheelSession {
    GameStateRx gameStateRx;
    RxVal<ChestKeys> currentSpinKeysRx;
    ChestKeys keysToSpin;
    Same8<WofReward> rewards;
    RxVal<bool> spinWheelForAdAvailableRx, rewardedVideoAvailable;
    RxVal<Option<SpinWheelOfFortuneTutorial>> spinWheelOfFortuneTutorialOpt;
    RxRef<Option<UiTutorial>> activeUiTutorialOpt;

    static SpinWheelSession of(const LoggedInSession& session);
};

class SpinWheelScreen::Init final : public GameScreen<SpinWheelScreen> {
public:
    struct VisualsStateOverride {
        State currentState{};
        std::int32_t currentIndex = 0;
        QEL_RECORD(VisualsStateOverride, currentState, currentIndex)
    };

    struct SpinWheelArgs {
        Same8<>::Index result{};
        bool canBeDoubled = false;
        /// With whether the reward was doubled.
        EventCallback<bool> onAnimationDone;
        QEL_RECORD(SpinWheelArgs, result, canBeDoubled, onAnimationDone)
    };

    class SpinAnimationInstance;

    Init(Handle<SpinWheelScreen> backing, IDisposableTracker& tracker, EventStream events, SpinWheelSession session,
         SpinWheelScreensData screensData, RxRef<std::uint32_t> spinsCountOnLastChestScreenVisit,
         const GameConfigAsset& gameConfig);
    ~Init() override;

    /// The spin request is on its way: events wait until the spin has played.
    void setServerHandlingStarted() { serverRequestStarted_.setValue(true); }
    /// Ends any spin in progress and plays the one to `args.result`.
    void spin(SpinWheelArgs args);
    /// The doubling ad was watched and the server agreed.
    void rewardDoubled() { onRewardDoubled_.push(Unit()); }
    /// Back goes to the battle screen unless a spin is under way; the press is always consumed.
    bool handleBack() override;
    /// Ends a running spin, and a request that never got its spin, and remembers the spins seen.
    void onLeave() override;
    void Dispose() override {}

    RxVal<bool> isSpinning() const { return isSpinning_; }
    RxVal<Option<VisualsStateOverride>> visualsStateOverride() const { return visualsStateOverride_; }
    std::uint32_t spins() const;

    /// The step table of a spin of `frames` frames that ends on `result`: frames + 1 positions.
    static std::vector<std::int32_t> stepTable(std::int32_t result, std::int32_t frames, const AnimationCurve& speed);

    /// What one spin's routine reads and writes.
    struct Spin;

private:
    void spinClicked();
    void applyVisualState(State state, std::int32_t index) const;

    IDisposableTracker& tracker_;
    EventStream events_;
    SpinWheelSession session_;
    SpinWheelScreensData screensData_;
    RxRef<std::uint32_t> spinsCountOnLastChestScreenVisit_;
    const GameConfigAsset& gameConfig_;
    std::array<WofReward, 8> allRewards_;
    RxRef<Option<VisualsStateOverride>> visualsStateOverride_{None};
    Handle<Material> overlayMaterial_;
    RxRef<bool> serverRequestStarted_{false};
    Ref<bool> blockRef_;
    Subject<Unit> onRewardDoubled_;
    RxVal<bool> isSpinning_;
    RxVal<std::uint32_t> spinsRx_;
    std::shared_ptr<SpinAnimationInstance> runningAnimation_;
    /// Cleared when the runtime part goes: what it gave the screen's tracker checks it.
    std::shared_ptr<Init*> self_ = std::make_shared<Init*>(this);
};

} // namespace menus
