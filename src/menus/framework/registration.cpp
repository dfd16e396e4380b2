#include "menus/framework/registration.h"

#include "menus/framework/menus_preview.h"
#include "menus/framework/message_popup.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/content/resources.h"

namespace menus {
namespace {

MessagePopup::Settings sampleMessage(const std::string& variant) {
    if (variant == "connection") return MessagePopup::Settings::temporaryConnectionFailure;
    MessagePopup::Settings settings{.message =
                                        "Do you really want to leave the game? Your party will go on without "
                                        "you.",
                                    .confirmButton = some(MessagePopup::Button{"LEAVE", SessionCallback([] {})})};
    if (variant == "twoButtons" || variant == "full") {
        settings.secondButton = some(MessagePopup::Button{"STAY", SessionCallback([] {})});
    }
    if (variant == "info" || variant == "full") settings.info = some(std::string("You can come back at any time."));
    if (variant == "full") {
        settings.icon = some(Resources::require<Sprite>("art/icons/currency/hard"));
        settings.iconBottom = some(Resources::require<Sprite>("art/icons/currency/soft"));
    }
    return settings;
}

} // namespace

void registerFrameworkTypes() {
    kestrum::registerObjectTypes<MenusPreview, MessagePopup>();
    MenusPreview::addSample("templates/menus/popups/message",
                            [](Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
                                preview.keep.push_back(std::make_shared<MessagePopup::Init>(
                                    root->getComponent<MessagePopup>(), preview.events, sampleMessage(variant)));
                            });
}

} // namespace menus
