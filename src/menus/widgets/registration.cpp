#include "menus/widgets/registration.h"

#include "menus/framework/menus_preview.h"
#include "menus/widgets/settings_controls.h"
#include "menus/widgets/small_widgets.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/content/resources.h"

namespace menus {

void registerWidgetTypes() {
    kestrum::registerObjectTypes<RedDotNotification, UserNameLevelAndIcon, PlayerInfoBar, SimpleToggleButton,
                                 PaginationArrow>();
    kestrum::registerObjectTypes<SettingsItem, SettingsButton, SettingsToggle, SettingsSlider, SettingsSignIn,
                                 SettingsClaimPromoCode, SettingsChangeNickname>();
    // A name with markup in it shows as typed; a long one is cut.
    MenusPreview::addSample("templates/menus/widgets/gallery",
                            [](Handle<SceneNode> root, const std::string& variant, MenusPreview&) {
                                const auto player = root->find("Left/Player")->getComponent<UserNameLevelAndIcon>();
                                const auto icon = Resources::require<Sprite>("art/icons/ranks/gold");
                                if (variant == "long") {
                                    player->set(icon, "Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww", 120, "8812");
                                } else {
                                    player->set(icon, "<b>Ann</b>", 7, "1234");
                                }
                                const auto bar = root->find("Left/Bar")->getComponent<PlayerInfoBar>();
                                bar->name->setText("Kestrel");
                                bar->level->setText("LVL 12");
                                root->find("Right/Rows/Account")->getComponent<SettingsSignIn>()->setState(false);
                            });
}

} // namespace menus
