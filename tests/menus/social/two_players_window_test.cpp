// Two players of the local server: Bob works his social screen, invite popup and chat in a real window with real
// mouse clicks and keys (xdotool, under Xvfb), while Alice answers from her own friend-service connection. It runs
// only with a display and xdotool (menus/support/window_input.h).

#include <chrono>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/fields/assets_folder.h"
#include "game/start_up.h"
#include "menus/registration.h"
#include "menus/social/chat.h"
#include "menus/social/party_invitations.h"
#include "menus/social/sample_friends.h"
#include "menus/social/social_screen.h"
#include "menus/support/window_input.h"
#include "online/api/connected_server_api.h"
#include "online/api/login.h"
#include "platform/engine/launch.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/layout/layout.h"
#include "platform/engine/window/screen.h"
#include "progression/data/assets/game_config_asset.h"
#include "server/local_server.h"

namespace menus {
namespace {

using testing::clickAt;
using testing::focusGameWindow;
using testing::pressKey;
using testing::screenPoint;
using testing::typeText;

/// A player of the local server with a friend-service manager over a real client.
struct Player {
    // Callbacks in start() fill these members in order, so a null or empty one means that login
    // stage has not completed yet.
    std::shared_ptr<ServerAPI> api;
    Option<LoginResult> login;
    std::shared_ptr<ConnectedServerAPI> session;
    bool named = false;
    // Null until both the login and the nickname request have completed. Code that may run earlier
    // has to check it first, as the frame hook, loggedIn() and TearDown() do.
    std::shared_ptr<FriendServiceManager> friends;

    // Reads the manager's current connection value and unwraps it with get(), so call it only once
    // loggedIn() has been true. The steps below meet this because the first one waits for both
    // players.
    FriendServiceManager::ConnectedPtr connection() const {
        return friends->connectedAndLoggedInRx.value().get().connected;
    }
};

class TwoPlayersWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stays ahead of everything else so that no directory is touched and no server starts when
        // the test cannot run.
        STRAVELLE_NEED_WINDOW_INPUT();
        // Clears what a killed run with the same process id may have left, so the server starts
        // from an empty directory.
        std::filesystem::remove_all(dataDir);
        server::LocalServerOptions options;
        options.dataDir = dataDir;
        options.logRequests = false;
        options.startRelay = false;
        local = std::make_unique<server::LocalServer>(options);
    }

    // GoogleTest calls this even when SetUp() skipped the test, so friends and local may both be
    // null here. The clients are disposed before the server they talk to, and the directory goes
    // last, once the server no longer uses it.
    void TearDown() override {
        for (Player* player : {&alice, &bob})
            if (player->friends) player->friends->Dispose();
        local.reset();
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
        testing::stopVirtualDisplay();
    }

    // Starts a chain of requests: log in, open a session, set the nickname, then create the
    // friend-service manager. The callbacks hold the player by reference, so it must outlive them,
    // which is why both players are fixture members. If the login fails the chain stops, friends
    // stays null and the first step of the test never passes.
    void start(Player& player, const std::string& nickname) {
        ServerAPI::Options trusting;
        // The client gets the local server's own CA file; the friend-service connection below is
        // given the same one.
        trusting.caFile = local->caFile().string();
        player.api = std::make_shared<ServerAPI>(
            ServerUrl{{{"localhost"}, {static_cast<std::uint16_t>(local->gamePort())}}, false}, trusting);
        online::login(*player.api, LoginRequest{{"1.0"}, ClientPlatform::devel, None, None, None})
            .onComplete([&player, nickname, this](const LoginResponse& response) {
                player.login = response.cValue();
                if (player.login.isNone()) return;
                const LoginResult& login = player.login.get();
                player.session = std::make_shared<ConnectedServerAPI>(
                    player.api, ConnectedServerAPI::SessionToken{login.sessionToken}, ClientVersion{"1.0"});
                // The manager is created in this callback so that the nickname request has
                // completed before the player appears as logged in; bob later searches for alice
                // by that name. The capture copies the login result, although the outer variable
                // is a reference.
                player.session->setNickname(nickname).onComplete([&player, this, login](const auto&) {
                    player.named = true;
                    // The friend-service port and ping period come from the login response, as
                    // they would for a real client, not from the LocalServer object.
                    const auto& config = login.serverGameConfig.friendServiceConfig;
                    FriendServiceManager::Args args;
                    args.client = {
                        {"localhost", config.port.port,
                         some(net::NetTcpClient::PingSettings{FriendServiceClient::pingByte,
                                                              std::chrono::milliseconds(config.pingPeriod.millis())}),
                         local->caFile().string()},
                        {login.sessionToken},
                        ClientVersion{"1.0"},
                        ClientPlatform::devel};
                    args.yourId = login.userId;
                    player.friends = FriendServiceManager::create(std::move(args));
                });
            });
    }

    bool loggedIn(const Player& player) const {
        return player.friends && player.friends->connectedAndLoggedInBoolRx.value();
    }

    // The process id keeps test processes running at once apart: process 4242 uses
    // stravelle-menus-window-4242.
    const std::filesystem::path dataDir =
        std::filesystem::path(::testing::TempDir()) / format("stravelle-menus-window-{0}", ::getpid());
    std::unique_ptr<server::LocalServer> local;
    Player alice, bob;
};

TEST_F(TwoPlayersWindowTest, FriendsPartyInvitationAndChatFollowRealClicksAndKeys) {
    // Bob's screens, built once the window shows the preview's scene.
    Handle<SocialScreen> socialBacking;
    std::shared_ptr<SocialScreen::Init> social;
    Handle<InviteToPartyPopup> inviteBacking;
    std::shared_ptr<InviteToPartyPopup::Init> invite;
    Handle<ChatPanel> panelBacking;
    std::shared_ptr<Chat::Init> chat;
    std::vector<std::string> aliceHeard, pushed;
    // Owns the subscriptions made by the steps, whose callbacks refer to locals of this test.
    DisposableTracker tracker;
    // Records the text of each event that reaches it; the test ends by expecting none.
    ScreenEventGate gate(
        [&](const ScreenEventPtr& event) {
            pushed.push_back(screenEventText(*event));
            return true;
        },
        AtLeastOne(), RxVal<bool>::constant(false));
    // The icon lookup below captures this table by reference, so it has to live as long as the
    // screens do.
    const auto ranks = SampleFriends::rankTable();
    const GetIconForRank icons = [&ranks](MMR mmr) {
        return game::GameConfigAsset::instance()->getIconForRank(ranks.getIndex(mmr));
    };

    // Looks through the siblings of the entry template for an active row whose nickname starts
    // with the given name, and returns null if there is none. It searches afresh on each call, so
    // callers never keep a row that the screen may since have replaced.
    const auto rowOf = [&](std::string_view name) -> Handle<SocialScreenEntry> {
        for (const auto& node : socialBacking->entryTemplate->node().parent()->children()) {
            const auto entry = node->getComponent<SocialScreenEntry>();
            if (node->activeSelf() && entry && entry->friendStatusEntry->userData->nickname->text().starts_with(name))
                return entry;
        }
        return nullptr;
    };
    const auto friendStatus = [&](const Player& of, const Player& who) {
        return of.friends->friendStatusFor(who.login.get().userId).value().type();
    };

    // Each step is a name, a condition to wait for and an action. Order matters: conditions
    // dereference objects that earlier actions created, such as socialBacking from the first step
    // and panelBacking from the chat step.
    testing::WindowSteps steps({
        {"both players logged in to the friend service",
         [&] { return loggedIn(alice) && loggedIn(bob) && findObjectOfType<Canvas>(); },
         [&] {
             socialBacking = instantiate(Resources::require<SceneNode>("templates/menus/social/social_screen"))
                                 ->getComponent<SocialScreen>();
             social = std::make_shared<SocialScreen::Init>(
                 socialBacking, tracker,
                 SocialSession{bob.friends, RxVal<std::string>::constant("bob"), bob.login.get().userId},
                 [](const MessagePopup::Settings&) {}, gate.stream(), icons);
             social->onEnter();
             focusGameWindow();
         }},
        {"bob's screen laid out",
         [&] { return screenPoint(Handle<SceneNode>(&socialBacking->tabAddFriends->node())).first > 0; },
         [&] { clickAt(Handle<SceneNode>(&socialBacking->tabAddFriends->node())); }},
        {"the add-friends view", [&] { return social->inAddFriendsRx.value(); },
         [&] {
             // The click puts the keyboard focus in the search field, without which the typed keys
             // would not land there. Four letters of "alice" suffice to show that a partial name
             // finds her.
             clickAt(Handle<SceneNode>(&socialBacking->search->node()));
             typeText("alic");
         }},
        {"alice found by what bob typed",
         [&] { return static_cast<bool>(rowOf("alice")) && !social->searchingRx.value(); },
         [&] { clickAt(rowOf("alice")->requestFriendship); }},
        {"alice asked", [&] { return alice.friends->hasIncomingFriendRequests.value(); },
         [&] { alice.connection()->acceptFriendRequest(bob.login.get().userId); }},
        {"bob sees alice as a friend in his search",
         [&] { return friendStatus(bob, alice) == FriendStatus::Type::OnlineNotInMatch; },
         [&] { clickAt(Handle<SceneNode>(&socialBacking->tabMyFriends->node())); }},
        {"alice in bob's friends list, online",
         [&] {
             // The row may be missing for some frames after the tab changes, so it is tested for
             // null before its status text is read.
             const auto row = rowOf("alice");
             return !social->inAddFriendsRx.value() && row && row->friendStatusEntry->statusText->text() == "Online";
         },
         [&] {
             socialBacking->node().setActive(false);
             inviteBacking = instantiate(Resources::require<SceneNode>("templates/menus/social/invite_popup"))
                                 ->getComponent<InviteToPartyPopup>();
             invite = std::make_shared<InviteToPartyPopup::Init>(
                 tracker, inviteBacking, bob.friends, gate.stream(), [] {}, icons);
             invite->show();
         }},
        {"the invite popup lists alice", [&] { return invite->rows.value().size() == 1; },
         [&] {
             // The condition saw exactly one row, so the active entry clicked here is alice's.
             for (const auto& node : inviteBacking->entryTemplate->node().parent()->children())
                 if (node->activeSelf()) clickAt(node->getComponent<InviteToPartyPopupEntry>()->inviteButton);
         }},
        {"alice is shown the invitation",
         [&] {
             // This condition has side effects: dequeuing takes the invitation off the queue, so
             // it is accepted and marked as processed right here, and the step's own action is
             // empty.
             FriendServiceManager::PendingPartyInvitation shown;
             if (!alice.connection()->tryDequeuePendingInvitation(shown)) return false;
             alice.connection()->acceptPartyInvitation(bob.login.get().userId, None);
             shown.processed();
             return true;
         },
         [] {}},
        {"both in one party, and alice left bob's invite list",
         [&] {
             return bob.friends->inPartyRx.value() && alice.friends->inPartyRx.value() &&
                    invite->rows.value().empty() && inviteBacking->noFriendsPanel->activeSelf();
         },
         [&] {
             invite->close();
             const auto root = SceneNode::create("Chat");
             root->addComponent<Canvas>();
             const auto panel = instantiate(Resources::require<SceneNode>("templates/menus/social/chat_panel"), root);
             panelBacking = panel->getComponent<ChatPanel>();
             chat = std::make_shared<Chat::Init>(panelBacking->globalChat);
             // Both players subscribe before anything is typed, so no message can arrive unheard.
             alice.friends->onGlobalChatEvent.subscribe(
                 tracker, [&](const ChatEvent::UserMessage& message) { aliceHeard.push_back(message.text); });
             bob.friends->onGlobalChatEvent.subscribe(tracker, [&](const ChatEvent::UserMessage& message) {
                 chat->addChatMessage(IChatEvent(message), false);
             });
             // Sending does not add the line to bob's chat here; lines reach it only through the
             // subscription above.
             chat->onInput().subscribe(
                 tracker, [&](const std::string& text) { bob.connection()->sendChatMsg(text, ChatType::Global); });
         }},
        {"the chat laid out",
         [&] { return screenPoint(Handle<SceneNode>(&panelBacking->globalChat->inputField->node())).first > 0; },
         [&] {
             clickAt(Handle<SceneNode>(&panelBacking->globalChat->inputField->node()));
             // The tags are typed on purpose, to check that markup reaches alice unchanged.
             typeText("hi <b>alice</b>");
             pressKey("Return");
         }},
        {"alice hears bob's line as typed", [&] { return !aliceHeard.empty(); },
         [&] {
             EXPECT_EQ(aliceHeard[0], "hi <b>alice</b>");
             EXPECT_EQ(panelBacking->globalChat->inputField->text(), "");
             alice.connection()->sendChatMsg("hello bob", ChatType::Global);
         }},
        {"bob's chat shows alice's answer",
         [&] {
             // Compares whole lines but accepts any position, since the chat may hold other
             // messages too.
             for (const auto& line : chat->messageInstances())
                 if (line->text->text() == "hello bob") return true;
             return false;
         },
         [] {}},
    });

    kestrum::LaunchOptions options;
    options.flags.commandLine = {"stravelle"};
    // Lies inside dataDir, so TearDown() deletes the client's files as well.
    options.dataFolder = (dataDir / "client").string();
    options.scene = "scenes/devtools/menus_preview";
    options.preferences = {{"MenusPreview:template", "templates/menus/shared/screen_backdrop"}};
    // Updates both managers before the steps run, so that conditions see the newest state in the
    // same frame. Alice has no window of her own, and this hook is what drives her side.
    const auto hook = FrameLoop::hooks(Phase::Input).add([&] {
        for (Player* player : {&alice, &bob})
            if (player->friends) player->friends->update();
        steps.frame();
    });
    const int status = kestrum::launch(options, [&] {
        game::startUp();
        registerMenuTypes();
        start(alice, "alice");
        start(bob, "bob");
    });
    // The hook captures locals by reference, so it must be gone before they are destroyed.
    FrameLoop::hooks(Phase::Input).remove(hook);
    // Ends the subscriptions while the managers and the captured locals still exist.
    tracker.Dispose();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(steps.finished()) << "stuck waiting for " << steps.stuckAt();
    // The message after the check is evaluated only on failure, when the vector has an element, so
    // front() is valid there.
    EXPECT_TRUE(pushed.empty()) << pushed.front();
}

} // namespace
} // namespace menus
