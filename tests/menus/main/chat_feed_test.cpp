/*
 * Drives the main screen's global and party chats over a fake friend connection and records what
 * their two views show. A test logs in through FakeFriends, builds the chats with make, then
 * either delivers service messages with frame or pushes typed text into a view's input, and
 * compares the recorded lines and the messages sent. The kept global messages are static and
 * outlive a screen, so the fixture empties them before and after each test.
 */
#include "menus/main/chat_feed.h"

#include "friends_fixture.h"
#include "game/support/game_test.h"
#include "online/friends/out_msg.h"
#include "reactive/streams/subject.h"

namespace menus {
namespace {

using testing::FakeFriends;

/// A chat view that writes down what it shows.
struct RecordingView {
    // The callbacks hold this object's address, so it must stay in place and outlive the chats
    // built on it.
    ChatView view() {
        return {[this] { lines.clear(); },
                [this](const IChatEvent& event, bool history) {
                    // History lines carry an "h " mark, and an event with an empty name gives ":
                    // text", the form that notices take in the expectations below.
                    lines.push_back((history ? "h " : "") + event.name() + ": " + event.text());
                },
                input, [] {}};
    }
    std::vector<std::string> lines;
    Subject<std::string> input;
};

std::string chatMsg(int n, int chat = 0) {
    return format(R"({{"on": 1700000000, "name": "p{0}", "text": "line {0}", "chat": {1}}})", n, chat);
}

class ChatFeedTest : public game::GameTest {
protected:
    ChatFeedTest() { MainScreenChats::globalChatMessages().clear(); }
    ~ChatFeedTest() override { MainScreenChats::globalChatMessages().clear(); }

    // The tracker comes from the test, not the fixture, so one test can end a screen's chats and
    // build new ones over the same views and connection.
    std::unique_ptr<MainScreenChats> make(IDisposableTracker& own) {
        return std::make_unique<MainScreenChats>(own, friends.manager, global.view(), party.view());
    }
    void history(int from, int count) {
        std::string msgs = "[";
        for (int i = from; i < from + count; ++i) msgs += (i > from ? "," : "") + chatMsg(i);
        friends.frame(some(FakeFriends::message("global-chat-history", format(R"({{"msgs": {0}]}})", msgs))));
    }

    FakeFriends friends;
    RecordingView global, party;
};

TEST_F(ChatFeedTest, TheLastTwentyGlobalLinesOutliveTheScreenAndAReconnectNeverDoublesThem) {
    friends.login();
    {
        DisposableTracker own;
        const auto chats = make(own);
        history(1, 25);
        EXPECT_EQ(global.lines.size(), 25u);
        EXPECT_EQ(MainScreenChats::globalChatMessages().size(), 20u);
        EXPECT_EQ(MainScreenChats::globalChatMessages().front().text, "line 6");
        own.Dispose();
    }
    // A rebuilt screen shows the kept lines as history; a reconnect then sends its history again.
    global.lines.clear();
    DisposableTracker own;
    const auto chats = make(own);
    ASSERT_EQ(global.lines.size(), 20u);
    EXPECT_EQ(global.lines.front(), "h p6: line 6");
    history(20, 6);
    EXPECT_EQ(global.lines.size(), 6u);
    ASSERT_EQ(MainScreenChats::globalChatMessages().size(), 6u);
    EXPECT_EQ(MainScreenChats::globalChatMessages().front().text, "line 20");
    friends.frame(some(FakeFriends::message("chat-msg", chatMsg(40))));
    // A live line has no history mark, and it joins the six kept ones as the seventh.
    EXPECT_EQ(global.lines.back(), "p40: line 40");
    EXPECT_EQ(MainScreenChats::globalChatMessages().size(), 7u);
}

TEST_F(ChatFeedTest, APartyThatStartsClearsThePartyChatAndOtherLinesAreAdded) {
    friends.login(FakeFriends::partyJson({2, 1}));
    DisposableTracker own;
    const auto chats = make(own);
    friends.frame(some(FakeFriends::message("chat-msg", chatMsg(2, 1))));
    EXPECT_EQ(party.lines, std::vector<std::string>{"p2: line 2"});
    friends.frame(some(FakeFriends::message("party-dismantled", "{}")));
    friends.frame(some(FakeFriends::message(
        "you-joined-party", format(R"({{"invitationFrom": null, "partyId": "AAAAAAAAAAAAAAAAAAAAAQ", "state": {0}}})",
                                   FakeFriends::partyJson({3, 1})))));
    ASSERT_EQ(party.lines.size(), 1u);
    EXPECT_EQ(party.lines[0], ": <b>Party joined</b>");
    own.Dispose();
}

TEST_F(ChatFeedTest, TypedLinesAreSentOnlyWhenThereIsTextAndAConnection) {
    DisposableTracker own;
    const auto chats = make(own);
    global.input.push("hello");
    EXPECT_EQ(global.lines,
              std::vector<std::string>{std::string(": ") + std::string(MainScreenChats::disconnectedText)});
    friends.login();
    // Removes the notice from before the login, so that the empty checks below see only what the
    // blank inputs cause.
    global.lines.clear();
    global.input.push("   ");
    // Wide and no-break spaces are blanks too.
    global.input.push("\u3000\u00A0\t");
    party.input.push("");
    EXPECT_TRUE(global.lines.empty());
    EXPECT_TRUE(party.lines.empty());
    party.input.push("go");
    const auto sent = friends.link().sentOf<online::OutMsg::ChatMsg>();
    // One message in all: the blanks were dropped, and the "hello" typed before the login was not
    // held back and sent later.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].chat, ChatType::Party);
    EXPECT_EQ(sent[0].text, "go");
    own.Dispose();
}

TEST_F(ChatFeedTest, ASentLineShowsOnceWhenTheServiceSendsItBackToItsSender) {
    friends.login(FakeFriends::partyJson({1, 2}));
    DisposableTracker own;
    const auto chats = make(own);
    // Pointers to the fixture's own views, since a copy would not receive the lines that the chats
    // write.
    for (RecordingView* view : {&global, &party}) {
        const int chat = view == &party ? 1 : 0;
        view->input.push(format("line {0}", 1));
        EXPECT_TRUE(view->lines.empty()) << "chat " << chat << ": nothing shows before the service has the line";
        // The service sends the line to every reader, its sender included.
        friends.frame(some(FakeFriends::message("chat-msg", chatMsg(1, chat))));
        EXPECT_EQ(view->lines, std::vector<std::string>{"p1: line 1"}) << "chat " << chat;
    }
    EXPECT_EQ(friends.link().sentOf<online::OutMsg::ChatMsg>().size(), 2u);
    own.Dispose();
}

TEST_F(ChatFeedTest, ALineThatTheServiceNeverSentBackSaysItWasNotSentWhenTheConnectionIsLost) {
    friends.login(FakeFriends::partyJson({1, 2}));
    DisposableTracker own;
    const auto chats = make(own);
    // The same text goes to both chats, so an answer in one must not settle the line still waiting
    // in the other.
    global.input.push("line 1");
    global.input.push("lost");
    party.input.push("line 1");
    friends.frame(some(FakeFriends::message("chat-msg", chatMsg(1, 0))));
    friends.frame(some(FakeFriends::message("chat-msg", chatMsg(1, 1))));
    ASSERT_EQ(friends.link().sentOf<online::OutMsg::ChatMsg>().size(), 3u);
    friends.link().isClosed = true;
    // A frame without a message is still needed: the manager gets to see the closed link only when
    // it updates.
    friends.frame();
    const std::string notSent = std::string(": ") + std::string(MainScreenChats::disconnectedText);
    EXPECT_EQ(global.lines, (std::vector<std::string>{"p1: line 1", notSent}));
    // The party's line came back: nothing of it is said.
    EXPECT_EQ(party.lines, std::vector<std::string>{"p1: line 1"});
    own.Dispose();
}

} // namespace
} // namespace menus
