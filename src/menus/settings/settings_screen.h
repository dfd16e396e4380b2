#pragma once

#include <memory>

#include "game/input/local_input.h"
#include "menus/framework/event_stream.h"
#include "menus/framework/game_screen.h"
#include "menus/widgets/settings_controls.h"
#include "menus/widgets/tabs.h"
#include "progression/metagame/economy/unlock_costs.h"
#include "progression/metagame/game_settings.h"
#include "reactive/log/loggers.h"
#include "toolkit/references/tag_template.h"

namespace game {
class GameConfigAsset;
}
namespace online {
class LoggedInSession;
}

namespace menus {

/// The device settings, the account actions, links to the game's pages and the build's version, under tabs.
class SettingsScreen final : public SceneComponent {
public:
    class Init;

    /// A tab and the node of its controls.
    struct SettingsTab {
        Handle<ScreenTab> tab;
        Handle<SceneNode> elements;
        QEL_FIELDS(tab, elements)

        void setState(bool on) const;
    };

    Handle<SettingsToggle> vibrateOnMove, vibrateOnLeftStickJump, vibrateOnRightStickReturn, joystickFollowsThumb,
        fullScreen, limitMouseAim, hdParticleEffects;
    Handle<SettingsButton> discord, reddit, youtube, instagram, fb, customizeControls, termsOfUse, privacyPolicy;
    Handle<SettingsSlider> musicSlider, soundsSlider, resolutionFactorSlider, framerate, inGameInterfaceScale;
    Handle<SettingsSignIn> googleSignIn;
    Handle<SettingsClaimPromoCode> claimPromoCode;
    Handle<SettingsChangeNickname> changeNickname;
    Handle<SettingsItem> keyboardScheme;
    Handle<game::LocalInputSO> localInput;
    Handle<Text> versionText;
    std::vector<SettingsTab> tabs;
    QEL_FIELDS(vibrateOnMove, vibrateOnLeftStickJump, vibrateOnRightStickReturn, joystickFollowsThumb, fullScreen,
               limitMouseAim, hdParticleEffects, discord, reddit, youtube, instagram, fb, customizeControls, termsOfUse,
               privacyPolicy, musicSlider, soundsSlider, resolutionFactorSlider, framerate, inGameInterfaceScale,
               googleSignIn, claimPromoCode, changeNickname, keyboardScheme, localInput, versionText, tabs)
};

using SettingsScreenTemplate = TagTemplate<SettingsScreen>;

/// What the settings screen reads of the logged-in session.
struct SettingsSession {
    bool showClaimPromoCode = false;
    std::string discordUrl;
    UnlockCostHard changeNicknameCost;
    RxVal<bool> googleAccountSignedIn;

    static SettingsSession of(LoggedInSession& session);
};

/// Where the link buttons lead. The game's own pages; a build may point them elsewhere.
struct SettingsLinks {
    std::string reddit = "https://stravelle.example/community";
    std::string youtube = "https://stravelle.example/videos";
    std::string instagram = "https://stravelle.example/pictures";
    std::string fb = "https://stravelle.example/news";
    std::string termsOfUse = "https://stravelle.example/terms";
    std::string privacyPolicy = "https://stravelle.example/privacy";
};

class SettingsScreen::Init final : public GameScreen<SettingsScreen> {
public:
    /// Which build the screen is laid out for.
    struct Build {
        bool isMobile = false, isStandalone = true, isGooglePlay = false;
        /// The application's version text.
        std::string version;
        static Build current();
    };

    /// The interface scales of the desktop's slider, and their names.
    static constexpr std::array<float, 3> interfaceScales{0.5f, 0.75f, 1};
    static constexpr std::array<std::string_view, 3> interfaceScaleNames{"Small", "Normal", "Big"};
    /// Shown when a link button finds no browser to hand its address to.
    static constexpr std::string_view noBrowserMessage = "No web browser could be opened here.";

    Init(Handle<SettingsScreen> backing, IDisposableTracker& tracker, game::GameSettings& gameSettings,
         const game::GameConfigAsset& gameConfig, SettingsSession session, EventStream events,
         Build build = Build::current(), SettingsLinks links = {});

    void onEnter() override;
    /// The press is left to the screen controller, which goes back.
    bool handleBack() override { return false; }
    /// Its subscriptions end with the menu scene's tracker.
    void Dispose() override {}

    /// Full screen at the display's size, or a window of half of it.
    static void switchFullScreen(bool fullScreen);
    /// Alt and Return switch the screen mode on every screen, from the first settings screen on.
    static void initFullscreenShortcut();

private:
    void bindToggle(IDisposableTracker& tracker, SettingsToggle& toggle, PrefVal<bool>& pref);
    void bindPercentage(IDisposableTracker& tracker, Handle<SettingsSlider> slider, PrefVal<float>& pref,
                        std::string name);

    EventStream events_;
    ScopedLog log_;
};

} // namespace menus
