#pragma once

#include "flow/base.h"
#include "game/screens/rewards/progress_bars.h"
#include "online/session/platform_sign_in.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/loop/async_operation.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/text/text.h"
#include "progression/data/assets/map_asset.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/prefs/pref_val.h"

namespace flow {

/// The first scene's one component. It decides what the process does: refuse the device, run the test loop, play a
/// linked replay, or ask for consent to the privacy policy, apply the quality settings, run the first-run benchmark,
/// gather the sign-in data, start the login and load the main scene behind a progress bar.
class PrivacyPolicy final : public SceneComponent {
public:
    static constexpr float PROGRESS_INITIAL = 0.05f, PROGRESS_SCENE_IS_LOADING = 0.15f, PROGRESS_SCENE_LOADED = 0.2f;
    /// A held-back scene load stops at this progress.
    static constexpr float loadDoneProgress = 0.9f;
    /// The bar's step a frame once the load is done.
    static constexpr float doneStep = 0.25f;
    /// A benchmark result above this turns the heavier effects on.
    static constexpr float benchmarkThreshold = 1900;

    Handle<SceneNode> policyScreen, agreeButton, loading, blueBackground, errorScreen;
    Handle<Text> errorText;
    Handle<ProgressBarWithText> loadingProgress;
    std::int32_t policyVersion = 1;
    GoogleSignInSpinnerTemplate googleSignInSpinner;
    Handle<AudioSource> gameStartSound;
    Handle<MapAsset> benchmarkMap;
    TeamGameMode benchmarkGameMode = TeamGameMode::TeamDeathmatch;
    QEL_FIELDS(storedAs(policyScreen, "_policyScreen"), storedAs(agreeButton, "_agreeButton"),
               storedAs(loading, "_loading"), storedAs(blueBackground, "_blueBackground"),
               storedAs(errorScreen, "_errorScreen"), storedAs(errorText, "_errorText"),
               storedAs(loadingProgress, "_loadingProgress"), storedAs(policyVersion, "_policyVersion"),
               storedAs(googleSignInSpinner, "_googleSignInSpinner"), storedAs(gameStartSound, "_gameStartSound"),
               storedAs(benchmarkMap, "_benchmarkMap"), storedAs(benchmarkGameMode, "_benchmarkGameMode"))

    /// The device preferences of the start-up.
    static PrefVal<std::int32_t> acceptedPolicyVersion();
    static PrefVal<bool> benchmarkCompleted();
    static PrefVal<float> benchmarkValue();
    static PrefVal<DateTime> installDate();

    /// The quality settings: all platforms log the vertical sync; Android also sets it, the texture limit and the
    /// resolution.
    static void initAll();
    /// The resolution that `initAll` sets for a screen of `width` by `height`.
    static std::pair<int, int> phoneResolution(int width, int height);
    /// Textures at half size for small or weak devices.
    static bool halveTextures(bool supportsEtc2, int memoryMegabytes, int width, int height);
    /// The console page "Benchmark", registered for the rest of the process.
    static void initBenchmarkConsole(Handle<MapAsset> mapAsset, TeamGameMode gameMode);
    /// Whether the stored policy version asks for the policy to show: any other version than the current one.
    static bool policyShows(std::int32_t accepted, std::int32_t current) { return accepted != current; }
    /// The bar's fill while the scene loads, from the load's progress.
    static float loadingFill(float progress) {
        return PROGRESS_SCENE_IS_LOADING + PROGRESS_SCENE_LOADED * progress / loadDoneProgress;
    }

    float runBenchmark() const;

    void start() override;
    void update() override;

private:
    void showFatalError(const std::string& header, const std::string& details);
    void showLoading();
    void showPolicy();
    void consentGiven();
    void afterConsent();
    /// The first-run benchmark off the main thread; its result is stored and the login follows.
    void startBenchmark();
    void startLogin();
    void loginDefault();
    void loginSteam();
    void connectAndLoad();
    void startMainSceneLoad();
    void loadDoneStep();

    DisposableTracker tracker_;
    std::chrono::steady_clock::time_point totalStart_, loadStart_;
    std::shared_ptr<AsyncOperation> loadOperation_;
    bool connectStarted_ = false;
    float lastProgress_ = 0;
    bool loadDone_ = false;
    int framesPassed_ = 0;
    bool completed_ = false;
};

} // namespace flow
