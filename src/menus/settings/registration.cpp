#include "menus/settings/registration.h"

#include "menus/settings/feedback_popup.h"
#include "menus/settings/settings_screen.h"
#include "platform/engine/content/registration.h"

namespace menus {

void registerSettingsTypes() { kestrum::registerObjectTypes<SettingsScreen, FeedbackButton, FeedbackPopup>(); }

} // namespace menus
