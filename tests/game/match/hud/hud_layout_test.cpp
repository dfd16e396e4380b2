/*
 * Checks the match HUD's pure helpers: score, progress and level texts, minimap size, heat bar
 * values and the minimap picture. Each test builds small plain inputs, calls a helper directly and
 * compares the returned text, size, colour or pixels, so no scene or running match is needed.
 * Tests share no state, but within one test a row or weapon is often changed between checks, so
 * the order of those lines matters. The last test draws a hand-made map into a bitmap and samples
 * single pixels.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "game/match/hud/game_window.h"
#include "game/match/hud/hud_widgets.h"
#include "game/match/hud/killed_by_screen.h"
#include "game/match/hud/match_player_data.h"
#include "game/match/hud/minimap.h"
#include "game/match/hud/team_score_list.h"

namespace game {
namespace {

TEST(ScoreLine, SidesHaveTheirTextAndWidth) {
    // The default widths are under test too: the expected numbers below are written out from 39
    // per big symbol, 28 per small one and 60 for a sprite, so changing a default breaks the
    // table.
    const ScoreWidths widths;
    struct Case {
        std::int32_t big;
        Option<std::int32_t> small, sprite;
        std::string suffix, text;
        float width;
    };
    // A lone 3 has width 0 because log10 of 3 is about 0.48 and rounds to 0, which leaves just the
    // sprite's 60 in the second row. The suffix adds text but no width. In 316/500 the small part
    // counts 3 for 500 plus 1 for the slash.
    const Case cases[] = {
        // Deathmatch, 0 kills of 20: log10 0 is minus infinity, so this side never decides the width.
        {0, some(20), some(1), "", "<sprite=1>0<size=70%>/20", -INFINITY},
        {3, None, some(0), "", "<sprite=0>3", 60},
        {12, None, None, "\n<size=30%>Core HP", "12\n<size=30%>Core HP", 39},
        {3, None, None, "\n<size=30%>Wave", "3\n<size=30%>Wave", 0},
        // log10 of 316 rounds to 2 and of 317 to 3: the count is a rounded logarithm, not a number of digits.
        {316, some(500), None, "", "316<size=70%>/500", 39 * 2 + 28 * (3 + 1)},
        {317, None, None, "", "317", 39 * 3},
        // A minus sign costs one more big symbol.
        {-5, None, None, "", "-5", 39},
    };
    for (const auto& c : cases) {
        const auto side = scoreSide(c.big, c.small, c.sprite, c.suffix, widths);
        EXPECT_EQ(side.text, c.text);
        // Exact comparison works because the finite widths are small whole numbers, and it also
        // matches minus infinity, where a difference would be NaN.
        EXPECT_EQ(side.width, c.width) << c.text;
    }
}

TEST(ScoreLine, ProgressIsAClampedRoundedPercentage) {
    EXPECT_EQ(progressText(1.2f), "100%");
    EXPECT_EQ(progressText(0.85f), "85%");
    EXPECT_EQ(progressText(0.125f), "12%"); // halves to even
    EXPECT_EQ(progressText(-0.3f), "0%");
    // Comparisons with NaN are false, so a plain clamp can let it through; the result still has to
    // be a readable 0%.
    EXPECT_EQ(progressText(std::numeric_limits<float>::quiet_NaN()), "0%") << "a points limit of 0";
}

TEST(MiniMapSize, KeepsTheZoneAspectWithinTheAreaLimit) {
    // The zone is twice as wide as high, so width is the tighter bound: 400 by 200 covers 80000,
    // within the full area of 120000.
    const Vector2 full = miniMapSize({400, 300}, {20, 10}, 1);
    EXPECT_FLOAT_EQ(full.x, 400);
    EXPECT_FLOAT_EQ(full.y, 200);
    // Half the area allows 60000, less than the 80000 that fits, so both sides shrink by the
    // square root of 0.75, about 0.866, which keeps the aspect.
    const Vector2 half = miniMapSize({400, 300}, {20, 10}, 0.5f);
    EXPECT_NEAR(half.x, 346.41f, 0.01f);
    EXPECT_NEAR(half.y, 173.21f, 0.01f);
    EXPECT_NEAR(half.x * half.y, 60000, 1);
    // A tall zone fills the height.
    const Vector2 tall = miniMapSize({400, 300}, {10, 20}, 1);
    EXPECT_FLOAT_EQ(tall.x, 150);
    EXPECT_FLOAT_EQ(tall.y, 300);
}

TEST(Texts, OneIsSingularAndEverythingElsePlural) {
    EXPECT_EQ(Texts::softCurrency(0), "0 gold");
    EXPECT_EQ(Texts::softCurrency(1), "1 gold");
    EXPECT_EQ(Texts::softCurrency(2), "2 gold");
    EXPECT_EQ(Texts::hardCurrency(1), "1 gem");
    EXPECT_EQ(Texts::hardCurrency(5), "5 gems");
    EXPECT_EQ(Texts::skinTokens(3), "3 t-shirts");
    EXPECT_EQ(Texts::researchTokens(1), "1 vial");
    EXPECT_EQ(Texts::doublers(10), "10 boosters");
}

TEST(KilledByLevel, BotsShowDifficultyAndPlayersTheirLevel) {
    KilledByScreen::UserData bot;
    bot.isBot = true;
    // Levels are stored from zero and shown from one, so 2 reads as 3.
    bot.level = Level(2);
    // The first flag allows levels and the second allows bot difficulty; with both off a bot gets
    // an empty text.
    EXPECT_EQ(KilledByScreen::Init::levelText(bot, false, true), "DIF 3");
    EXPECT_EQ(KilledByScreen::Init::levelText(bot, true, false), "LVL 3");
    EXPECT_EQ(KilledByScreen::Init::levelText(bot, false, false), "");
    KilledByScreen::UserData human;
    human.level = Level(0);
    EXPECT_EQ(KilledByScreen::Init::levelText(human, true, true), "LVL 1");

    // A bot of a local match has no difficulty of its own; its marker is no level to show.
    bot.level = Level(noBotDifficulty);
    EXPECT_EQ(KilledByScreen::Init::levelText(bot, false, true), "");
    EXPECT_EQ(KilledByScreen::Init::levelText(bot, true, false), "");
    human.level = Level(noBotDifficulty);
    // The marker plus one gives 65536, so the sum must not wrap at 16 bits.
    EXPECT_EQ(KilledByScreen::Init::levelText(human, true, false), "LVL 65536") << "only bots carry the marker";
}

TEST(TeamScoreRow, NamesWithLevelOrDifficulty) {
    MatchPlayerData row;
    row.name = "Bram";
    row.level = Level(2);
    // Here the first flag tells whether bots are presented as bots, and the second whether the
    // level part is shown at all.
    EXPECT_EQ(TeamScoreListItem::nickNameText(row, false, true), "Bram <size=50%>LVL 3");
    EXPECT_EQ(TeamScoreListItem::nickNameText(row, false, false), "Bram ");
    row.isBot = true;
    EXPECT_EQ(TeamScoreListItem::nickNameText(row, true, true), "Bram <size=50%>DIF 3");
    row.level = Level(noBotDifficulty);
    // The separating space goes too when a bot has no difficulty, unlike the next case, which
    // keeps it.
    EXPECT_EQ(TeamScoreListItem::nickNameText(row, true, true), "Bram");
    EXPECT_EQ(TeamScoreListItem::nickNameText(row, false, true), "Bram ") << "a bot shown as a player";
}

TEST(Inventory, HeatFillAndColour) {
    ui::Inventory inventory;
    inventory.heatStartColor = Color::white;
    inventory.heatEndColor = Color::red;
    inventory.heatOverheatedColor = Color::blue;
    RangedWeaponState weapon;
    weapon.heat.signedHeat = FP(5);
    const auto half = inventory.heatFillAndColor(weapon, FP(10));
    EXPECT_FLOAT_EQ(half.fill, 0.5f);
    EXPECT_EQ(half.color, Color::lerp(Color::white, Color::red, 0.5f));
    // With a maximum heat of zero the fill is 0 and the colour stays at the start, so no division
    // result reaches the bar.
    EXPECT_EQ(inventory.heatFillAndColor(weapon, FP{}).fill, 0);
    EXPECT_EQ(inventory.heatFillAndColor(weapon, FP{}).color, Color::white);
    // A negative sign marks overheating, which replaces the blend with a colour of its own.
    weapon.heat.signedHeat = FP(-10);
    EXPECT_EQ(inventory.heatFillAndColor(weapon, FP(10)).color, Color::blue);
}

} // namespace
} // namespace game

#include "game/match/hud/minimap_picture.h"
#include "sim/maps/baked_map.h"

namespace game {
namespace {

detrix::MapObject box(detrix::MapObjectKind kind, FPVector2 position, FPVector2 extents, FP rotation = FP()) {
    detrix::MapObject object;
    object.kind = kind;
    object.position = position;
    object.extents = extents;
    object.rotation = rotation;
    return object;
}

TEST(MiniMapPicture, DrawsTheCollidersWhereTheMarkersGo) {
    // A floor across the bottom quarter, a one-way platform in the upper right, over a zone of 20 by 10 units
    // around (10, 5), drawn at 200 by 100 pixels.
    detrix::BakedMap map;
    map.objects.push_back(box(detrix::MapObjectKind::Solid, {FP(10), FP(1)}, {FP(10), FP(1)}));
    // One raw step is the smallest positive fixed-point value, far thinner than a pixel at ten
    // pixels per unit.
    map.objects.push_back(box(detrix::MapObjectKind::OneWay, {FP(15), FP(8)}, {FP(2), FP::fromRaw(1)}));
    const MiniMapPictureStyle style;
    const Bitmap picture = miniMapBitmap(map, {10, 5}, {10, 5}, 200, 100, style);
    ASSERT_EQ(picture.width, 200);
    ASSERT_EQ(picture.height, 100);
    // Allows a difference below 8 per channel, alpha included, so slight rounding or blending does
    // not fail the check.
    const auto near = [](Color32 pixel, Color expected) {
        const Color32 want = Color32(expected);
        return std::abs(pixel.r - want.r) < 8 && std::abs(pixel.g - want.g) < 8 && std::abs(pixel.b - want.b) < 8 &&
               std::abs(pixel.a - want.a) < 8;
    };
    // The ground is light over the dark background.
    const auto ground = [](Color32 pixel) { return pixel.r > 100 && pixel.g > 100 && pixel.b > 100; };
    // Bitmaps count rows from the bottom, as the world does.
    EXPECT_TRUE(ground(picture.at(100, 10))) << "the floor at (10, 1)";
    EXPECT_TRUE(near(picture.at(100, 50), style.background)) << "open air at (10, 5)";
    // Height 8 maps to 80, the border between rows 79 and 80, so either row may hold the line.
    EXPECT_TRUE(ground(picture.at(150, 80)) || ground(picture.at(150, 79))) << "the thin platform still shows";
    // Same height as the platform but at x 6, left of its span from 13 to 17, so a mirrored or
    // overlong platform would fail here.
    EXPECT_TRUE(near(picture.at(60, 80), style.background));
    EXPECT_THROW(miniMapBitmap(map, {10, 5}, {10, 5}, 0, 100), ArgumentOutOfRangeException);
}

} // namespace
} // namespace game
