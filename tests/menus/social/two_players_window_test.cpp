// Two players of the local server: Bob works his social screen, invite popup and chat in a real window with real
// mouse clicks and keys (xdotool, under Xvfb), while Alice answers from her own friend-service connection. It runs
// only with a display and xdotool:
//     xvfb-run -s "-screen 0 1280x720x24" build/dev/bin/menus_tests --gtest_filter='TwoPlayersWindow*'

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/fields/assets_folder.h"
#include "game/data/assets/game_config_asset.h"
#include "game/start_up.h"
#include "menus/registration.h"
#include "menus/social/chat.h"
#include "menus/social/party_invitations.h"
#include "menus/social/sample_friends.h"
#include "menus/social/social_screen.h"
#include "online/api/connected_server_api.h"
#include "online/api/login.h"
#include "platform/engine/launch.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/layout/layout.h"
#include "platform/engine/window/screen.h"
#include "server/local_server.h"

namespace menus {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// Runs one xdotool command against the display.
void xdotool(const std::string& arguments) {
    if (std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) != 0)
        ADD_FAILURE() << "xdotool " << arguments;
}

/// Where a control lies on the screen, in X's pixels (y down).
std::pair<int, int> screenPoint(Handle<SceneNode> node) {
    // The frame lays out what changed before it draws; the rectangles are wanted now.
    Handle<SceneNode> root = node;
    while (root->parent()) root = root->parent();
    Layout::rebuildNow(*root->getComponent<RectTransform>());
    const auto corners = node->getComponent<RectTransform>()->worldCorners();
    const float x = (corners[0].x + corners[2].x) / 2, y = (corners[0].y + corners[2].y) / 2;
    return {static_cast<int>(x), Screen::height() - static_cast<int>(y)};
}

void clickAt(Handle<SceneNode> node) {
    const auto [x, y] = screenPoint(node);
    std::printf("click %s at %d,%d\n", node->name().c_str(), x, y);
    xdotool(format("mousemove {0} {1} click 1", x, y));
}

/// A player of the local server with a friend-service manager over a real client.
struct Player {
    std::shared_ptr<ServerAPI> api;
    Option<LoginResult> login;
    std::shared_ptr<ConnectedServerAPI> session;
    bool named = false;
    std::shared_ptr<FriendServiceManager> friends;

    FriendServiceManager::ConnectedPtr connection() const {
        return friends->connectedAndLoggedInRx.value().get().connected;
    }
};

/// The steps of the scenario, each run once its condition holds.
struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
};

class TwoPlayersWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs a display and xdotool";
        std::filesystem::remove_all(dataDir);
        server::LocalServerOptions options;
        options.dataDir = dataDir;
        options.logRequests = false;
        options.startRelay = false;
        local = std::make_unique<server::LocalServer>(options);
    }

    void TearDown() override {
        for (Player* player : {&alice, &bob})
            if (player->friends) player->friends->Dispose();
        local.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }

    void start(Player& player, const std::string& nickname) {
        ServerAPI::Options trusting;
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
                player.session->setNickname(nickname).onComplete([&player, this, login](const auto&) {
                    player.named = true;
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
    DisposableTracker tracker;
    ScreenEventGate gate(
        [&](const ScreenEventPtr& event) {
            pushed.push_back(screenEventText(*event));
            return true;
        },
        AtLeastOne(), RxVal<bool>::constant(false));
    const auto ranks = SampleFriends::rankTable();
    const GetIconForRank icons = [&ranks](MMR mmr) {
        return game::GameConfigAsset::instance()->getIconForRank(ranks.getIndex(mmr));
    };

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

    std::vector<Step> steps{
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
             xdotool("search --sync --name '^Stravelle$' windowfocus");
         }},
        {"bob's screen laid out",
         [&] { return screenPoint(Handle<SceneNode>(&socialBacking->tabAddFriends->node())).first > 0; },
         [&] { clickAt(Handle<SceneNode>(&socialBacking->tabAddFriends->node())); }},
        {"the add-friends view", [&] { return social->inAddFriendsRx.value(); },
         [&] {
             clickAt(Handle<SceneNode>(&socialBacking->search->node()));
             xdotool("type --delay 40 alic");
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
             for (const auto& node : inviteBacking->entryTemplate->node().parent()->children())
                 if (node->activeSelf()) clickAt(node->getComponent<InviteToPartyPopupEntry>()->inviteButton);
         }},
        {"alice is shown the invitation",
         [&] {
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
             alice.friends->onGlobalChatEvent.subscribe(
                 tracker, [&](const ChatEvent::UserMessage& message) { aliceHeard.push_back(message.text); });
             bob.friends->onGlobalChatEvent.subscribe(tracker, [&](const ChatEvent::UserMessage& message) {
                 chat->addChatMessage(IChatEvent(message), false);
             });
             chat->onInput().subscribe(
                 tracker, [&](const std::string& text) { bob.connection()->sendChatMsg(text, ChatType::Global); });
         }},
        {"the chat laid out",
         [&] { return screenPoint(Handle<SceneNode>(&panelBacking->globalChat->inputField->node())).first > 0; },
         [&] {
             clickAt(Handle<SceneNode>(&panelBacking->globalChat->inputField->node()));
             xdotool("type --delay 40 'hi <b>alice</b>'");
             xdotool("key Return");
         }},
        {"alice hears bob's line as typed", [&] { return !aliceHeard.empty(); },
         [&] {
             EXPECT_EQ(aliceHeard[0], "hi <b>alice</b>");
             EXPECT_EQ(panelBacking->globalChat->inputField->text(), "");
             alice.connection()->sendChatMsg("hello bob", ChatType::Global);
         }},
        {"bob's chat shows alice's answer",
         [&] {
             for (const auto& line : chat->messageInstances())
                 if (line->text->text() == "hello bob") return true;
             return false;
         },
         [] { Application::quit(); }},
    };

    std::size_t next = 0;
    int framesSinceStep = 0;
    std::string stuckAt;
    const auto began = Clock::now();
    kestrum::LaunchOptions options;
    options.flags.commandLine = {"stravelle"};
    options.dataFolder = (dataDir / "client").string();
    options.scene = "scenes/devtools/menus_preview";
    options.preferences = {{"MenusPreview:template", "templates/menus/shared/screen_backdrop"}};
    const auto hook = FrameLoop::hooks(Phase::Input).add([&] {
        for (Player* player : {&alice, &bob})
            if (player->friends) player->friends->update();
        // Each step waits a few frames after the one before, so that what it clicks has been laid out.
        if (++framesSinceStep > 15 && next < steps.size() && steps[next].ready()) {
            steps[next].act();
            if (const char* shots = std::getenv("WINDOW_TEST_SHOTS"))
                Graphics::captureScreenshot(format("{0}/step{1}.png", shots, next));
            ++next;
            framesSinceStep = 0;
        }
        if (Clock::now() - began > 60s) {
            stuckAt = next < steps.size() ? steps[next].what : "the end";
            Application::quit();
        }
    });
    const int status = kestrum::launch(options, [&] {
        game::startUp();
        registerMenuTypes();
        start(alice, "alice");
        start(bob, "bob");
    });
    FrameLoop::hooks(Phase::Input).remove(hook);
    tracker.Dispose();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(next, steps.size()) << "stuck waiting for " << stuckAt;
    EXPECT_TRUE(pushed.empty()) << pushed.front();
}

} // namespace
} // namespace menus
