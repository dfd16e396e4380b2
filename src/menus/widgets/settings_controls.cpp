/*
 * Shows or hides a settings row as its flag changes, and swaps the sign-in row's two looks.
 */
#include "menus/widgets/settings_controls.h"

namespace menus {

void SettingsItem::initialize(IDisposableTracker& tracker) {
    active.subscribe(tracker, [node = Handle<SceneNode>(&node())](bool on) {
        // The tracker can outlive the node, so the handle is checked first.
        if (node) node->setActive(on);
    });
}

void SettingsSignIn::setState(bool isConnected) const {
    connected->setActive(isConnected);
    disconnected->setActive(!isConnected);
}

} // namespace menus
