#pragma once

#include <functional>
#include <memory>

#include "core/data/duration.h"
#include "menus/framework/event_stream.h"
#include "menus/framework/game_screen.h"
#include "menus/framework/message_popup.h"
#include "menus/social/social_screen_entry.h"
#include "menus/widgets/tabs.h"
#include "online/api/connected_server_api.h"
#include "online/friends/friend_service_manager.h"
#include "platform/engine/ui/controls/input_field.h"
#include "toolkit/references/scene_node_state.h"
#include "toolkit/references/tag_template.h"

namespace online {
class LoggedInSession;
}

namespace menus {

/// The player's friends, and a search of the friend service by name to add more.
class SocialScreen final : public SceneComponent {
public:
    class Init;

    /// Quiet time after the last change of the search text before the search goes out.
    qel::lib::Duration searchTypingTimeout{600};
    Handle<Text> nickname;
    Color hashTagColor{1, 0.82f, 0.25f};
    Handle<InputField> search;
    Handle<ScreenTab> tabMyFriends, tabAddFriends;
    Handle<SceneNode> searchPanel;
    /// Its upper right offset as laid out is used with the search panel; the friends list takes the room otherwise.
    Handle<RectTransform> mainPanel;
    std::vector<SceneNodeState> notConnected, noFriends, addFriendsSearchIsOngoing, addFriendsSearchIsEmptyNotification,
        addFriendsNoResultsNotification;
    Handle<SocialScreenEntry> entryTemplate;
    Handle<RedDotNotification> friendsNotification;
    QEL_FIELDS(searchTypingTimeout, nickname, hashTagColor, search, tabMyFriends, tabAddFriends, searchPanel, mainPanel,
               notConnected, noFriends, addFriendsSearchIsOngoing, addFriendsSearchIsEmptyNotification,
               addFriendsNoResultsNotification, entryTemplate, friendsNotification)
};

using SocialScreenTemplate = TagTemplate<SocialScreen>;

/// What the social screen reads of the logged-in session.
struct SocialSession {
    std::shared_ptr<FriendServiceManager> friendService;
    RxVal<std::string> playerNickname;
    UserId userId;

    static SocialSession of(const LoggedInSession& session);
};

class SocialScreen::Init final : public GameScreen<SocialScreen> {
public:
    using Row = SocialScreenEntry::Row;
    using ShowMessagePopup = std::function<void(const MessagePopup::Settings&)>;

    /// Everything it subscribes ends with `tracker`, the menu scene's.
    Init(Handle<SocialScreen> backing, IDisposableTracker& tracker, SocialSession session,
         ShowMessagePopup showMessagePopup, EventStream events, GetIconForRank getIconForRank);

    /// The add-friends view with `searchText` typed in.
    Init& openSearch(const std::string& searchText);
    /// Back to the main screen.
    bool handleBack() override;
    /// The next showing opens on the friends' list while a friend request waits in it.
    void onEnter() override;
    void onLeave() override;
    /// Its subscriptions end with the menu scene's tracker.
    void Dispose() override {}

    /// Pending requests, online friends, those in or around a match, offline friends, outgoing requests; by
    /// lower-case name within each. Stable.
    static bool friendListComparer(const FriendWithStatus& a, const FriendWithStatus& b);
    static int statusToInt(FriendStatus::Type t);
    /// The question before a friendship or request is ended; the name shows as it is.
    static MessagePopup::Settings unfriendQuestion(const std::string& name, SessionCallback confirm);

    const EventStream events;
    RxRef<bool> inAddFriendsRx{false};
    RxRef<std::string> addFriendFilterText{std::string()};
    RxRef<std::string> friendFilterText{std::string()};
    RxRef<bool> searchingRx{false};
    RxRef<ImmutableArray<FindFriendUser>> addFriendSearchResultsRx{ImmutableArray<FindFriendUser>()};
    RequestTracker requestTracker;
    /// The rows shown now.
    RxVal<std::vector<Row>> rows;

private:
    SocialSession session_;
    ShowMessagePopup showMessagePopup_;
    GetIconForRank getIconForRank_;
    Vector2 mainPanelInitialOffset_;
    std::string nickNameTemplate_;
    /// Shared with the handler of the service's requests, which may outlive this part.
    std::shared_ptr<bool> entered_ = std::make_shared<bool>(false);
};

} // namespace menus
