/*
 * Checks the stats popup from its arithmetic up to its layout on screen. The first tests call the
 * text and number helpers directly, with no session. The rest run on a fixture that turns a
 * character or weapon into the rows the popup would list, or opens the real popup template and
 * inspects its events, logged errors and measured rectangles. A showing goes from an item through
 * the row builder to row entries, and button presses come back as events that the fixture records
 * in order. Tests that show several items on one popup depend on the order of those calls.
 */
#include <cmath>

#include "menus/armory/armory_fixture.h"
#include "menus/skills/skill_button.h"
#include "menus/stats/stats_popup.h"
#include "menus/support/real_click.h"
#include "sim/data/assets/weapon_data.h"

namespace menus::testing {
namespace {

TEST(StatsEntryText, RoundsNearWholeNumbersAndDropsTrailingZeros) {
    // 2.98 is 0.02 away from 3 and snaps to it, while 1.97 is 0.03 away from 2 and keeps its
    // decimals, so these two cases fix the rounding threshold between those distances. 10 and 120
    // check that dropping zeros does not eat into the whole part.
    const std::vector<std::pair<float, std::string>> cases{{3.f, "3"},      {2.98f, "3"},   {2.5f, "2.5"},
                                                           {2.25f, "2.25"}, {0.1f, "0.1"},  {1.97f, "1.97"},
                                                           {10.f, "10"},    {120.f, "120"}, {-1.5f, "-1.5"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(StatsEntry::fToS(value), text) << value;
}

TEST(StatsEntryText, ShowsTheChangeInAnOpenColourTag) {
    // Equal values give the bare number and its units, with no tag at all.
    EXPECT_EQ(StatsEntry::valueText(120, 120, "", Color::white), "120");
    EXPECT_EQ(StatsEntry::valueText(1.5f, 1.5f, " s", Color::white), "1.5 s");
    // The change is the second value less the first, 120 - 100 = 20, with its sign set apart by a
    // space. The colour is written as six hex digits, so its alpha does not appear.
    EXPECT_EQ(StatsEntry::valueText(100, 120, "", Color{1, 0, 0, 1}), "100 <color=#FF0000>+ 20");
    // A loss prints its size after a minus sign, 10 - 8.5 = 1.5, and the units follow both
    // numbers.
    EXPECT_EQ(StatsEntry::valueText(10, 8.5f, " / s", Color{0, 1, 0, 1}), "10 / s <color=#00FF00>- 1.5 / s");
}

TEST(StatsPopupTexts, ModifiersAreOneLineOrBullets) {
    using Init = StatsPopup::Init;
    using Texts = std::pair<std::string, std::string>;
    EXPECT_EQ(Init::modifiersText({}), Texts("Active modifier", ""));
    // No modifier and one modifier share the singular heading, and a lone modifier gets no bullet.
    // The plural and the bullets start together, with line breaks between the items but none after
    // the last.
    EXPECT_EQ(Init::modifiersText({"Homing"}), Texts("Active modifier", "Homing"));
    EXPECT_EQ(Init::modifiersText({"A", "B", "C"}), Texts("Active modifiers", "• A\n• B\n• C"));
    // The line break is added only to a text that has content, so an empty sub-title does not
    // leave a blank line.
    EXPECT_EQ(Init::subTitleFor(""), "");
    EXPECT_EQ(Init::subTitleFor("Quick."), "Quick.\n");
}

TEST(StatsArithmetic, OverheatAndRepeatsCountWholeSteps) {
    EXPECT_EQ(WeaponStats::shotsUntilOverheat(FP(10), FP(3), false), 3) << "10 / 3 rounded";
    // A threshold of zero answers 0 and does not throw, although the same call with zero heat per
    // shot does.
    EXPECT_EQ(WeaponStats::shotsUntilOverheat(FP(0), FP(3), false), 0) << "no overheating, no row";
    // 120 / 1 is 120 heating frames, and the expected 2 is that count divided by 60. The last
    // argument therefore changes what is counted, not just how it is rounded.
    EXPECT_EQ(WeaponStats::shotsUntilOverheat(FP(120), FP(1), true), 2) << "an instant weapon heats every frame";
    // Overheating data without heat per shot is refused, for the popup to report.
    EXPECT_THROW(WeaponStats::shotsUntilOverheat(FP(10), FP(0), false), ArgumentException);
    // 60 / 7 is 8.57, cut to 8 whole heals before multiplying, so 8 * 3 = 24. Multiplying first
    // and cutting afterwards would give 25.
    EXPECT_EQ(CharacterStats::perSecond(7, FP(3)), 24) << "8 whole heals a second";
    // An interval of zero yields 0 instead of a division by zero.
    EXPECT_EQ(CharacterStats::perSecond(0, FP(3)), 0);
}

// A damage follows the ranged damage, a heal the health pickups' and not the general healing, armour the armouring.
TEST(StatsArithmetic, EachKindOfValueTakesItsOwnMultiplier) {
    using namespace lockstep::literals;
    // Each change is added to 1, so 10 damage becomes 10 * 1.5 = 15, 10 healing becomes 10 * 2 =
    // 20 and 10 armour becomes 10 * 1.25 = 12.5. The four changes differ so that a mixed-up
    // multiplier shows: the general healing would turn 10 into 40.
    detrix::TechnologyValues values;
    values.rangedDamageMultiplierChange = detrix::Percentage{0.5_fp};
    values.healthPickupMultiplierChange = detrix::Percentage{1};
    values.healingMultiplierChange = detrix::Percentage{3};
    values.armoringMultiplierChange = detrix::Percentage{0.25_fp};
    const detrix::Technologies techs{values};
    const std::tuple<DamageType, float, std::string> cases[] = {
        {DamageType::Damage, 15, "Damage"}, {DamageType::Heal, 20, "Heals"}, {DamageType::Armor, 12.5f, "Gives armor"}};
    for (const auto& [type, multiplied, name] : cases) {
        const ValueWithDamageType ten{10, type};
        EXPECT_EQ(ten.multiplyByTypeTech(techs), (ValueWithDamageType{multiplied, type})) << name;
        EXPECT_EQ(ten.getName(), name) << "the row's title";
    }
}

class StatRowsTest : public ArmoryFixture {
protected:
    // Builds the rows without any popup: the builder hands each finished row to the callback,
    // which copies it into the local list. An item is either a character (left) or a weapon
    // (right), and the check of the side must come before the unsafe getter.
    std::vector<StatRow> rowsOf(const StatsItem& item) {
        std::vector<StatRow> rows;
        StatRowBuilder builder(*session->gameConfig(), *session->gameState(),
                               session->serverGameConfig().techsCanBeAdditive,
                               [&rows](const StatRow& row) { rows.push_back(row); });
        item.isLeft() ? CharacterStats::addRows(builder, item.unsafeGetLeft())
                      : WeaponStats::addRows(builder, item.unsafeGetRight());
        return rows;
    }
    // Used in failure messages, so that a row that is not found is reported with the titles that
    // were there.
    static std::vector<std::string> titles(const std::vector<StatRow>& rows) {
        std::vector<std::string> names;
        for (const auto& row : rows) names.push_back(row.title);
        return names;
    }
};

TEST_F(StatRowsTest, EveryCharacterAndWeaponHasFiniteTitledRows) {
    const auto& config = *session->gameConfig();
    std::vector<StatsItem> items;
    for (const auto& c : config.charactersData.characters) items.push_back(StatsItem::Left(c));
    for (const auto& w : config.weapons.allWeapons()) items.push_back(StatsItem::Right(w));
    // Runs over the whole configuration, so a newly added character or weapon is checked without a
    // change here. Infinite or NaN values would point to a division by zero in its data, and the
    // item's name in each message tells which one it was.
    for (const auto& item : items) {
        const auto rows = rowsOf(item);
        const std::string& name = TechnologyFor{item}.displayName();
        EXPECT_GE(rows.size(), item.isLeft() ? 8u : 2u) << name;
        for (const auto& row : rows) {
            EXPECT_FALSE(row.title.empty()) << name;
            EXPECT_TRUE(std::isfinite(row.baseValue) && std::isfinite(row.valueWithTechs)) << name << " " << row.title;
            EXPECT_LE(row.minBase, row.maxBase) << name << " " << row.title;
            EXPECT_EQ(StatsEntry::fToS(row.baseValue).find("nan"), std::string::npos) << name;
        }
    }
}

TEST_F(StatRowsTest, ABlackHoleShowsItsDamagePerSecondAsItStands) {
    const auto singularity = Resources::require<RangedWeaponDataAsset>("db/weapons/singularity");
    const auto rows = rowsOf(StatsItem::Right(singularity));
    const auto found = std::ranges::find(rows, std::string("Damage over time"), &StatRow::title);
    // Stops the test here, since the lines below dereference the iterator.
    ASSERT_NE(found, rows.end()) << toText(titles(rows));
    EXPECT_EQ(found->baseValue, 85) << "the field is per second already";
    EXPECT_EQ(found->units, " / s");
    EXPECT_FALSE(found->showBar);
}

// The pistol's shot as its data has it: a range of 20 and a bullet's size of 0.2, shown as 2.
TEST_F(StatRowsTest, APistolsRowsShowItsShotsRangeAndSize) {
    const auto rows = rowsOf(StatsItem::Right(Resources::require<RangedWeaponDataAsset>("db/weapons/pistol")));
    for (const auto& [title, value] : {std::pair{"Max range", 20.f}, std::pair{"Projectile size", 2.f}}) {
        const auto found = std::ranges::find(rows, std::string(title), &StatRow::title);
        ASSERT_NE(found, rows.end()) << toText(titles(rows));
        // The tolerance allows for the small rounding that fixed point can bring to a fraction
        // such as 0.2, which the scaling to 2 enlarges tenfold.
        EXPECT_NEAR(found->baseValue, value, 0.01f) << title << ", in fixed point";
    }
}

TEST_F(StatRowsTest, CharacterRowsStartAtZeroAndOnlyTheFirstSixHaveBars) {
    const auto rows = rowsOf(StatsItem::Left(session->gameConfig()->charactersData.characters.front()));
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ(rows[0].title, "Starting health");
    EXPECT_EQ(rows[0].minBase, 0);
    // Bars are checked by title and not by position, in both directions: a listed row without a
    // bar fails, and so does any other row with one. A new row with a bar has to be added to this
    // list.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool barred = rows[i].title == "Starting health" || rows[i].title == "Max health" ||
                            rows[i].title == "Starting armor" || rows[i].title == "Max armor" ||
                            rows[i].title == "Movement speed" || rows[i].title == "Melee damage";
        EXPECT_EQ(rows[i].showBar, barred) << rows[i].title;
    }
}

// A weapon whose data would divide by no heat fails the whole showing: the popup stays hidden and says so.
TEST_F(StatRowsTest, ThePopupReportsAFailedShowingAndStaysHidden) {
    const auto popup = open<StatsPopup>("templates/menus/stats/stats_popup");
    StatsPopup::Init init(popup, events, tracker, session->gameConfig(), session, RxVal<bool>::constant(false));
    const auto pistol = Resources::require<RangedWeaponDataAsset>("db/weapons/pistol");
    // This writes into the loaded asset itself, not a copy, so the old values are kept and put
    // back.
    auto& broken = const_cast<detrix::RangedWeaponData&>(pistol->Settings());
    const auto kept = std::pair(broken.overheatAt, broken.heatPerShot);
    broken.overheatAt = FP(10);
    broken.heatPerShot = FP(0);
    init.show(StatsItem::Right(pistol), true);
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // would leave the pistol's data changed. The second showing below also needs the sound values.
    std::tie(broken.overheatAt, broken.heatPerShot) = kept;
    EXPECT_FALSE(popup->node().activeSelf());
    // The order matters: Back comes first, then the message.
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[0], ScreenEvents::Back::instance);
    const auto* failure = dynamic_cast<const ScreenEvents::ShowInfoPopup*>(handled[1].get());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text, "Error happened while trying to display stats popup!");
    const auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    // The single logged error has to carry both the item being shown and the cause thrown by the
    // overheat arithmetic.
    EXPECT_NE(errors[0].find("Error displaying StatsPopup with " + pistol->displayName), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find("gains no heat per shot"), std::string::npos) << errors[0];

    handled.clear();
    // The same Init is used again, which shows that a failed showing does not block the next one.
    init.show(StatsItem::Right(pistol), true);
    EXPECT_TRUE(popup->node().activeSelf()) << "sound data shows";
    EXPECT_TRUE(handled.empty());
    const auto icons = popup->talentIconsContainer->node().getComponentsInChildren<SkillButton>(false);
    ASSERT_FALSE(icons.empty()) << "the first slot of each floor is in effect";
    click(Handle<SceneNode>(&icons.front()->node()));
    ASSERT_EQ(handled.size(), 1u);
    const auto* info = dynamic_cast<const ScreenEvents::ShowInfoPopup*>(handled[0].get());
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->text.empty());
    // Closing the message runs the callback it was given, and that sends the second event.
    info->onClose();
    ASSERT_EQ(handled.size(), 2u);
    // This event is compared by content because it carries an item, whereas Back is one shared
    // instance and can be compared by pointer.
    EXPECT_TRUE(screenEventsEqual(*handled[1], ScreenEvents::StatsClick(StatsItem::Right(pistol), false)))
        << "back on the same item, where it was";
    handled.clear();
    click(popup->closeButton);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], ScreenEvents::Back::instance);
    // The close button's press only sends Back. Hiding the popup is a separate call, which the
    // test makes itself because its handler merely records events.
    init.close();
    EXPECT_FALSE(popup->node().activeSelf());
}

// Over the menu with its top bar, as the screens' container holds them: the popup's close button takes a real press,
// and its rows of technologies keep each plate and number clear of the next row.
TEST_F(StatRowsTest, ThePopupLiesOverTheTopBarAndItsTechnologiesDoNotOverlap) {
    const auto canvas = spawn("{Canvas: , CanvasScaler: {referenceResolution: [1920, 1080], match: 1}}");
    instantiate(Resources::require<SceneNode>("templates/menus/bars/top_bar"), canvas);
    const auto popup = instantiate(Resources::require<SceneNode>("templates/menus/stats/stats_popup"), canvas)
                           ->getComponent<StatsPopup>();
    StatsPopup::Init init(popup, events, tracker, session->gameConfig(), session, RxVal<bool>::constant(false));
    // A character has more floors, each with its technology in effect, than a row holds.
    init.show(StatsItem::Left(session->gameConfig()->charactersData.characters.front()), true);
    step(2);

    // Goes through the pointer input and frame steps instead of calling the button's handler, so a
    // control lying over the button would take the press and fail the test.
    pressAndRelease(popup->closeButton);
    EXPECT_THAT(handled, ::testing::ElementsAre(ScreenEvents::Back::instance))
        << "the top bar does not cover the close button";

    Layout::rebuildNow(*canvas->getComponent<RectTransform>());
    struct Extent {
        float top, bottom;
    };
    std::vector<Extent> extents;
    for (const auto& icon : popup->talentIconsContainer->node().getComponentsInChildren<SkillButton>(false)) {
        const auto plate = icon->rectTransform().worldCorners();
        const auto number = icon->textPanelParent().getComponent<RectTransform>()->worldCorners();
        // A row reaches from the top of its plate to the lower of plate and number, since the
        // number may hang below the plate. Corner 0 is the lower left and corner 2 the upper
        // right, with y growing upwards.
        extents.push_back({plate[2].y, std::min(plate[0].y, number[0].y)});
    }
    // Without a second row the loops below would compare nothing and pass.
    ASSERT_TRUE(std::ranges::any_of(extents, [&](const Extent& e) { return e.top < extents.front().top - 1; }))
        << "more than one row";
    for (const auto& upper : extents)
        for (const auto& lower : extents)
            if (lower.top < upper.top - 1) {
                // Rows count as different when their tops are more than 1 apart, and then need a
                // gap of at least 8: if the upper row ends at 500, the lower one may start no
                // higher than 492.
                EXPECT_LE(lower.top + 8, upper.bottom) << "a row's numbers stand clear of the next row";
            }
}

// The left column has no empty foot: with the modifiers shown they end at its foot; without any, the picture takes
// their room and the sub-title stands near the foot in place of a blank plate's height.
TEST_F(StatRowsTest, TheLeftColumnHasNoEmptyFootWithOrWithoutModifiers) {
    const auto canvas = spawn("{Canvas: , CanvasScaler: {referenceResolution: [1920, 1080], match: 1}}");
    const auto popup = instantiate(Resources::require<SceneNode>("templates/menus/stats/stats_popup"), canvas)
                           ->getComponent<StatsPopup>();
    StatsPopup::Init init(popup, events, tracker, session->gameConfig(), session, RxVal<bool>::constant(false));
    const auto header = popup->node().find("Panel/Header");
    // Rebuilds the layout on each reading, because every showing changes which parts are active
    // and older corners would be out of date.
    const auto corners = [&](const SceneNode& node) {
        Layout::rebuildNow(*canvas->getComponent<RectTransform>());
        return RectTransform::of(node)->worldCorners();
    };
    const auto heightOf = [&](const SceneNode& node) { return corners(node)[2].y - corners(node)[0].y; };
    const auto footOf = [&](const SceneNode& node) { return corners(node)[0].y - corners(*header)[0].y; };

    const auto pistol = Resources::require<RangedWeaponDataAsset>("db/weapons/pistol");
    init.show(StatsItem::Right(pistol), true);
    EXPECT_EQ(popup->title->text(), pistol->displayName);
    ASSERT_TRUE(popup->weaponModifierPanel->activeSelf()) << "the pistol's modifier";
    EXPECT_NEAR(footOf(*popup->weaponModifierPanel), 0, 1);
    // Measured while the modifiers are shown, as the baseline for the weapon without any; it must
    // be read before the next showing.
    const float picture = heightOf(*popup->onWeapon);

    init.show(StatsItem::Right(Resources::require<RangedWeaponDataAsset>("db/weapons/smg")), true);
    ASSERT_FALSE(popup->weaponModifierPanel->activeSelf()) << "no modifier";
    EXPECT_LT(footOf(popup->subTitle->node()), heightOf(*header) * 0.1f);
    // The picture has to gain at least nine tenths of the hidden panel's height: with a panel of
    // 200 and a picture of 400, it must exceed 580.
    EXPECT_GT(heightOf(*popup->onWeapon), picture + heightOf(*popup->weaponModifierPanel) * 0.9f);

    // A grenade bounces off walls keeping 55% of its speed, and says so.
    init.show(StatsItem::Right(Resources::require<RangedWeaponDataAsset>("db/weapons/grenade_launcher")), true);
    EXPECT_THAT(popup->activeModifierText->text(),
                ::testing::HasSubstr("Projectiles can bounce off the environment and keep 55% of their speed"));
}

// The technologies' gain or loss is a line that starts or ends where the base value's fill ends, not at the bar's left.
TEST_F(StatRowsTest, TheChangeLinesMeetTheEndOfTheBaseValue) {
    const auto entry = open<StatsEntry>("templates/menus/stats/stat_row");
    // Reads where the line's rectangle starts and ends, as fractions of its parent's width, and
    // how much of it is filled.
    const auto line = [](const Handle<game::ProgressBarWithText>& bar) {
        const auto* rect = RectTransform::of(bar->node());
        return std::tuple(rect->anchorMin().x, rect->anchorMax().x, bar->node().getComponent<Image>()->fillAmount());
    };
    entry->setup("Max health", 0, 200, 100, 120, "", true);
    const auto [gainFrom, gainTo, gain] = line(entry->barTechsAdded);
    EXPECT_FLOAT_EQ(gainFrom, 0.5f) << "starts at 100 of 200";
    EXPECT_FLOAT_EQ(gainTo, 1.5f) << "as wide as the bar";
    EXPECT_FLOAT_EQ(gain, 0.1f) << "up to 120";
    // With a gain, the line for losses is still placed so that it ends at the same meeting point,
    // 100 / 200.
    EXPECT_FLOAT_EQ(std::get<1>(line(entry->barTechsRemoved)), 0.5f);

    entry->setup("Movement speed", 0, 50, 40, 30, "", true);
    EXPECT_FLOAT_EQ(std::get<0>(line(entry->barTechsAdded)), 0.8f);
    const auto [from, to, fill] = line(entry->barTechsRemoved);
    // The rectangle is as wide as the bar and ends at 40 / 50 = 0.8, so it starts at 0.8 - 1 =
    // -0.2. The fill is (40 - 30) / 50 = 0.2.
    EXPECT_FLOAT_EQ(from, -0.2f);
    EXPECT_FLOAT_EQ(to, 0.8f) << "ends at 40 of 50";
    EXPECT_FLOAT_EQ(fill, 0.2f) << "filled back to 30";
    // Filling from the right makes the loss run back from 0.8 to 0.6, which is 30 of 50. From the
    // left it would start outside the bar.
    EXPECT_EQ(entry->barTechsRemoved->node().getComponent<Image>()->fill(), Image::Fill::Right);

    entry->setup("Above the range", 0, 100, 150, 150, "", true);
    // 150 exceeds the given maximum of 100, so the position is 150 / 150 = 1 and not 1.5, which
    // would lie beyond the bar.
    EXPECT_FLOAT_EQ(std::get<0>(line(entry->barTechsAdded)), 1) << "the range grows to hold the value";
}

} // namespace
} // namespace menus::testing
