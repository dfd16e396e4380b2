/*
 * Registers the component types of the social menus with the engine and adds four preview samples
 * that fill them with made-up data. A sample's function gets the root node, a variant name and the
 * preview, and a variant it does not test for gives the default look. The samples that need
 * friends take them from `sampleService`, which logs in before the menu is built on it. Objects
 * that must outlive the function go into `preview.keep`, while subscriptions are tied to
 * `preview.tracker`.
 */
#include "menus/social/registration.h"

#include "menus/framework/menus_preview.h"
#include "menus/social/chat.h"
#include "menus/social/party_invitations.h"
#include "menus/social/sample_friends.h"
#include "menus/social/scroll_list_culler.h"
#include "menus/social/social_screen.h"
#include "platform/engine/content/registration.h"
#include "progression/data/assets/game_config_asset.h"
#include "toolkit/async/async.h"

namespace menus {

namespace {

// The returned function holds the config and the rank table itself, so it can be used after this
// call ends. A rating is turned into a rank index and that into an icon: 1350 falls in the second
// range, 1300 to 1799.
GetIconForRank sampleRankIcons() {
    const auto config = game::GameConfigAsset::instance();
    return
        [config, ranks = SampleFriends::rankTable()](MMR mmr) { return config->getIconForRank(ranks.getIndex(mmr)); };
}

/// The sample's friend service, kept and updated for as long as the preview lives.
std::shared_ptr<FriendServiceManager> sampleService(MenusPreview& preview, int friends) {
    const auto service = SampleFriends::service(SampleFriends::friends(friends), UserId{QGuid(0x5a17, 1)});
    preview.keep.push_back(service);
    // The first update takes in the queued login, so a menu built right after this call finds its
    // friends already there.
    service->update();
    // The routine holds the service weakly, so it does not lengthen the service's life, and a
    // frame that comes after its end does nothing.
    preview.tracker.track(ASync::EveryFrame([weak = std::weak_ptr(service)] {
        if (const auto s = weak.lock()) s->update();
        return true;
    }));
    return service;
}

} // namespace

void registerSocialTypes() {
    kestrum::registerObjectTypes<FriendStatusEntry, SocialScreenEntry, SocialScreen, InviteToPartyPopupEntry,
                                 InviteToPartyPopup, PartyNotification, ChatMessage, Chat, ChatPanel,
                                 ScrollListCuller>();

    MenusPreview::addSample(
        "templates/menus/social/social_screen",
        [](Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
            const int count = variant == "empty" ? 0 : variant == "few" ? 5 : 200;
            const auto service = sampleService(preview, count);
            const auto screen = std::make_shared<SocialScreen::Init>(
                root->getComponent<SocialScreen>(), preview.tracker,
                SocialSession{service, RxVal<std::string>::constant("Kestrel"), UserId{QGuid(0x5a17, 1)}},
                [](const MessagePopup::Settings&) {}, preview.events, sampleRankIcons());
            // Must follow the constructor, whose handler for incoming requests can switch back to
            // the friends list while the screen is not entered. Of the 200 friends, 13 have names
            // that start with "bo", and the sample service adds a stranger to each, which makes 26
            // results.
            if (variant == "add") screen->openSearch("bo");
            screen->onEnter();
            preview.keep.push_back(screen);
        });
    MenusPreview::addSample(
        "templates/menus/social/invite_popup",
        [](Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
            // Of the 12 friends, numbers 0, 6 and 8 are only pending invitations, so nine are
            // confirmed and can be invited.
            const auto service = sampleService(preview, variant == "empty" ? 0 : variant == "few" ? 3 : 12);
            const auto popup = std::make_shared<InviteToPartyPopup::Init>(
                preview.tracker, root->getComponent<InviteToPartyPopup>(), service, preview.events, [] {},
                sampleRankIcons());
            popup->show();
            preview.keep.push_back(popup);
        });
    MenusPreview::addSample("templates/menus/social/party_banner",
                            [](Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
                                const auto banner = root->getComponent<PartyNotification>();
                                // Comes before `show`, since the animations play only on changes
                                // of `shown` made after `init`.
                                banner->init(preview.tracker);
                                const auto& characters = game::GameConfigAsset::instance()->charactersData.characters;
                                banner->show(variant == "long" ? "Wwwwwwwwwwwwwwww" : "Borealis", Level(41),
                                             characters.front());
                                if (variant == "joining") banner->setRequestPending();
                            });
    MenusPreview::addSample("templates/menus/social/chat_panel", [](Handle<SceneNode> root, const std::string& variant,
                                                                    MenusPreview& preview) {
        const auto panel = root->getComponent<ChatPanel>();
        const bool party = variant == "party";
        const auto init = std::make_shared<ChatPanel::Init>(
            panel, preview.tracker, RxVal<bool>::constant(party), RxVal<bool>::constant(false),
            RxVal<bool>::constant(false), RxVal<bool>::constant(false), RxVal<bool>::constant(variant == "settings"),
            RxVal<bool>::constant(true));
        if (variant == "settings") init->setActiveTab(ChatPanel::Init::Tab::PartySettings);
        const auto chat = std::make_shared<Chat::Init>(party ? panel->partyChat : panel->globalChat);
        chat->addChatMessage("Borealis", "anyone up for payload?", false, true);
        chat->addChatMessage("alice", "sure, give me a minute to finish this one and I will join you", false, true);
        chat->addChatMessage("", "<b>Party joined</b>", true, true);
        chat->addChatMessage("Zed", "gg everyone", false, false);
        // The local pointers end with this function, so the preview holds both objects from here
        // on.
        preview.keep.push_back(init);
        preview.keep.push_back(chat);
    });
}

} // namespace menus
