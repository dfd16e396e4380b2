/*
 * Switches the root nodes of a screen's scene off and on again. The optional node list doubles as
 * the hidden flag: `hide` fills it and `unhide` empties it.
 */
#include "toolkit/screens/associated_scene.h"

#include "core/text/sequence_text.h"
#include "platform/engine/scene/scene.h"

namespace vrk {

void ScreenAssociatedScene::hide(ILog& log) {
    if (log.isDebug()) log.debug(format("Hiding {0}", ToString()));
    if (disabledRootObjects_.isNone()) {
        std::vector<Handle<SceneNode>> disabled;
        // A scene that is not found still counts as hidden, with an empty list.
        if (const auto scene = SceneManager::findScene(sceneRef_.scenePath().path)) {
            for (const auto& root : scene->rootNodes()) {
                if (root->activeSelf()) disabled.push_back(root);
            }
        }
        // Runs after the list is complete, so switching off one root cannot affect which others
        // are recorded.
        for (const auto& node : disabled) node->setActive(false);
        disabledRootObjects_ = Option<std::vector<Handle<SceneNode>>>(std::move(disabled));
        if (log.isDebug()) log.debug(format("Hidden {0}", ToString()));
    } else if (log.isWarn()) {
        log.warn(format("Trying to hide already hidden scene ({0})", sceneRef_.sceneName()));
    }
}

void ScreenAssociatedScene::unhide(ILog& log) {
    if (log.isDebug()) log.debug(format("Unhiding {0}", ToString()));
    // The history stack calls this for screens that were never hidden too, so it must do nothing
    // then.
    if (disabledRootObjects_.isNone()) return;
    // Clears the flag before any node wakes, so `isHidden` is already false by then.
    const auto nodes = std::exchange(disabledRootObjects_, None).unsafeGet();
    for (const auto& node : nodes) {
        if (node) node->setActive(true);
    }
    if (log.isDebug()) log.debug(format("Unhidden {0}", ToString()));
}

std::string ScreenAssociatedScene::ToString() const {
    const auto nodes = disabledRootObjects_.isSome()
                           ? format("Some({0})", exts::IEnumerableExts::mkStringEnum(disabledRootObjects_.unsafeGet()))
                           : std::string("None");
    return format("{0}[", "ScreenAssociatedScene") + format("{0}, ", sceneRef_) +
           format("{0}: {1}", "disabledRootObjects", nodes) + "]";
}

} // namespace vrk
