/*
 * Makes the widget components known to the engine by type and adds two preview samples that fill
 * widget templates with fixed data. The gallery sample finds its widgets by node path, sets them
 * through their own methods or labels, and gives the two objects it creates to the preview to
 * hold. The slideshow sample only starts playback and drops the returned future.
 */
#include "menus/widgets/registration.h"

#include "menus/framework/menus_preview.h"
#include "menus/widgets/drop_down_menu.h"
#include "menus/widgets/level_and_progress.h"
#include "menus/widgets/matchmaking_state_display.h"
#include "menus/widgets/price_displays.h"
#include "menus/widgets/settings_controls.h"
#include "menus/widgets/shop_offer_display.h"
#include "menus/widgets/slideshow.h"
#include "menus/widgets/small_widgets.h"
#include "menus/widgets/tabs.h"
#include "menus/widgets/token_pool_display.h"
#include "menus/widgets/tutorial_click_button.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/content/resources.h"

namespace menus {

void registerWidgetTypes() {
    kestrum::registerObjectTypes<RedDotNotification, UserNameLevelAndIcon, PlayerInfoBar, SimpleToggleButton,
                                 PaginationArrow, UiTutorialClickButton, ScreenTab, ScrollWithTabs,
                                 MatchmakingStateDisplay, DropDownMenu, DropDownMenuItem, Slideshow, LevelAndProgress,
                                 TokenPoolDisplay, PressFeedback>();
    // The shared base PriceDisplay is left out: it names no stored field, while each of these
    // three final kinds does.
    kestrum::registerObjectTypes<PriceHardDisplay, PriceSoftDisplay, PriceSkinTokenDisplay>();
    kestrum::registerObjectTypes<SettingsItem, SettingsButton, SettingsToggle, SettingsSlider, SettingsSignIn,
                                 SettingsClaimPromoCode, SettingsChangeNickname>();
    // A name with markup in it shows as typed; a long one is cut.
    MenusPreview::addSample("templates/menus/widgets/gallery", [](Handle<SceneNode> root, const std::string& variant,
                                                                  MenusPreview& preview) {
        // The paths name nodes inside the gallery template, so renaming a node there means
        // changing the path here too.
        const auto player = root->find("Left/Player")->getComponent<UserNameLevelAndIcon>();
        const auto icon = Resources::require<Sprite>("art/icons/ranks/gold");
        if (variant == "long") {
            // The overload with four arguments shows the level number as it is, so 120 reads as
            // 120.
            player->set(icon, "Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww", 120, "8812");
        } else {
            player->set(icon, "<b>Ann</b>", 7, "1234");
        }
        const auto bar = root->find("Left/Bar")->getComponent<PlayerInfoBar>();
        bar->name->setText("Kestrel");
        bar->level->setText("LVL 12");
        root->find("Right/Rows/Account")->getComponent<SettingsSignIn>()->setState(false);
        // A click on the highlight does nothing here: the Either holds an empty callback in place
        // of a screen event.
        const auto highlight = std::make_shared<UiTutorialClickButton::Init>(
            root->find("Left/Buttons/Play/Highlight")->getComponent<UiTutorialClickButton>(),
            Either<ScreenEventPtr, std::function<void()>>::Right([] {}), preview.tracker, preview.events);
        highlight->show();
        // The shared pointer is local to this callback, so without this line nothing here would
        // hold the highlight once the callback returns.
        preview.keep.push_back(highlight);
        const auto indicator = std::make_shared<MatchmakingStateDisplay::Init>(
            root->find("Indicator")->getComponent<MatchmakingStateDisplay>(), preview.tracker);
        indicator->updateState(some(MatchmakingStateDisplay::ProgressTime{83, some(std::int32_t{45})}));
        preview.keep.push_back(indicator);
    });
    // Plays from the first frame: a shot after so many frames shows the slide of that moment.
    MenusPreview::addSample("templates/menus/widgets/intro_slideshow",
                            [](Handle<SceneNode> root, const std::string&, MenusPreview&) {
                                (void)root->getComponent<Slideshow>()->play();
                            });
}

} // namespace menus
