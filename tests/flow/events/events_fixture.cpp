/*
 * Stands in for the menu around the event handling: real templates back screens that carry a name,
 * while requests made of the host are noted for tests to compare. An event goes from the test into
 * `EventStreamHandling`, which calls the host, and the host's own event stream leads back into the
 * same handling. That loop needs `handling` set on the host before an event is pushed, and the
 * handling gone before the host is. The friend service works apart from this, by swapping a shared
 * factory while it lives.
 */
#include "events_fixture.h"

#include <fstream>

#include "game/character/animations/skin_items.h"
#include "online/records/state/game_state.h"
#include "server/local_server.h"

namespace flow::testing {

namespace {
template <class Component>
Handle<Component> openTemplate(const std::string& path) {
    return instantiate(Resources::require<SceneNode>(path))->getComponent<Component>();
}
} // namespace

FakeHost::FakeHost(LoggedInSessionPtr session, ILog& log)
    : session_(std::move(session)),
      log_(log),
      messagePopup_(openTemplate<MessagePopup>("templates/menus/popups/message")) {
    for (const auto& character : session_->gameConfig()->charactersData.characters) {
        const auto* config = CharacterAnimationConfig::db().find(character);
        characters_.push_back({character, config});
    }
    // The controller starts on the Main screen cached in `screens_`, so later requests for Main
    // get the same object.
    sc = std::make_unique<GameScreenController>(screen(MenuScreen::Main), nullptr);
}

EventStream FakeHost::screenEvents() {
    return EventStream{
        .push =
            [this](const ScreenEventPtr& event) {
                // `handling` is read when an event arrives, so the stream can be made before the
                // pointer is set. An active blocker turns the event away with false and the
                // handling never sees it; `forcePush` skips that check.
                return !blocked.activated().value() && handling->handleEvent(event);
            },
        .forcePush = [this](const ScreenEventPtr& event) { handling->handleEventForced(event); },
        .blockEvents = blocked,
    };
}

CharacterDataAsset::Init FakeHost::selectedCharacter() {
    const UpgradableGuid selected = session_->gameState()->user()->characterGuid;
    for (const auto& character : characters_)
        if (character.asset->guid == selected) return character;
    // No character matches the user's guid, so the first configured one stands in; the list must
    // not be empty.
    return characters_.front();
}

MatchSettings::GameFinished FakeHost::gameFinished(RunServerMatchFinished report) {
    reporters.push_back(report);
    return MatchSettings::gameFinished([this, report](const MatchResults& results, const Future<Unit>& finishScreen) {
        const auto reported = report(results);
        // The note waits for both the report and the finish screen, while the caller gets the
        // report's future alone and is not held up by the screen.
        reported.zip(finishScreen).onComplete([this](const auto&) { calls.push_back("reload main scene"); });
        return reported;
    });
}

MenuScreenPtr FakeHost::makeScreen(GameScreenType type, std::string name) {
    return std::make_shared<NamedScreen>(openTemplate<LoadingScreen>("templates/menus/screens/loading"), type,
                                         std::move(name));
}

MenuScreenPtr FakeHost::named(std::pair<MenuScreenPtr, GameScreenType>& slot) {
    if (!slot.first) slot.first = makeScreen(slot.second, toText(slot.second));
    return slot.first;
}

MenuScreenPtr FakeHost::screen(MenuScreen which) {
    auto& slot = screens_[which];
    if (!slot) {
        const GameScreenType type = [which] {
            switch (which) {
                case MenuScreen::Main: return GameScreenType::Main;
                case MenuScreen::Armory: return GameScreenType::Armory;
                case MenuScreen::CharacterSelection: return GameScreenType::CharacterSelection;
                case MenuScreen::Shop: return GameScreenType::Shop;
                case MenuScreen::Settings: return GameScreenType::Settings;
                case MenuScreen::Social: return GameScreenType::Social;
                case MenuScreen::LevelRewards: return GameScreenType::LevelRewards;
                case MenuScreen::Leaderboards: return GameScreenType::Leaderboards;
                case MenuScreen::Loading: return GameScreenType::Loading;
            }
            return GameScreenType::Main;
        }();
        slot = makeScreen(type, toText(which));
    }
    return slot;
}

RewardScreenPtr FakeHost::chestRewards(std::vector<RewardsWithMaybeChest> rewards) {
    // Noted before the check below, so a test sees the request even when null is returned.
    // `matchRewards` keeps its arguments too but writes nothing to `calls`.
    calls.push_back(format("chestRewards {0}", rewards));
    chestRewardArgs.push_back(rewards);
    if (!rewardScreensOffered) return nullptr;
    auto screen = std::make_shared<FakeRewardScreen>(makeScreen(GameScreenType::Rewards, "Rewards"), rewardKeys);
    rewardScreens.push_back(screen);
    return screen;
}

RewardScreenPtr FakeHost::matchRewards(const MatchRewardScreenArgs& args) {
    matchRewardArgs.push_back(args);
    if (!rewardScreensOffered) return nullptr;
    auto screen =
        std::make_shared<FakeRewardScreen>(makeScreen(GameScreenType::MatchRewards, "MatchRewards"), rewardKeys);
    rewardScreens.push_back(screen);
    return screen;
}

ISpinWheelScreen* FakeHost::spinWheelScreen() {
    if (!wheel_) wheel_ = std::make_unique<FakeWheel>(makeScreen(GameScreenType::SpinWheel, "SpinWheel"));
    return wheel_.get();
}

PreparedPopup FakeHost::prepared(std::string name) {
    // The popup writes to the host's `calls` by reference and must not outlive the host. Building
    // it here notes nothing; "show" is noted when the returned function runs.
    auto popup = std::make_shared<NotedPopup>(name, calls);
    return {popup, [this, name] { calls.push_back("show " + name); }};
}

std::string FakeHost::current() const { return dynamic_cast<const NamedScreen&>(*sc->active().value()).name; }

std::vector<std::string> FakeHost::history() const {
    std::vector<std::string> names;
    for (const auto& screen : sc->history().screens()) names.push_back(dynamic_cast<const NamedScreen&>(*screen).name);
    std::reverse(names.begin(), names.end());
    return names;
}

std::string FakeHost::activePopupName() const {
    if (activePopup.isNone()) return "";
    if (const auto* noted = dynamic_cast<const NotedPopup*>(activePopup.get().get())) return noted->name;
    if (dynamic_cast<const MessagePopup::Init*>(activePopup.get().get())) return "message";
    return "other";
}

// `std::exchange` installs the new factory and keeps the old one for the destructor. Each manager
// made gets its own flag, shared by the copies of its callback: the first connection takes `link`,
// later ones a `SilentFriendLink`.
FakeFriendService::FakeFriendService()
    : opens_(std::exchange(FriendServiceManagers::factory(), [link = link](FriendServiceManager::Args args) {
          return FriendServiceManager::create(
              std::move(args), [link, first = std::make_shared<bool>(true)](const auto&, const auto&) {
                  return std::exchange(*first, false) ? std::shared_ptr<FriendServiceLink>(link)
                                                      : std::make_shared<SilentFriendLink>();
              });
      })) {}

FakeFriendService::~FakeFriendService() { FriendServiceManagers::factory() = std::move(opens_); }

std::string FakeFriendService::partyJson(const std::vector<UserId>& users, std::string_view modes) {
    std::string list;
    for (const UserId& user : users) {
        if (!list.empty()) list += ", ";
        list += format(R"({{"userId": "{0}", "name": "{1}", "level": 1, "lobbyState": "notReady", "character": "{2}",
                          "startingWeapon": "{2}", "skinParts": []}})",
                       user.asString(), user.asString().substr(0, 4), menus::testing::FakeFriends::character);
    }
    // `modes` goes in as raw JSON, so it must already be an array: `["harvest"]` yields `"modes":
    // ["harvest"]`.
    return format(R"({{"gameModes": {{"type": "team", "modes": {0}}}, "users": [{1}], "openParty": false,
                      "matchmakingSettings": {{"pvpMode": false}}}})",
                  modes, list);
}

// The comma expression runs the hook, if there is one, and then yields true, which ties the hook
// to the initialisation of the first member.
EventsTest::EventsTest(const std::function<void()>& beforeSession)
    : hookRan((beforeSession ? beforeSession() : void(), true)) {
    registerMenuTypes();
    host = std::make_unique<FakeHost>(s, logLines);
    handling = std::make_unique<EventStreamHandling>(*host, [this] { return frame; });
    host->handling = handling.get();
}

void EventsTest::TearDown() {
    // A popup may note its closing in the host's `calls`, so it is closed while the host lives.
    // The handling goes next because it refers to the host.
    host->closePopup();
    handling.reset();
    host.reset();
    s.reset();
    session.reset();
    // The server's threads log to `logLines` until they are joined, so they end before it does.
    stopServer();
    SessionFixture::TearDown();
}

void EventsTest::serveEditedContent(const std::string& file, const std::string& from, const std::string& to) {
    const std::filesystem::path folder = dataDir / "edited-content";
    // Works on a copy, so the shipped content stays as it is. Existing files are not overwritten,
    // so a second call on the same data folder throws.
    std::filesystem::copy(server::defaultContentDir(), folder, std::filesystem::copy_options::recursive);
    std::string text;
    {
        std::ifstream in(folder / file);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto at = text.find(from);
    // An edit that no longer matches the content fails here instead of serving it unchanged. Only
    // the first occurrence is replaced.
    if (at == std::string::npos) throw std::runtime_error(format("{0} has no {1}", file, from));
    text.replace(at, from.size(), to);
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the server starts again.
    std::ofstream(folder / file) << text;
    stopServer();
    contentDir = folder;
    startServer();
}

bool EventsTest::logged(const std::string& text) const {
    for (const auto& line : logLines.lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

} // namespace flow::testing
