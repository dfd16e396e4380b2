#pragma once

#include <functional>

#include "game/base.h"
#include "game/input/input_elements.h"
#include "game/input/keyboard_input.h"
#include "game/input/touch_input.h"
#include "game/match/camera/character_camera.h"
#include "game/match/session/detrix_session.h"
#include "platform/engine/content/asset.h"
#include "progression/data/deferred.h"
#include "progression/metagame/at_least_one.h"
#include "reactive/trackers/disposable_tracker.h"
#include "sim/state/fwd.h"
#include "sim/systems/damage/damage_done_this_frame.h"
#include "sim/systems/game_callbacks.h"

namespace corvex {
class RelayClient;
}

namespace game {

class IGameAnalytics;
class LocalPlayerData;
class RangedWeaponDataAsset;

/// The local input scheme as the match sees it: it answers the runner's polls, and shows the controls.
class ILocalInput {
public:
    virtual ~ILocalInput() = default;

    virtual const AtLeastOne& disableUI() const = 0;
    virtual void setHighlightOnButtons(UIElement buttons) = 0;
    virtual void setHighlightOnButton(UIElement button, bool enabled) = 0;
    /// 1 is full.
    virtual void setAutoWeaponPickupProgress(Option<float> progress) = 0;
    /// Once a view update, for the local character.
    virtual void update(const LocalPlayerState& state, const Frame& f, const Character& character) = 0;
    /// Every engine frame.
    virtual void kestrumUpdate() = 0;
    virtual bool shouldShowCrosshair() const = 0;
    virtual bool hasMouseInput() const = 0;
    /// The aim of the last fresh poll, -1 to 1.
    virtual FP lastAim() const = 0;
    /// The direction that the touch controls aim at by hand.
    virtual Option<Vector2> aimVisualFeedbackPos() const = 0;
    /// Where the mouse puts the crosshair, from the gun's pivot.
    virtual Option<Vector2> crossHairPositionOverride() = 0;
    virtual void dtxUpdate(const RangedWeaponDataAsset& weapon) = 0;
    virtual void cameraUpdated(const LocalPlayerData& player) = 0;
    virtual EnabledControlsOverrideOption enabledControlsOverrideOption() const = 0;
    virtual void setEnabledControlsOverrideOption(const EnabledControlsOverrideOption& overrides) = 0;
    virtual bool hasTouchInput() const = 0;
    virtual bool hasKeyBoardInput() const = 0;
    /// What the on-screen controls cover of the picture, in its pixels from its bottom left (y up); none by default.
    virtual std::vector<Rect> coveredOnScreen() const { return {}; }
    /// `f` is the predicted frame; it is changed only for the length of the call.
    virtual PolledInput pollInput(const DetrixGame& game, std::int32_t player, Character& character, Frame& f,
                                  const LocalPlayerData& playerData) = 0;
};

/// How the session hands polls to the scheme.
using PollInputDelegate = std::function<PolledInput(const DetrixGame& game, std::int32_t player, Character& character,
                                                    Frame& f, const LocalPlayerData& playerData)>;

/// The controls of one kind of device, and how they are joined.
class LocalInputSO final : public Asset {
public:
    Deferred<TouchInput> _touchInput;
    /// Gamepad buttons, read by nothing yet.
    InputGamePad _gamePad;
    Deferred<KeyboardInput> _keyboardInput;
    /// Touch controls even where the device reports no touch screen.
    bool _forceTouchInput = false;
    bool _disableKeyboardInput = false;
    QEL_FIELDS(_touchInput, _gamePad, _keyboardInput, _forceTouchInput, _disableKeyboardInput)

    bool forceTouchInput() const { return _forceTouchInput; }
    bool disableKeyboardInput() const { return _disableKeyboardInput; }

    /// The local player's character and camera, as the controls see them.
    struct PlayerData {
        const Character* character = nullptr;
        const CharacterCamera::Init* camera = nullptr;
        QEL_RECORD(PlayerData, character, camera)

        /// From `startPoint` to the world point under the mouse, in world units.
        Vector2 aimingVector(Vector2 startPoint, Vector2 mousePosition) const;
        /// Of the mouse from the gun's pivot, in radians, mirrored for a character that faces left.
        float angle(Vector2 mousePosition) const;
    };

    struct Args {
        bool autoMoveAvailable = true;
        /// Hears the auto-move toggle; null sends nothing.
        std::shared_ptr<IGameAnalytics> analytics;

        /// Auto-move offered, and a sink of its own that sends nothing.
        static Args empty();
        bool operator==(const Args& other) const {
            return autoMoveAvailable == other.autoMoveAvailable && analytics == other.analytics;
        }
        std::string ToString() const;
    };

    class Init;
    class LocalInputNoOp;

    /// The fields of the first, where set, else those of the second; buttons are pressed in either.
    static detrix::Input joinInputs(const detrix::Input& first, const detrix::Input& second);
    static detrix::Input joinInputs(const Option<detrix::Input>& first, const detrix::Input& second) {
        return first ? joinInputs(first.unsafeGet(), second) : second;
    }
};

/// The scheme of a match that is played here: touch controls and keyboard, as the platform has them.
class LocalInputSO::Init final : public ILocalInput, public ISessionLocalInput {
public:
    Init(const LocalInputSO& backing, const Args& args);
    Init(const Init&) = delete;
    ~Init() override;

    /// Developer switch: every poll aims at random.
    static bool& fakeAim();

    const AtLeastOne& disableUI() const override { return disableUI_; }
    void setHighlightOnButtons(UIElement buttons) override;
    void setHighlightOnButton(UIElement button, bool enabled) override;
    void setAutoWeaponPickupProgress(Option<float> progress) override;
    void update(const LocalPlayerState& state, const Frame& f, const Character& character) override;
    void kestrumUpdate() override;
    bool shouldShowCrosshair() const override;
    bool hasMouseInput() const override { return keyboard_ != nullptr; }
    FP lastAim() const override { return lastAim_; }
    Option<Vector2> aimVisualFeedbackPos() const override;
    Option<Vector2> crossHairPositionOverride() override;
    void dtxUpdate(const RangedWeaponDataAsset& weapon) override;
    void cameraUpdated(const LocalPlayerData& player) override;
    EnabledControlsOverrideOption enabledControlsOverrideOption() const override { return overrides_; }
    void setEnabledControlsOverrideOption(const EnabledControlsOverrideOption& overrides) override {
        overrides_ = overrides;
    }
    bool hasTouchInput() const override { return touchInput_.exists(); }
    bool hasKeyBoardInput() const override { return keyboard_ != nullptr; }
    std::vector<Rect> coveredOnScreen() const override;
    PolledInput pollInput(const DetrixGame& game, std::int32_t player, Character& character, Frame& f,
                          const LocalPlayerData& playerData) override;
    /// The runner's predicted frame, which the trial run changes for the length of the call.
    PolledInput pollInput(DetrixGame& game, std::int32_t player, const Character& character, const Frame& predicted,
                          const LocalPlayerData& playerData) override {
        return pollInput(std::as_const(game), player, const_cast<Character&>(character), const_cast<Frame&>(predicted),
                         playerData);
    }
    /// Destroys the controls; once is enough.
    void Dispose() override;

    /// Null without them.
    Handle<TouchInput> maybeTouchInput() const { return touchInput_; }
    KeyboardInput::Init* maybeKeyboardInput() const { return keyboard_.get(); }
    /// The aim byte that the last refresh sent.
    std::uint8_t lastSentAimByte() const { return lastSentAimByte_; }

private:
    detrix::Input controlsInput(Frame& f, Character& character, const LocalPlayerData& playerData);
    /// Whether the record's aim is sent fresh, or the last one is repeated.
    bool refreshesAim(const detrix::Input& fresh, Character& character, Frame& f);
    bool trialRunFires(const detrix::Input& fresh, Character& character, Frame& f);

    Handle<TouchInput> touchInput_;
    std::unique_ptr<KeyboardInput::Init> keyboard_;
    AtLeastOne disableUI_;
    FP lastAim_ = 0;
    std::uint8_t lastSentAimByte_ = 0;
    EnabledControlsOverrideOption overrides_;
    DamageDoneThisFrame damageDoneThisFrame_;
    DisposableTracker tracker_;
};

/// The scheme of a replay: it reads nothing and answers blank records.
class LocalInputSO::LocalInputNoOp final : public ILocalInput, public ISessionLocalInput {
public:
    const AtLeastOne& disableUI() const override { return disableUI_; }
    void setHighlightOnButtons(UIElement) override {}
    void setHighlightOnButton(UIElement, bool) override {}
    void setAutoWeaponPickupProgress(Option<float>) override {}
    void update(const LocalPlayerState&, const Frame&, const Character&) override {}
    void kestrumUpdate() override {}
    bool shouldShowCrosshair() const override { return true; }
    bool hasMouseInput() const override { return false; }
    FP lastAim() const override { return 0; }
    Option<Vector2> aimVisualFeedbackPos() const override { return None; }
    Option<Vector2> crossHairPositionOverride() override { return None; }
    void dtxUpdate(const RangedWeaponDataAsset&) override {}
    void cameraUpdated(const LocalPlayerData&) override {}
    EnabledControlsOverrideOption enabledControlsOverrideOption() const override { return {}; }
    void setEnabledControlsOverrideOption(const EnabledControlsOverrideOption&) override {}
    bool hasTouchInput() const override { return false; }
    bool hasKeyBoardInput() const override { return false; }
    /// Every byte 0 and no flags.
    PolledInput pollInput(const DetrixGame&, std::int32_t, Character&, Frame&, const LocalPlayerData&) override {
        return {detrix::Input(), InputFlags::None};
    }
    PolledInput pollInput(DetrixGame&, std::int32_t, const Character&, const Frame&, const LocalPlayerData&) override {
        return {detrix::Input(), InputFlags::None};
    }
    void Dispose() override {}

private:
    AtLeastOne disableUI_;
};

} // namespace game
