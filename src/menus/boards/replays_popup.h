#pragma once

#include <functional>
#include <memory>

#include "menus/framework/event_stream.h"
#include "menus/framework/popup.h"
#include "menus/widgets/small_widgets.h"
#include "online/api/connected_server_api.h"
#include "online/records/featured_replays.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/references/scene_node_state.h"
#include "toolkit/references/tag_template.h"

namespace game {
class MapAsset;
class MapExtraDataAsset;
} // namespace game
namespace online {
class LoggedInSession;
}

namespace menus {

/// One featured replay: mode, age, mini-map and who recorded it.
class ReplaysPopupButton final : public SceneComponent {
public:
    Handle<Image> miniMapIcon;
    Handle<Text> timeAgo, gameModeName;
    Handle<UserNameLevelAndIcon> userData;
    Color colorNotMe{1, 0.95f, 0.85f}, colorMe{1, 0.82f, 0.25f};
    Handle<UIClickForwarder> click;
    SceneNodeStates loading;
    QEL_FIELDS(storedAs(miniMapIcon, "_miniMapIcon"), storedAs(timeAgo, "_timeAgo"),
               storedAs(gameModeName, "_gameModeName"), storedAs(userData, "_userData"),
               storedAs(colorNotMe, "_colorNotMe"), storedAs(colorMe, "_colorMe"), storedAs(click, "_click"),
               storedAs(loading, "_loading"))

    /// Without a mini-map picture of the mode, one is drawn from the map: the result, which the caller destroys.
    Handle<Sprite> setup(const ListFeaturedReplays::Replay& replay, const game::MapAsset& map,
                         const game::MapExtraDataAsset& mapExtras, bool isMe);
};

/// The replays that the game server features, one button each.
class ReplaysPopup final : public SceneComponent {
public:
    class Init;

    Handle<ReplaysPopupButton> buttonTemplate;
    Handle<SceneNode> closeButton, overlay;
    SceneNodeStates loadingStates;
    /// The scrolling list and the column of plates in it; the list's height in the template is the most it takes.
    Handle<RectTransform> list, listContent;
    /// The line shown when the server features none.
    Handle<SceneNode> empty;
    QEL_FIELDS(storedAs(buttonTemplate, "_buttonTemplate"), storedAs(closeButton, "_closeButton"),
               storedAs(overlay, "_overlay"), storedAs(loadingStates, "_loadingStates"), storedAs(list, "_list"),
               storedAs(listContent, "_listContent"), storedAs(empty, "_empty"))

    /// Makes the list as tall as its plates, up to its height in the template, past which it scrolls; the panel
    /// around it follows. Does nothing while the popup is hidden, whose plates measure as nothing.
    void fitList();

protected:
    void awake() override;

private:
    float tallestList_ = 0;
};

using ReplaysPopupTemplate = TagTemplate<ReplaysPopup>;

class ReplaysPopup::Init final : public IPopup {
public:
    using Reply = Either<ServerAPI::RequestError, ListFeaturedReplays::Response>;
    using ListReplays = std::function<Future<Reply>()>;

    /// Shows the popup and asks for the list at once.
    Init(Handle<ReplaysPopup> backing, EventStream events, ListReplays listReplays, UserId userId);
    Init(Handle<ReplaysPopup> backing, EventStream events, const LoggedInSession& session);

    void close() override;

    const Handle<ReplaysPopup> backing;

private:
    void build(const ListFeaturedReplays::Response& response, const UserId& userId);

    EventStream events_;
    DisposableTracker tracker_;
};

} // namespace menus
