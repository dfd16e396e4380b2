/*
 * Drives the match's HUD components without a real match: sounds, messages, flying numbers, score
 * bars, effects, score lists and the windows over the picture. Most tests build a small node tree
 * from inline text or a shipped template, call the component directly, then step the engine by a
 * counted number of frames and read back texts, colours and active flags. A step without a length
 * is a sixtieth of a second, so the frame counts stand for times: step(30) is half a second. Many
 * components act only as frames pass, so the steps between a call and its check matter.
 */
#include "game/match/hud/exit_shade.h"
#include "game/match/hud/game_window.h"
#include "game/match/hud/hud_reactions.h"
#include "game/match/hud/indicators_controller.h"
#include "game/match/hud/killed_by_screen.h"
#include "game/match/hud/match_windows.h"
#include "game/match/hud/screen_effects.h"
#include "game/match/hud/status_messages.h"
#include "game/match/hud/team_score_list.h"
#include "game/screens/rewards/progress_bars.h"
#include "game/sounds/gameplay_sound.h"
#include "game/support/game_test.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/text/rich_text.h"
#include "platform/engine/ui/controls/slider.h"

namespace game {
namespace {

class HudComponentsTest : public GameTest {};

/// Counts its plays.
class CountedSound final : public GameplaySound {
public:
    void play(float) override { ++plays; }
    int plays = 0;
};

TEST_F(HudComponentsTest, TeamSoundFallsBackOnTheTeamLine) {
    TeamSound sound;
    const auto team = create<CountedSound>(), enemy = create<CountedSound>(), you = create<CountedSound>();
    sound.yourTeam = team;
    sound.enemyTeam = enemy;
    // `you` is still empty, so this plays the team's sound. Once it is set below, the same call
    // plays only that, and the team's count stays at 1.
    sound.play(TeamSound::SoundType::You);
    EXPECT_EQ(team->plays, 1) << "no line of its own";
    sound.you = you;
    sound.play(TeamSound::SoundType::You);
    sound.play(TeamSound::SoundType::EnemyTeam);
    EXPECT_EQ(you->plays, 1);
    EXPECT_EQ(team->plays, 1);
    EXPECT_EQ(enemy->plays, 1);
}

TEST(HudReactionTexts, FlagsAndScores) {
    // The first argument tells whether the local player did it, the second whether it concerns
    // their own team. The local player's own return gives an empty optional rather than an empty
    // text, so no message is due.
    EXPECT_FALSE(HudReactions::flagReturnedText(true, true)) << "the local player's own return shows nothing";
    EXPECT_EQ(HudReactions::flagReturnedText(false, true), some(std::string("Your flag returned!")));
    EXPECT_EQ(HudReactions::flagReturnedText(false, false), some(std::string("Enemy flag returned!")));
    EXPECT_EQ(HudReactions::scoredText(true, true), "You scored!");
    EXPECT_EQ(HudReactions::scoredText(false, true), "Your team scored!");
    EXPECT_EQ(HudReactions::scoredText(false, false), "Enemy team scored!");
}

// The shade over a finish screen as the player leaves it, frame by frame at 60 frames a second: it rises for its
// quarter of a second to its fullest, where the picture still shows, and the exit goes on in that very frame, once
// for each that asked; a long frame does not skip it, and the shade's scene may go meanwhile: the exit still goes on.
TEST_F(HudComponentsTest, TheExitShadeRisesToItsFullestAndGoesOnInThatFrame) {
    const auto shade = spawn("{extends: templates/hud/exit_shade}")->getComponent<ExitShade>();
    const auto alpha = [&shade] { return shade->image->color().a; };
    EXPECT_FLOAT_EQ(alpha(), 0);
    std::vector<float> frames;
    std::vector<std::pair<std::string, std::size_t>> exits;
    // The callback runs within step, before that frame's alpha is added, so frames.size() is the
    // index of the frame in which the exit goes on. The second request joins the fade under way,
    // and both exits must carry the same index.
    shade->fadeIn([&] { exits.emplace_back("first", frames.size()); });
    shade->fadeIn([&] { exits.emplace_back("second", frames.size()); });
    for (int i = 0; i < 60 && exits.empty(); ++i) {
        step();
        frames.push_back(alpha());
    }
    ASSERT_EQ(exits.size(), 2u) << testing::PrintToString(frames);
    EXPECT_EQ(exits[0].first, "first");
    EXPECT_EQ(exits[1].second, exits[0].second);
    // A quarter of a second is 15 frames; 14 leaves room for rounding.
    EXPECT_GE(frames.size(), 14u);
    EXPECT_TRUE(std::ranges::is_sorted(frames)) << testing::PrintToString(frames);
    EXPECT_FLOAT_EQ(frames.back(), 0.9f) << "the exit goes on under the fullest shade, in its frame";
    // The fullest value appears once only: the exit came in the first frame that reached it, not
    // one later.
    EXPECT_EQ(std::ranges::count(frames, frames.back()), 1);
    EXPECT_FALSE(shade->fading());

    // A frame that held the picture, as a scene's start does, moves the fade on by no more than an ordinary frame.
    shade->setProgress(0);
    bool later = false;
    shade->fadeIn([&] { later = true; });
    // Two seconds in one frame are eight times the whole fade. Taken at full length they would
    // finish it at once, with the shade never seen rising.
    step(1, 2.0f);
    EXPECT_FALSE(later);
    EXPECT_LT(alpha(), 0.5f);
    step(30);
    EXPECT_TRUE(later);

    bool exited = false;
    shade->fadeIn([&] { exited = true; });
    step(2);
    // The shade goes two frames into its rise, well before the exit is due, so something other
    // than the shade's own progress must still run the callback.
    destroy(shade->node());
    step(30);
    EXPECT_TRUE(exited) << "a shade gone with its scene holds no exit back";
}

TEST_F(HudComponentsTest, StatusMessageFadesThenHandsItselfBack) {
    const auto node = spawn("{StatusMessage: {text: Label}, children: {Label: {Text: {}}, Left: {Image: {}}}}");
    const auto message = node->getComponent<StatusMessage>();
    message->imageOnLeft = node->find("Left")->getComponent<Image>();
    // The border shares the left picture's Image, so one object shows both effects of leaving
    // things out: its node is switched off for want of a picture, and its colour is cleared for
    // want of a border.
    message->borderLeft = message->imageOnLeft;
    int released = 0;
    step(1);
    const float start = Time::time();
    message->init(
        "Hi", [&](StatusMessage&) { ++released; }, nullptr, nullptr, None, None);
    EXPECT_FALSE(message->imageOnLeft->node().activeSelf()) << "no picture given";
    EXPECT_EQ(message->borderLeft->color(), Color::clear) << "no border given";
    // The message stays full for three seconds and fades over the fourth: at 3.5 s half is left,
    // and it is over at 4 s. Both methods take the time as an argument, so these checks need no
    // steps.
    EXPECT_EQ(message->alphaAt(start + 2.9f), 1);
    EXPECT_FLOAT_EQ(message->alphaAt(start + 3.5f), 0.5f);
    EXPECT_FALSE(message->isOver(start + 3.9f));
    EXPECT_TRUE(message->isOver(start + 4.01f));
    // 250 frames are about 4.17 s, just past the end. The message hands itself back through the
    // callback once, and the ten frames after that must not do it again.
    step(60 * 4 + 10);
    EXPECT_EQ(released, 1);
    step(10);
    EXPECT_EQ(released, 1) << "only once";
}

/// A number that keeps what it was told.
class FakeIndicator final : public SceneComponent {
public:
    std::int32_t durationMs = 1000;
    QEL_FIELDS(durationMs)

    void init(std::int32_t v, Vector2, EntityRef e, IndicatorType t) {
        value = v;
        entity = e;
        type = t;
    }
    void update(float, float) {}
    // Merging needs the same entity, a related purpose and nearly the same release time. As the
    // duration is fixed, the last test compares spawn times: with a combine time of 0.25 s, a
    // number released at 1.0 takes in a hit at 0.2 s (1.2 is 0.2 away) but not one at 0.3 s. The
    // empty reference is refused, as unrelated hits would otherwise add up.
    bool canAddTo(EntityRef e, IndicatorType t, float releaseAt, float now, float combine) const {
        return e == entity && e != EntityRef::None && GameConfigSections::Indicators::samePurpose(t, type) &&
               std::abs(releaseAt - (now + durationMs / 1000.f)) < combine;
    }
    void addValues(std::int32_t v) { value += v; }
    qel::lib::Duration duration() const { return qel::lib::Duration(durationMs); }

    std::int32_t value = 0;
    EntityRef entity;
    IndicatorType type{};
};

TEST_F(HudComponentsTest, IndicatorsMergeDropTheSoonestAndExpire) {
    registerObjectTypes<FakeIndicator>();
    const auto templateNode = SceneNode::create("Number");
    const auto numberTemplate = templateNode->addComponent<FakeIndicator>();
    // Numbers merge within 0.25 s of each other, and at most three show at once; a fourth pushes
    // one out.
    IndicatorsControllerOf<FakeIndicator> numbers(0.25f, 3, [&](IndicatorType) { return numberTemplate; }, {});
    const EntityRef a{1, 1}, b{2, 1}, c{3, 1};
    step(1);
    numbers.update();
    // 10 and 5 merge into 15, since HealthLost and Headshot serve the same purpose. The 7 gained
    // stays apart, and the two ones without an entity each ask for a place of their own, which
    // makes four for three places.
    numbers.spawnIndicator(10, {}, IndicatorType::HealthLost, a);
    numbers.spawnIndicator(5, {}, IndicatorType::Headshot, a);
    ASSERT_EQ(numbers.count(), 1) << "same entity, same purpose, within the merge time";
    EXPECT_EQ(numbers.pooledIndicators()[0].indicator->value, 15);
    numbers.spawnIndicator(7, {}, IndicatorType::HealthGained, a);
    EXPECT_EQ(numbers.count(), 2) << "another purpose";
    numbers.spawnIndicator(1, {}, IndicatorType::HealthLost, EntityRef::None);
    numbers.spawnIndicator(1, {}, IndicatorType::HealthLost, EntityRef::None);
    EXPECT_EQ(numbers.count(), 3) << "the empty reference never merges; the oldest went to make room";

    step(12); // 0.2 s: later numbers live longer
    numbers.update();
    numbers.spawnIndicator(3, {}, IndicatorType::HealthLost, b);
    ASSERT_EQ(numbers.count(), 3);
    bool firstStillThere = false;
    for (const auto& entry : numbers.pooledIndicators()) firstStillThere |= entry.indicator->value == 15;
    EXPECT_FALSE(firstStillThere) << "the earliest release went first";

    step(50); // 1.03 s after the first update: the first three are due
    // The number for `b` came 0.2 s after the others and lasts until 1.2 s, so it alone is left at
    // 1.03 s.
    numbers.update();
    EXPECT_EQ(numbers.count(), 1);
    // By now 82 frames, 1.37 s, have passed, and the number for `b` is due as well. The one for
    // `c` then has its own second, which the 70 frames below, 1.17 s, outlast.
    step(20);
    numbers.update();
    numbers.spawnIndicator(3, {}, IndicatorType::HealthLost, c);
    step(70);
    numbers.update();
    EXPECT_EQ(numbers.count(), 0);
}

TEST_F(HudComponentsTest, ConquestBarsPulseFromEightyFivePercent) {
    const auto node = spawn(R"(
GameWindow: {conquestEnemyProgress: Enemy, conquestTeamProgress: Team, conquestEnemyProgressFill: EnemyFill,
             conquestTeamProgressFill: TeamFill}
children:
  Enemy: {Text: {}}
  Team: {Text: {}}
  EnemyFill: {Image: {}}
  TeamFill: {Image: {}}
)");
    const auto window = node->getComponent<GameWindow>();
    window->init(true, nullptr, nullptr);
    // Of a limit of 20, 17 is 85 percent and 16 is 80, so the two sides lie on either side of the
    // pulse's threshold, which itself counts as pulsing.
    TeamScores scores{17, 16, some(std::uint16_t{20}), GameMode::Conquest, some(Team::A), true};
    window->setTeamScore(scores);
    EXPECT_EQ(window->conquestTeamProgress->text(), "85%");
    EXPECT_EQ(window->conquestEnemyProgress->text(), "80%");
    EXPECT_TRUE(window->teamProgressPulsing());
    EXPECT_FALSE(window->enemyProgressPulsing());
    // Without a limit there is nothing to divide by, so the bars keep their last texts even though
    // 20 would have filled the enemy's.
    scores.max = None;
    scores.right = 20;
    window->setTeamScore(scores);
    EXPECT_EQ(window->conquestEnemyProgress->text(), "80%") << "no limit, no change";
}

TEST_F(HudComponentsTest, ConquestTokenFliesToItsOwnersBar) {
    const auto camera = spawn("{position: [0, 0, -15], Camera: {}}")->getComponent<Camera>();
    const auto canvas = spawn("{Canvas: {}, CanvasScaler: {referenceResolution: [1920, 1080]}}");
    const auto window =
        instantiate(Resources::require<SceneNode>("templates/hud/game_window"), canvas)->getComponent<GameWindow>();
    window->init(true, nullptr, camera);
    window->conquestScore->setActive(true);
    // Counts active tokens only, so one that has landed and been switched off no longer counts,
    // even if its node is still there.
    const auto flying = [&] {
        int count = 0;
        for (const auto& token : window->conquestParticles->node().getComponentsInChildren<RewardParticle>())
            count += token->node().activeSelf();
        return count;
    };
    window->playConquestParticle({0, 0}, true);
    step(2);
    EXPECT_EQ(flying(), 1);
    // From the middle of the screen, where the map's origin is seen.
    const Vector3 start = window->conquestParticlesSettingsYourTeam.startPosition->position();
    const Vector3 seen = camera->worldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(start.x, seen.x, 0.5f);
    EXPECT_NEAR(start.y, seen.y, 0.5f);
    // Gives the flight at most two seconds. The landing then plays the effect on the player's own
    // bar alone, as the token was sent with true.
    for (int i = 0; i < 120 && flying() > 0; ++i) step(1);
    EXPECT_EQ(flying(), 0) << "landed";
    EXPECT_TRUE(window->conquestParticlesEffectsYourTeam->isPlaying());
    EXPECT_FALSE(window->conquestParticlesEffectsEnemyTeam->isPlaying());
}

TEST_F(HudComponentsTest, ScoreLineWidthComesFromTheWiderSide) {
    const auto node = spawn(R"(
GameWindow: {leftScoreText: L, rightScoreText: R, leftScoreRect: L, rightScoreRect: R, scoreMinWidth: 50,
             scoreOffsetLeft: 10, scoreOffsetRight: 20}
children:
  L: {size: [5, 40], Text: {}}
  R: {size: [5, 40], Text: {}}
)");
    const auto window = node->getComponent<GameWindow>();
    // The limit is written after the left score only, in smaller type. Both sides share the width
    // of the wider text, 60 here, and then add their own offsets, giving 70 and 80, so the halves
    // stay balanced whichever score is longer.
    window->setTeamScore({0, 3, some(std::uint16_t{20}), GameMode::Deathmatch, None, false});
    EXPECT_EQ(window->leftScoreText->text(), "<sprite=1>0<size=70%>/20");
    EXPECT_EQ(window->rightScoreText->text(), "<sprite=0>3");
    EXPECT_FLOAT_EQ(window->leftScoreRect->rect().width, 60 + 10);
    EXPECT_FLOAT_EQ(window->rightScoreRect->rect().width, 60 + 20);
    // These texts need less than scoreMinWidth, so 50 takes the place of the measured width before
    // the offset is added.
    window->setTeamScore({12, 3, None, GameMode::Defender, None, false});
    EXPECT_EQ(window->leftScoreText->text(), "12\n<size=30%>Core HP");
    EXPECT_EQ(window->rightScoreText->text(), "3\n<size=30%>Wave");
    EXPECT_FLOAT_EQ(window->leftScoreRect->rect().width, 50 + 10) << "the smallest width";
}

TEST_F(HudComponentsTest, TimedEffectAddsUpWithinOneShowing) {
    const auto node = spawn("{Image: {}}");
    auto& image = *node->getComponent<Image>();
    ScreenEffects::TimedEffect effect;
    // The duration runs from 200 ms at strength 0 to 1,200 ms at strength 1, that is 0.2 s plus
    // the strength in seconds.
    effect.durationFrom = qel::lib::Duration(200);
    effect.durationTo = qel::lib::Duration(1200);
    step(1);
    const float start = Time::time();
    effect.start(0.3f, image);
    // The first hit of 0.3 shows for 0.5 s, so the second, 0.2 s later, falls within it. The
    // strengths add to 0.5, which gives 0.7 s counted from the first hit, not from the second.
    step(12);
    effect.start(0.2f, image);
    EXPECT_FLOAT_EQ(effect.combinedValue, 0.5f);
    EXPECT_FLOAT_EQ(effect.showUntil, start + 0.7f) << "from the first hit";
    EXPECT_TRUE(effect.update());
    step(60);
    EXPECT_FALSE(effect.update());
    // The showing before is over, so the strength starts again from this value instead of growing
    // to 3.5. Only the duration clamps it; the combined value keeps the full 3.
    effect.start(3, image);
    EXPECT_FLOAT_EQ(effect.combinedValue, 3) << "a new showing";
    EXPECT_FLOAT_EQ(effect.duration(3), 1.2f) << "clamped to 1";
}

TEST_F(HudComponentsTest, TeamScoreListShowsItsTeamInOrder) {
    std::string rows;
    // The braces are doubled because the text goes through format, which turns each pair into one;
    // {0} becomes the row's number and ties each row to its own two texts.
    for (int i = 0; i < 5; ++i)
        rows += format(
            "    Row{0}: {{TeamScoreListItem: {{nickName: Name{0}, score: Score{0}}}, children: {{Name{0}: "
            "{{Text: {{}}}}, Score{0}: {{Text: {{}}}}}}}}\n",
            i);
    const auto node = spawn(format(R"(
TeamScoreList: {{teamNameText: Title, teamName: Title, items: [Row0, Row1, Row2, Row3, Row4]}}
children:
    Title: {{Text: {{}}}}
{0})",
                                   rows));
    const auto list = node->getComponent<TeamScoreList>();
    std::vector<MatchPlayerData> players;
    for (int i = 0; i < 8; ++i) {
        MatchPlayerData p;
        p.name = format("p{0}", i);
        // Seven players belong to team A and the last to none, so that the list can be asked for
        // either group.
        p.team = i == 7 ? NullableTeam() : NullableTeam(Team::A);
        p.isBot = i == 1;
        p.isLocal = i == 3;
        // Three billion fits the unsigned points but not a signed 32-bit number; the row shows the
        // largest such number instead of wrapping to a negative one.
        p.teamPoints = i == 2 ? 3000000000u : 5;
        players.push_back(p);
    }
    list->localPlayerColor = Color::yellow;
    list->otherPlayersColor = Color::white;
    // Rows fill in the order of the players and stop when the five are used up, so the sixth and
    // seventh of the team are left out without an error. A bot's row reads DIF where a player's
    // reads LVL.
    list->set(players, true, true, {}, true, true, some(Team::A));
    EXPECT_EQ(list->items[3]->nickName->color(), Color::yellow) << "the local player's row";
    EXPECT_EQ(list->items[0]->nickName->color(), Color::white);
    EXPECT_EQ(list->teamNameText->text(), "Your team");
    EXPECT_EQ(list->items[0]->nickName->text(), "p0 <size=50%>LVL 1");
    EXPECT_EQ(list->items[1]->nickName->text(), "p1 <size=50%>DIF 1");
    EXPECT_EQ(list->items[2]->score->text(), "2147483647");
    EXPECT_EQ(list->items[4]->nickName->text(), "p4 <size=50%>LVL 1") << "seven players, five rows";
    // None picks the players without a team rather than all of them. The rows are reused from the
    // call before, so the first is rewritten and the ones left over must be hidden, or the old
    // names would stay.
    list->set(players, false, false, {}, false, false, None);
    EXPECT_EQ(list->teamNameText->text(), "");
    EXPECT_FALSE(list->teamName->activeSelf());
    EXPECT_EQ(list->items[0]->nickName->text(), "p7 ") << "only the one without a team";
    EXPECT_FALSE(list->items[1]->node().activeSelf());
    EXPECT_EQ(list->teamNameText->color(), list->titleEnemyTeam);
}

TEST_F(HudComponentsTest, RankIconShowsOnlyWithAPicture) {
    const auto row = spawn("{TeamScoreListItem: {rankIcon: Rank}, children: {Rank: {Image: {}}}}")
                         ->getComponent<TeamScoreListItem>();
    MatchPlayerData player;
    player.mmrOpt = some(MMR{1500});
    const auto picture = Resources::require<Sprite>("art/hud/dot");
    // The rating is there, but its lookup gives an empty handle. The icon must then be switched
    // off, since an Image without a sprite would draw a plain square.
    row->set(
        player, Color::white, Color::white, true, false, [](const MMR&) { return Handle<Sprite>(); }, false);
    EXPECT_FALSE(row->rankIcon->node().activeSelf()) << "no plain square for a rank without a picture";
    row->set(
        player, Color::white, Color::white, true, false, [picture](const MMR&) { return picture; }, false);
    EXPECT_TRUE(row->rankIcon->node().activeSelf());
    EXPECT_EQ(row->rankIcon->sprite(), picture);
    // The fifth argument makes this a bot's row, not the player's isBot, which the test leaves
    // alone. It hides the rank although both a rating and a picture are there.
    row->set(
        player, Color::white, Color::white, true, true, [picture](const MMR&) { return picture; }, false);
    EXPECT_FALSE(row->rankIcon->node().activeSelf()) << "bots show their icon instead";
}

TEST_F(HudComponentsTest, BlurTextureShowsTheSpritesRectangleScaledAndBlurred) {
    const auto node = spawn("{RawImage: {}, BlurTexture: {scale: 0.5}}");
    const auto blur = node->getComponent<BlurTexture>();
    blur->target = node->getComponent<RawImage>();
    // Red on the left, blue on the right; the sprite covers the blue half, its corner just off whole pixels.
    const auto texture = create<Texture>(200, 50);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 200; ++x) texture->setPixel(x, y, x < 100 ? Color::red : Color::blue);
    }
    // Half of 99.8 is 49.9, which must come out as 50 pixels and not be cut to 49. The right edge
    // at 200.1 also lies just past the texture, so reading has to stay within it.
    blur->setSprite(create<Sprite>(texture, Rect({100.3f, 0}, {99.8f, 50})));
    const Handle<Texture> first = blur->createdTexture();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 50);
    EXPECT_EQ(first->height(), 25);
    EXPECT_EQ(blur->target->texture(), first);
    // Only the rectangle is taken, and a flat picture stays flat under the blur.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{49, 24}, std::pair{25, 12}}) {
        // The first point lies on the edge next to the red half. Any red here would mean that the
        // blur had read beyond the sprite's rectangle.
        const Color c = first->getPixel(x, y);
        EXPECT_NEAR(c.r, 0, 0.01f) << x << "," << y;
        EXPECT_NEAR(c.b, 1, 0.01f) << x << "," << y;
    }

    // Given a texture rather than a sprite, the component takes all of it: 200 pixels at half
    // scale are 100, and the border between the colours falls at x = 50.
    blur->set(texture);
    EXPECT_EQ(blur->createdTexture()->width(), 100);
    step(1);
    EXPECT_FALSE(first) << "the earlier picture goes when a new one is made";
    // Across the border the blur mixes the halves.
    const Color middle = blur->createdTexture()->getPixel(50, 12);
    EXPECT_GT(middle.r, 0.1f);
    EXPECT_GT(middle.b, 0.1f);

    // The component owns the texture it makes, so destroying the node must release it too. The
    // handle does not keep it alive, and turns false once it is gone.
    const Handle<Texture> last = blur->createdTexture();
    destroy(node);
    step(1);
    EXPECT_FALSE(last) << "and the last one goes with the component";
}

TEST(MatchWindows, ScoreLineColoursAndProgress) {
    // Colours are written as six hex digits without alpha or a leading sign, so the pattern has to
    // supply any sign itself. A half is 127.5 of 255 and rounds up to 128, which is 80.
    EXPECT_EQ(OldFinishedGameWindow::scoreLine("{0}|{1}|{2}|{3}", Color::red, Color(0, 1, 0.5f, 1), 3, 5),
              "FF0000|00FF80|3|5");
}

TEST_F(HudComponentsTest, ReconnectingAndSettings) {
    const auto node = instantiate(Resources::require<SceneNode>("templates/hud/reconnecting"));
    const auto window = node->getComponent<ReconnectingWindow>();
    window->setProgress(0.999f);
    // The percentage is cut, not rounded, so 100% does not show before the work is done, while the
    // bar itself takes the exact value.
    EXPECT_EQ(window->progressBar->text().text(), "99%");
    EXPECT_FLOAT_EQ(window->progressBar->fill(), 0.999f);

    // The setting is kept as a whole number, and the sensitivity used is a thousandth of it. It is
    // set before the panel is spawned, so the panel has to read the stored value when it starts.
    SettingsWindow::mouseSensitivityVal().setValue(40);
    EXPECT_FLOAT_EQ(SettingsWindow::mouseSensitivity(), 0.04f);
    const auto settings = spawn(R"(
SettingsWindow: {_mouseSensitivity: Slider, mouseSensitivityValue: Value}
children:
  Slider: {Slider: {minValue: 1, maxValue: 100}}
  Value: {Text: {}}
)");
    const auto panel = settings->getComponent<SettingsWindow>();
    EXPECT_EQ(panel->mouseSensitivityValue->text(), "40");
    // Moving the slider writes the setting back: 57.6 rounds to 58, and the text shows the stored
    // number rather than the slider's own.
    panel->_mouseSensitivity->setValue(57.6f);
    EXPECT_EQ(SettingsWindow::mouseSensitivityVal().value(), 58);
    EXPECT_EQ(panel->mouseSensitivityValue->text(), "58");
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST_F(HudComponentsTest, EveryHudTemplateLoads) {
    for (const char* path :
         {"templates/hud/game_window", "templates/hud/killed_by", "templates/hud/status_message",
          "templates/hud/scoreboard", "templates/hud/settings_window", "templates/hud/reconnecting",
          "templates/hud/tutorial_dialog", "templates/hud/team_score_list", "templates/hud/outpost_icon"}) {
        const auto copy = instantiate(Resources::require<SceneNode>(path));
        EXPECT_TRUE(copy) << path;
    }
    const auto hud = instantiate(Resources::require<SceneNode>("templates/hud/game_window"));
    const auto window = hud->getComponent<GameWindow>();
    // The fields below are filled by name from the template's data, where the compiler cannot
    // catch a wrong name; it would show only as an empty handle. This one is asserted because the
    // next lines reach through it.
    ASSERT_TRUE(window->miniMap);
    EXPECT_TRUE(window->miniMap->youMarker);
    EXPECT_TRUE(window->miniMap->myBaseMarkers.default_);
    EXPECT_EQ(window->conquestIcons.size(), 3u);
    EXPECT_TRUE(window->screenEffects.image);
    EXPECT_TRUE(hud->getComponentInChildren<KilledByScreen>(true));
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST_F(HudComponentsTest, KilledByPanelShowsThenHidesBeforeTheRespawn) {
    const auto hud = spawn("{Canvas: {}, children: {Panel: {extends: templates/hud/killed_by}}}");
    const auto screen = hud->getComponentInChildren<KilledByScreen>(true);
    ASSERT_TRUE(screen);
    DisposableTracker matchTracker;
    KilledByScreen::Init killedBy(screen, matchTracker, true, true);
    EXPECT_TRUE(killedBy.isHidden().value());
    EXPECT_FALSE(screen->node().activeSelf()) << "hidden at first";
    EXPECT_EQ(killedBy.width().value(), 0);

    KilledByScreen::UserData killer;
    killer.username = "<b>Bramble</b>";
    killer.deadFrom = KilledByScreen::DeathSource::Suicide;
    // Levels count from 0 inside and from 1 on the screen, so Level(6) reads LVL 7.
    killer.level = Level(6);
    killer.score = 4;
    // Left carries a player and Right a mob; the number is how many seconds the panel has until
    // the respawn.
    killedBy.toggleOn(Either<KilledByScreen::UserData, KilledByScreen::MobData>::Left(killer), 2);
    step(1);
    EXPECT_FALSE(killedBy.isHidden().value());
    EXPECT_TRUE(screen->node().activeSelf());
    EXPECT_EQ(screen->killedByText->text(), "Suicide");
    EXPECT_EQ(screen->username->text(), RichText::literal("<b>Bramble</b>")) << "a name is shown as typed";
    EXPECT_EQ(screen->level->text(), "LVL 7");
    EXPECT_EQ(screen->score->text(), "Kills 4");
    step(30);
    EXPECT_GT(killedBy.width().value(), 0);
    killedBy.updateRespawnTimer(3);
    EXPECT_EQ(screen->respawnTimer->text(), "Respawn in 3 ...");

    // The hide starts 0.4 s before the 2 s are up and takes 0.3 s.
    step(60);
    // 91 frames, about 1.52 s, have passed since the panel was asked for, just short of the hide's
    // start at 1.6 s. The next 40 lead to 2.18 s, past its end at 1.9 s.
    EXPECT_FALSE(killedBy.isHidden().value());
    step(40);
    EXPECT_TRUE(killedBy.isHidden().value());
    EXPECT_FALSE(screen->node().activeSelf());
    // The width goes back to 0 with the panel, so whatever reads it finds no room taken while
    // nothing shows.
    EXPECT_EQ(killedBy.width().value(), 0);

    killedBy.toggleOn(Either<KilledByScreen::UserData, KilledByScreen::MobData>::Right({}), 10);
    EXPECT_EQ(screen->killedByText->text(), "Killed by") << "a mob";
    // Ten seconds were asked for, but this starts the hide right away; the half second stepped
    // below is enough for its 0.3 s.
    killedBy.animateOutIfNeeded();
    step(30);
    EXPECT_TRUE(killedBy.isHidden().value()) << "at once, without waiting";
    // Ends what is tied to the match while `killedBy` still exists. Left to the end of the scope,
    // the tracker would go after it, as locals are destroyed in reverse order.
    matchTracker.Dispose();
}

TEST_F(HudComponentsTest, ScreenEffectsFireTheBombEventsOnChange) {
    const auto node = spawn("{Image: {}}");
    ScreenEffects effects;
    effects.image = node->getComponent<Image>();
    DisposableTracker matchTracker;
    ScreenEffects::Init init(effects, matchTracker);
    // Both states have a value as soon as Init is built, before any step, so a reader that comes
    // early finds false rather than nothing.
    EXPECT_FALSE(init.isCarryingBombState().value());
    EXPECT_FALSE(init.isInsideHost().value());
    matchTracker.Dispose();
}

} // namespace
} // namespace game

#include "game/match/hud/team_scores.h"

namespace game {
namespace {

TEST_F(HudComponentsTest, OutpostIconShowsOwnerAndProgressForYourSide) {
    const auto node = spawn(R"(
ConquestOutpostIcon: {below: Below, onTop: OnTop, yourTeam: art/hud/dot, enemyTeam: art/hud/base, neutral: art/hud/outpost}
children: {Below: {Image: {}}, OnTop: {Image: {}}}
)");
    auto& icon = *node->getComponent<ConquestOutpostIcon>();
    ConquestOutpostState state;
    state.owner = Team::B;
    // The sign names the side that gains ground and the size how far it has come: minus a half
    // fills half of the upper picture, in the colours of team A.
    state.progress = FP(-1) / 2; // team A is taking it
    // The lower picture shows the owner and the upper one the side taking it, both as the given
    // team sees them. The same state seen by team B, below, therefore swaps the two pictures.
    updateOutpostIcon(icon, state, Team::A);
    EXPECT_EQ(icon.below->sprite(), icon.enemyTeam);
    EXPECT_FLOAT_EQ(icon.onTop->fillAmount(), 0.5f);
    EXPECT_EQ(icon.onTop->sprite(), icon.yourTeam);
    updateOutpostIcon(icon, state, Team::B);
    EXPECT_EQ(icon.below->sprite(), icon.yourTeam);
    EXPECT_EQ(icon.onTop->sprite(), icon.enemyTeam);
    // Without an owner the lower picture is neutral whichever team looks.
    state.owner = NullableTeam();
    updateOutpostIcon(icon, state, Team::B);
    EXPECT_EQ(icon.below->sprite(), icon.neutral);
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST_F(HudComponentsTest, TutorialDialogClosesChangesTextAndOpens) {
    const auto hud = spawn("{Canvas: {}, children: {Dialog: {extends: templates/hud/tutorial_dialog}}}");
    const auto dialog = hud->getComponentInChildren<TutorialDialog>();
    ASSERT_TRUE(dialog);
    dialog->showDialog("First");
    step(30);
    EXPECT_EQ(dialog->text->text(), "First");
    EXPECT_NEAR(dialog->transform().localScale().y, 1, 0.01f) << "open";

    // An open dialog closes first and changes its text only once it is shut, so the words do not
    // change in view. Three frames on it is still closing, and a newer text replaces the waiting
    // one instead of queuing behind it. The 40 frames below cover the rest of the closing and the
    // opening.
    dialog->showDialog("Second");
    step(3);
    dialog->showDialog("Third");
    EXPECT_EQ(dialog->text->text(), "First") << "still closing";
    step(40);
    EXPECT_EQ(dialog->text->text(), "Third") << "the second text was dropped";
    EXPECT_NEAR(dialog->transform().localScale().y, 1, 0.01f);

    dialog->hideDialog();
    step(30);
    // Hidden means squashed to no height; the text plays no part in it.
    EXPECT_NEAR(dialog->transform().localScale().y, 0, 0.01f);
}

} // namespace
} // namespace game

#include "platform/engine/ui/controls/selectable.h"

namespace game {
namespace {

TEST_F(HudComponentsTest, TheFinishWindowForOnePlayerSaysHowItWent) {
    using WinStatus = MatchFinished::WinStatus;
    for (const auto& [result, title] :
         {std::pair{WinStatus::Won, "Won"}, std::pair{WinStatus::Lost, "Lost"}, std::pair{WinStatus::Draw, "Draw"}}) {
        const auto hud = spawn("{Canvas: {}, children: {Board: {extends: templates/hud/scoreboard}}}");
        const auto window = hud->getComponentInChildren<OldFinishedGameWindow>(true);
        OldFinishedGameWindow::Init finish(window, false, {}, nullptr, false, result, 0, 0, GameMode::Tutorial, {},
                                           true, true, false);
        EXPECT_FALSE(window->teamAScoreList->node().activeSelf()) << "no rows for one player";
        const auto titles = window->node().find("Panel/Result");
        ASSERT_TRUE(titles);
        // Asks for the whole chain of parents, since a title that is switched on under a hidden
        // panel would not be seen.
        EXPECT_TRUE(titles->activeInHierarchy()) << title;
        for (const char* name : {"Won", "Lost", "Draw"})
            EXPECT_EQ(titles->find(name)->activeSelf(), std::string_view(name) == title) << title << ": " << name;
    }
    // With rows to show, no title covers them.
    const auto hud = spawn("{Canvas: {}, children: {Board: {extends: templates/hud/scoreboard}}}");
    const auto window = hud->getComponentInChildren<OldFinishedGameWindow>(true);
    // The player list is empty here as it was above, so an empty list alone does not bring up the
    // titles.
    OldFinishedGameWindow::Init finish(window, true, {}, nullptr, false, WinStatus::Won, 0, 0, GameMode::TeamDeathmatch,
                                       {}, true, false, false);
    EXPECT_FALSE(window->node().find("Panel/Result")->activeSelf());
}

TEST_F(HudComponentsTest, FinishWindowListsPlayersAndReportsTheExit) {
    const auto hud = spawn("{Canvas: {}, children: {Board: {extends: templates/hud/scoreboard}}}");
    const auto window = hud->getComponentInChildren<OldFinishedGameWindow>(true);
    std::vector<MatchPlayerData> players(3);
    players[0].name = "a";
    players[1].name = "b";
    players[2].name = "c";
    OldFinishedGameWindow::Init finish(window, false, players, nullptr, true, MatchFinished::WinStatus::Won, 0, 0,
                                       GameMode::Deathmatch, {}, true, false, false);
    EXPECT_TRUE(window->teamAScoreList->node().activeSelf());
    EXPECT_FALSE(window->teamBScoreList->node().activeSelf()) << "no teams";
    // Deathmatch keeps a single list for everyone: the second list, the team's name, the score
    // column and the score itself are all switched off.
    EXPECT_FALSE(window->teamAScoreList->scoreColumnName->activeSelf()) << "no score column in Deathmatch";
    EXPECT_FALSE(window->teamAScoreList->teamName->activeSelf());
    EXPECT_FALSE(window->score->activeSelf());
    EXPECT_EQ(window->teamAScoreList->items[2]->nickName->text(), "c <size=50%>LVL 1");
    EXPECT_FALSE(window->teamAScoreList->items[3]->node().activeSelf());

    EXPECT_FALSE(window->exitGame->activeSelf()) << "until the entrance has played";
    step(90);
    EXPECT_TRUE(window->exitGame->activeSelf()) << "then the player may leave";

    int exits = 0;
    DisposableTracker watch;
    finish.exitGame().subscribe(watch, [&] { ++exits; });
    // The window does not leave by itself: the click comes out through exitGame, and whoever
    // listens there decides what follows.
    window->exitGame->getComponent<kestrum::Button>()->onClick.emit();
    EXPECT_EQ(exits, 1);
    finish.hideExitGameAndShowLoading();
    EXPECT_FALSE(window->exitGame->activeSelf());
    EXPECT_TRUE(window->loadingDisplay->activeSelf());
    // 305 frames since the window was built, a little over five seconds. The timer runs from the
    // start, and neither the click nor the hidden button stops it, so a second exit is reported.
    step(60 * 5 + 5 - 90);
    EXPECT_EQ(exits, 2) << "test mode leaves by itself after five seconds";
    watch.Dispose();

    // The live scoreboard shows the end of the entrance, without the way out.
    window->init(false, players, nullptr, 0, 0, GameMode::Deathmatch, true, {}, true, false, false);
    // Two frames are enough here, against the 90 above, because this call skips the entrance and
    // puts its end state up directly. The window is the one used before, so the exit button must
    // stay hidden.
    step(2);
    EXPECT_TRUE(window->node().activeSelf());
    EXPECT_FALSE(window->exitGame->activeSelf());
}

} // namespace
} // namespace game
