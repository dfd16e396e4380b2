/*
 * Opens the victory screen from its template with made-up match results and checks rows, titles,
 * icons, sounds and the way out. A test builds its players with row(), passes them to open(),
 * which creates the screen's Init and counts exit events, and then reads the widgets. What Init
 * fills in can be read at once; the exit button appears only at the end of the opening sequence,
 * so tests that need it call playThrough() first. The last group checks sorting, text form and
 * hashing of the player rows without a screen.
 */
#include "game/screens/victory/victory_screen.h"

#include "game/support/game_test.h"
#include "platform/engine/audio/audio_device.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/text/rich_text.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/state/frame_exts.h"
#include "toolkit/components/pointer_forwarders.h"

namespace game {
namespace {

using MatchPlayerData = VictoryScreen::MatchPlayerData;
using MatchFinished::WinStatus;
using testing::ElementsAre;
using testing::HasSubstr;

class VictoryScreenTest : public DatabaseTest {
protected:
    static Handle<CharacterDataAsset> character(std::string name) {
        return KestrumDB::findByPath("db/characters/" + name).as<CharacterDataAsset>();
    }

    // All players get the same character, and fields not set here keep their defaults. Tests that
    // need a bot flag, level or rating set it on the returned row.
    static MatchPlayerData row(std::string name, NullableTeam team, std::uint32_t points, std::int16_t kills = 0) {
        MatchPlayerData data;
        data.name = std::move(name);
        data.team = team;
        data.teamPoints = points;
        data.kills = kills;
        data.characterData = character("marlo");
        return data;
    }

    std::unique_ptr<VictoryScreen::Init> open(bool hasTeams, std::vector<MatchPlayerData> rows, NullableTeam local,
                                              WinStatus result, std::int32_t a, std::int32_t b,
                                              GameMode mode = GameMode::TeamDeathmatch, bool testMode = false,
                                              bool showBotIcons = true) {
        // The rank callback copies rankPicture at this point, so a test that wants another answer
        // must change the member before it calls open().
        auto init = std::make_unique<VictoryScreen::Init>(
            screen, hasTeams, std::move(rows), local, testMode, result, a, b, mode,
            [picture = rankPicture](MMR) { return picture; }, true, GameConfigAsset::instance(), showBotIcons);
        init->exitGame().subscribe(tracker, [this](Unit) { ++exits; });
        return init;
    }

    /// The names shown in a row, in order.
    static std::vector<std::string> shown(const std::vector<Handle<VictoryCharacterPanel>>& panels) {
        std::vector<std::string> names;
        for (const auto& panel : panels) {
            // Panels without a player stay in the list as inactive nodes, so only active ones
            // count as shown.
            if (panel->node().activeSelf()) names.push_back(panel->nicknameText->text());
        }
        return names;
    }

    void playThrough() {
        // The limit of 600 frames keeps a sequence that never shows the button from looping
        // forever; the caller's check on the button then fails.
        for (int i = 0; i < 600 && !screen->exitGame->activeSelf(); ++i) step();
    }

    Handle<VictoryScreen> screen =
        instantiate(Resources::require<SceneNode>("templates/victory/victory_screen"))->getComponent<VictoryScreen>();
    int exits = 0;
    /// What the rank icon function answers for every rating.
    Handle<Sprite> rankPicture = Resources::require<Sprite>("art/icons/ranks/gold");
};

TEST_F(VictoryScreenTest, TheWinnersFillTheMainRowAndTheExitButtonComesAtTheEnd) {
    const auto init =
        open(true,
             {row("ann", Team::A, 30), row("bob", Team::B, 20), row("<b>cid</b>", Team::A, 10), row("dee", Team::B, 5)},
             Team::A, WinStatus::Won, 40, 25);
    EXPECT_FALSE(screen->exitGame->activeSelf());
    playThrough();
    EXPECT_TRUE(screen->exitGame->activeSelf());
    EXPECT_THAT(shown(screen->mainPanelCharacters), ElementsAre("ann", RichText::literal("<b>cid</b>")))
        << "a name is shown as typed";
    EXPECT_THAT(shown(screen->bottomPanelCharacters), ElementsAre("bob", "dee"));
    EXPECT_EQ(screen->teamNameText->text(), "Enemy team");
    EXPECT_EQ(screen->teamNameText->color(), screen->titleEnemyTeam);
    // Each text matched is the tail of a colour tag together with the number behind it, so a score
    // in the other team's colour fails as well.
    EXPECT_THAT(screen->scoreText->text(), HasSubstr("4FA3FF>40"));
    EXPECT_THAT(screen->scoreText->text(), HasSubstr("FF5A4F>25"));
    EXPECT_TRUE(screen->node().find("Title/Victory")->activeSelf());
    EXPECT_FALSE(screen->node().find("Title/Defeat")->activeSelf());

    PointerEventData click;
    // The click goes through the button's forwarder, as a pointer event would, and must reach the
    // exitGame() subscription made in open().
    screen->exitGame->getComponent<UIClickForwarder>()->handlePointerClick(click);
    EXPECT_EQ(exits, 1);
    init->hideExitGameAndShowLoading();
    EXPECT_FALSE(screen->exitGame->activeSelf());
    EXPECT_TRUE(screen->loadingDisplay->activeSelf());
}

TEST_F(VictoryScreenTest, ALossPutsTheEnemyOnTopAndTitlesYourTeamBelow) {
    // The local team is B and has lost, so the winner A takes the main row and the title below
    // speaks of the player's own team.
    const auto init = open(true, {row("ann", Team::A, 30), row("bob", Team::B, 20)}, Team::B, WinStatus::Lost, 40, 25);
    playThrough();
    EXPECT_THAT(shown(screen->mainPanelCharacters), ElementsAre("ann"));
    EXPECT_THAT(shown(screen->bottomPanelCharacters), ElementsAre("bob"));
    EXPECT_EQ(screen->teamNameText->text(), "Your team");
    EXPECT_EQ(screen->teamNameText->color(), screen->titleMyTeam);
}

TEST_F(VictoryScreenTest, TheMainTeamIsYoursOnADrawElseTheWinnerAndTeamBOnEqualScores) {
    struct Case {
        WinStatus result;
        std::int32_t a, b;
        Team yours, main;
    };
    // A draw ignores the scores: at 9 to 5 a player of B still gets B. Otherwise the scores decide
    // and not the player's team, so 9 to 5 gives A even to a player of B. Equal scores without a
    // draw give B whichever team is yours.
    for (const auto& [result, a, b, yours, main] :
         {Case{WinStatus::Draw, 5, 5, Team::A, Team::A}, Case{WinStatus::Draw, 9, 5, Team::B, Team::B},
          Case{WinStatus::Won, 5, 5, Team::A, Team::B}, Case{WinStatus::Lost, 5, 5, Team::B, Team::B},
          Case{WinStatus::Won, 9, 5, Team::B, Team::A}}) {
        EXPECT_EQ(VictoryScreen::Init::mainTeam(result, a, b, yours), main) << toText(result) << a << b;
    }
}

TEST_F(VictoryScreenTest, AnEmptyMainRowStillShowsTheExitButton) {
    // A team mode whose local team is unknown fills the main row with team-less rows: here none.
    const auto init = open(true, {row("ann", Team::A, 30), row("bob", Team::B, 20)}, None, WinStatus::Won, 1, 0);
    playThrough();
    EXPECT_TRUE(screen->exitGame->activeSelf());
    EXPECT_THAT(shown(screen->mainPanelCharacters), ElementsAre());
}

TEST_F(VictoryScreenTest, DeathmatchHidesTeamPointsAndBotsShowTheirDifficulty) {
    // The bot leads with 7 kills to 3, so it must be in the first panel. It has a rating and a
    // picture is available, yet its rank icon has to stay hidden while bot icons are on.
    auto bot = row("bot", None, 0, 7);
    bot.isBot = true;
    bot.level = Level(2);
    bot.mmrOpt = some(MMR{1500});
    auto human = row("hum", None, 0, 3);
    human.level = Level(4);
    const auto init = open(false, {bot, human}, None, WinStatus::Lost, 0, 0, GameMode::Deathmatch);
    playThrough();
    const auto& first = *screen->mainPanelCharacters[0];
    const auto& second = *screen->mainPanelCharacters[1];
    EXPECT_FALSE(first.teamScore[0]->activeSelf());
    // Difficulty and level are both stored from zero: 2 reads as 3 for the bot, and 4 reads as 5
    // for the human.
    EXPECT_EQ(first.levelText->text(), "DIF 3");
    EXPECT_TRUE(first.botIcon->activeSelf());
    EXPECT_FALSE(first.rankIcon->node().activeSelf());
    EXPECT_EQ(first.killsText->text(), "7");
    EXPECT_EQ(second.levelText->text(), "LVL 5");
    EXPECT_FALSE(screen->bottomPanel->activeSelf());
    EXPECT_FALSE(screen->teamScore->activeSelf());
    // Without teams there is no second row, and the main row has to sit at this height instead of
    // its place in the team layout.
    EXPECT_EQ(screen->mainPanelTr->anchoredPosition().y, -50);
}

TEST_F(VictoryScreenTest, WithoutBotIconsABotReadsAsAPlayer) {
    auto bot = row("bot", None, 0);
    bot.isBot = true;
    bot.level = Level(2);
    bot.mmrOpt = some(MMR{1500});
    // The last two arguments turn test mode off and bot icons off. The same kind of bot as above
    // now shows the player's level label, 2 + 1 = 3, and its rank picture. Nothing is stepped, so
    // the panels must be filled during construction.
    const auto init =
        open(false, {bot, row("hum", None, 0)}, None, WinStatus::Won, 0, 0, GameMode::Deathmatch, false, false);
    const auto& first = *screen->mainPanelCharacters[0];
    EXPECT_EQ(first.levelText->text(), "LVL 3");
    EXPECT_TRUE(first.rankIcon->node().activeSelf());
    EXPECT_EQ(first.rankIcon->sprite(), rankPicture);
}

TEST_F(VictoryScreenTest, ABotWithoutADifficultyShowsNoLevel) {
    auto bot = row("bot", None, 0);
    bot.isBot = true;
    // This value marks a bot that has no difficulty, and the whole level box is hidden for it, not
    // only the text. The human beside it sets no level at all and still shows the box.
    bot.level = Level(noBotDifficulty);
    auto human = row("hum", None, 0);
    const auto init = open(false, {bot, human}, None, WinStatus::Won, 0, 0, GameMode::Deathmatch);
    EXPECT_FALSE(screen->mainPanelCharacters[0]->levelTextPanel->activeSelf());
    EXPECT_TRUE(screen->mainPanelCharacters[1]->levelTextPanel->activeSelf());
}

TEST_F(VictoryScreenTest, ARatingWithoutAPictureShowsNoRankBox) {
    // This must come before open(), which copies the handle. The player has a rating, so it is the
    // missing picture alone that hides the icon and its outline.
    rankPicture = nullptr;
    auto rated = row("hum", None, 0);
    rated.mmrOpt = some(MMR{1500});
    const auto init = open(false, {rated, row("other", None, 0)}, None, WinStatus::Won, 0, 0, GameMode::Deathmatch);
    const auto& first = *screen->mainPanelCharacters[0];
    EXPECT_FALSE(first.rankIcon->node().activeSelf());
    EXPECT_FALSE(first.rankIconOutline->node().activeSelf());
}

TEST_F(VictoryScreenTest, OneRowLogsAndStillEnds) {
    // A single row is reported as an error and leaves the main row empty, but the sequence must
    // still run to its end, or the player would have no exit button.
    const auto init = open(false, {row("solo", None, 0)}, None, WinStatus::Won, 0, 0, GameMode::Deathmatch);
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("For one player, Use OldFinishedGameWindow instead.")));
    playThrough();
    EXPECT_TRUE(screen->exitGame->activeSelf());
    EXPECT_THAT(shown(screen->mainPanelCharacters), ElementsAre());
}

TEST_F(VictoryScreenTest, TestModeLeavesAfterEightUnscaledSeconds) {
    // With a time scale of 0 the game clock stands still, so only an unscaled timer can fire. The
    // checks fall after 7.0 s and, 12 frames later, after 8.2 s.
    Time::setTimeScale(0);
    const auto init =
        open(false, {row("a", None, 0), row("b", None, 0)}, None, WinStatus::Draw, 0, 0, GameMode::Deathmatch, true);
    step(7 * 10, 0.1f);
    EXPECT_EQ(exits, 0);
    step(12, 0.1f);
    EXPECT_EQ(exits, 1);
    Time::setTimeScale(1);
}

TEST(VictoryRowsTest, SortByPointsInTeamsElseKillsThenDeathsThenNameOrdinally) {
    const auto make = [](std::string name, std::uint32_t points, std::int16_t kills, std::uint16_t deaths) {
        MatchPlayerData data;
        data.name = std::move(name);
        data.teamPoints = points;
        data.kills = kills;
        data.deaths = deaths;
        return data;
    };
    // The rows are made to meet each rule in turn. With teams, "a" leads by 9 points. The others
    // tie on points and kills; "c" falls behind with 2 deaths, and "Z" precedes "b" because
    // capitals have lower character codes. Without teams points are ignored, and "a" drops to the
    // end with its single kill.
    const std::vector<MatchPlayerData> rows{make("b", 1, 5, 0), make("a", 9, 1, 0), make("Z", 1, 5, 0),
                                            make("c", 1, 5, 2)};
    const auto names = [](std::vector<MatchPlayerData> sorted) {
        std::vector<std::string> out;
        for (const auto& each : sorted) out.push_back(each.name);
        return out;
    };
    auto teams = rows;
    sortVictoryRows(teams, true);
    EXPECT_THAT(names(teams), ElementsAre("a", "Z", "b", "c"));
    auto free = rows;
    sortVictoryRows(free, false);
    EXPECT_THAT(names(free), ElementsAre("Z", "b", "c", "a"));
}

TEST(VictoryRowsTest, TextFormListsTheSkinItemsInBrackets) {
    MatchPlayerData data;
    data.name = "ann";
    // Two items make the list non-empty. The checks match only the text around the brackets, so
    // they do not depend on how a guid is written.
    data.skinItems = {QGuid(), QGuid()};
    const auto text = toText(data);
    EXPECT_THAT(text, HasSubstr("MatchPlayerData(teamPoints: 0, kills: 0, deaths: 0, isLocal: False"));
    EXPECT_THAT(text, HasSubstr(", skinItems: ["));
    EXPECT_THAT(text, HasSubstr("], weapon: None, frameIndex: None)"));
    EXPECT_EQ(data, data);
    // Equal rows must hash equally, so the hash of a copy is compared with that of the original.
    EXPECT_EQ(hashOf(data), hashOf(MatchPlayerData(data)));
}

TEST_F(VictoryScreenTest, TheResultIsHeardAfterItsDelay) {
    // The loopback device lets the test read the mixed output through render(). It stays open for
    // all three results and is closed after the loop.
    AudioDevice::openLoopback(2);
    for (const auto& [result, sound] : {std::pair{WinStatus::Won, screen->soundVictory},
                                        {WinStatus::Lost, screen->soundDefeat},
                                        {WinStatus::Draw, screen->soundDraw}}) {
        ASSERT_TRUE(sound);
        // The name from the loop is a structured binding, so the capture makes an ordinary copy of
        // it for the lambda. A sound holds several clips, and a playing source counts if its clip
        // is any of them.
        const auto playing = [&, sound = sound] {
            return std::ranges::count_if(findObjectsOfType<AudioSource>(), [&](const auto& source) {
                return source->isPlaying() && std::ranges::find(sound->clips, source->clip) != sound->clips.end();
            });
        };
        const auto init = open(true, {row("ann", Team::A, 30), row("bob", Team::B, 20)}, Team::A, result, 30, 20);
        // The delay is turned into frames at 60 per second. For a delay of 1 s this steps 58
        // frames, when nothing may play yet, and the next 4 go to 62, when exactly one source
        // must.
        step(static_cast<int>(screen->delayFinishSound.seconds() * 60) - 2);
        EXPECT_EQ(playing(), 0) << toText(result);
        step(4);
        EXPECT_EQ(playing(), 1) << toText(result);
        // A playing source could still be silent, so a tenth of a second of output is rendered and
        // its peak has to pass a threshold.
        const Samples heard = AudioDevice::render(kestrum::audioSampleRate / 10);
        EXPECT_GT(std::ranges::max(heard), 1000) << toText(result) << " is not heard";
        // Two more seconds run before the next result is opened on the same screen object, as the
        // next round starts by expecting none of its sound's clips to be playing.
        step(120);
    }
    AudioDevice::close();
}

} // namespace
} // namespace game
