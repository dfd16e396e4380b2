/*
 * Registers the settings components with the engine and adds a preview sample for the screen and
 * one for the popup. Each sample builds its object from fixed data under the preview's root, with
 * the variant's name choosing the state to show. Subscriptions go to the preview's tracker and the
 * object itself to its keep list.
 */
#include "menus/settings/registration.h"

#include "menus/framework/menus_preview.h"
#include "menus/settings/feedback_popup.h"
#include "menus/settings/settings_screen.h"
#include "platform/engine/content/registration.h"
#include "progression/data/assets/game_config_asset.h"

namespace menus {

void registerSettingsTypes() {
    kestrum::registerObjectTypes<SettingsScreen, FeedbackButton, FeedbackPopup>();

    MenusPreview::addSample("templates/menus/settings/screen", [](Handle<SceneNode> root, const std::string& variant,
                                                                  MenusPreview& preview) {
        // "phone" stands for a mobile Google Play build. Other variants, the tab names included,
        // are laid out as a desktop build.
        SettingsScreen::Init::Build build{.isMobile = variant == "phone",
                                          .isStandalone = variant != "phone",
                                          .isGooglePlay = variant == "phone",
                                          .version = "1.2.3"};
        const auto screen = std::make_shared<SettingsScreen::Init>(
            root->getComponent<SettingsScreen>(), preview.tracker, game::GameSettings::instance(),
            *game::GameConfigAsset::instance(),
            SettingsSession{true, "https://stravelle.example/chat", UnlockCostHard{50}, RxVal<bool>::constant(false)},
            preview.events, build);
        const std::size_t tab = variant == "controls"  ? 1
                                : variant == "display" ? 2
                                : variant == "account" ? 3
                                : variant == "links"   ? 4
                                                       : 0;
        // Runs after the constructor, which has already opened tab 0. A variant that names no tab,
        // such as "phone", stays there.
        for (std::size_t i = 0; i < root->getComponent<SettingsScreen>()->tabs.size(); ++i)
            root->getComponent<SettingsScreen>()->tabs[i].setState(i == tab);
        screen->onEnter();
        // The slider callbacks hold the screen's plain pointer, so the screen has to outlive this
        // function.
        preview.keep.push_back(screen);
    });
    MenusPreview::addSample("templates/menus/settings/feedback", [](Handle<SceneNode> root, const std::string& variant,
                                                                    MenusPreview& preview) {
        Feedback texts;
        texts.title = "How do you like Stravelle?";
        texts.description = "Tell us what you think of the game so far. It helps us make it better.";
        texts.fillFormDescription = "What would you change?";
        texts.textGood = "GREAT";
        texts.textMeh = "OKAY";
        texts.textBad = "NOT FUN";
        const auto popup = std::make_shared<FeedbackPopup::Init>(root->getComponent<FeedbackPopup>(), preview.events,
                                                                 preview.tracker, texts);
        // "forced" hides the close button and turns off leaving through the overlay.
        popup->show(variant != "forced");
        // Comes after show(), which resets the rating to None.
        if (variant == "rated") popup->ratingIsSet.setValue(some(FeedbackPopup::Rating::Good));
        preview.keep.push_back(popup);
    });
}

} // namespace menus
