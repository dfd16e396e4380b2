/*
 * Tests how skin items are chosen, validated, worn and displayed. The fixture instantiates one
 * character's animations binding; tests look up item guids by name, pass them through the binding
 * or its config, then read attachments and colours from the skeleton's slots. Display tests spawn
 * small scenes and read back the graphic's scale, bounds and tint. Where an error is provoked on
 * purpose, takeErrors collects the report so that its text can be matched.
 */
#include <set>

#include "game/character/animations/character_animations_binding.h"
#include "game/character/display/character_display.h"
#include "game/character/display/skin_item_display.h"
#include "game/support/game_test.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class SkinsTest : public DatabaseTest {
protected:
    static Handle<CharacterDataAsset> character(std::string name) {
        return KestrumDB::findByPath("db/characters/" + name).as<CharacterDataAsset>();
    }
    // Resolves an item's generated name to its guid. An unknown name throws, so a misspelt or
    // renamed item stops the test here instead of passing on a guid that matches nothing.
    QGuid item(std::string_view name) const {
        for (const auto& each : body->items) {
            if (each.generatedName() == name) return each.guid;
        }
        throw KeyNotFoundException(std::string(name));
    }
    static const Slot& slot(SkeletonComponent& component, std::string_view name) {
        const auto slots = component.skeleton().slots();
        return *std::find_if(slots.begin(), slots.end(), [&](const Slot& each) { return each.name == name; });
    }

    /// A skin item display that tints the parts out of focus red, with a blue dark colour.
    Handle<SkinItemDisplay> itemDisplay() {
        return spawn(R"(
Canvas:
SkinItemDisplay: {skeletonGraphic: Figure, c1: red, c2: blue}
children:
  Figure: {size: [0, 0], SkeletonGraphic: {}}
)")
            ->getComponent<SkinItemDisplay>();
    }

    // GoogleTest builds a new fixture for each test, so this is instantiated anew every time and a
    // test may change its items or flags.
    Handle<CharacterAnimationsBinding> body = instantiate(character("marlo")->animationsBindingTemplate.get());
};

TEST_F(SkinsTest, EveryItemOfEveryCharacterHasItsOwnGuidAndAPicture) {
    // Declared outside the character loop, so a guid shared by two characters fails as well as one
    // repeated within a character.
    std::set<QGuid> guids;
    ASSERT_TRUE(CharacterAnimationConfig::db().size() == 12);
    for (const auto& [asset, config] : CharacterAnimationConfig::db()) {
        Skeleton skeleton(*asset->animationsBindingTemplate->animation->skeletonData);
        for (const auto& [guid, each] : config.byGuid) {
            EXPECT_TRUE(guids.insert(guid).second);
            dress(skeleton, std::span(&each, 1));
            // Some width is demanded only of items that are not defaults and have an attachment
            // suffix; the others may leave the bounds empty.
            EXPECT_TRUE(each.isDefault || !each.attachmentSuffixOpt || skeleton.bounds().width > 0) << toText(each);
        }
    }
}

TEST_F(SkinsTest, TheLaterItemWinsAndBlacklistsEmptySlots) {
    const auto config = CharacterAnimationConfig::a(*body).rightOrThrow();
    // Two hats compete for one slot, and the last guid belongs to no item.
    const std::vector chosen{item("hat crown"), item("hat bucket"), QGuid(1, 2)};
    // There are nine types. The two hats cover one type between them and the unknown guid covers
    // none, so eight defaults are missing.
    EXPECT_EQ(config.defaultPartsOfMissingTypes(chosen).size(), 8u);
    body->setSkin(config.addMissingDefaultParts(chosen));
    // The unknown guid costs one error, but the rest of the skin is still put on: the hat slot
    // below holds the bucket, which came after the crown.
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("item not found")));
    const Slot& hat = slot(*body->animation, "hat");
    EXPECT_EQ(hat.attachment, hat.data->attachments.find("bucket"));
    // The defaults of the other types come first, in type order, so that what was chosen is put on last.
    const auto parts = config.addMissingDefaultParts(std::vector{item("hat bucket")});
    EXPECT_EQ(parts.size(), 9u);
    EXPECT_EQ(parts.front(), item("head default"));
    EXPECT_EQ(parts.back(), item("hat bucket"));

    // The pumpkin head empties the hair slot even though missing types are filled with defaults.
    // The torso check shows that the rest of the body stays dressed.
    body->setSkin(config.addMissingDefaultParts(std::vector{item("head pumpkin")}));
    EXPECT_EQ(slot(*body->animation, "hair").attachment, nullptr);
    EXPECT_NE(slot(*body->animation, "torso").attachment, nullptr);
}

TEST_F(SkinsTest, ASecondDefaultIsReported) {
    // The expected count of 2 relies on this item not being a default already and on its type
    // having one.
    body->items[1].isDefault = true;
    EXPECT_THAT(body->onObjectValidate(),
                ElementsAre(HasSubstr("Should have had 1 default body part, but found 2!\n\nCharacter: marlo")));
}

// Every type wants exactly one default, and that one without a blacklist; the first type that fails says so.
TEST_F(SkinsTest, EachTypeWantsOneDefaultWithAnEmptyBlacklist) {
    // Kept to undo each edit before the next, so that one broken type can't show up in the
    // following check.
    const auto original = body->items;
    const auto defaultOf = [&](SkinItemType type) -> SkinItem& {
        // Returns a reference into body->items, so writing through it changes what is validated.
        // The type must still have a default when this is called.
        return *std::ranges::find_if(body->items, [&](const SkinItem& i) { return i.type == type && i.isDefault; });
    };
    defaultOf(SkinItemType::Hat).isDefault = false;
    EXPECT_THAT(body->onObjectValidate(),
                ElementsAre("Should have had 1 default body part, but found 0!\n\nCharacter: marlo\nType: Hat"));
    body->items = original;
    defaultOf(SkinItemType::Head).blacklistTypes = {SkinItemType::Hair};
    EXPECT_THAT(body->onObjectValidate(),
                ElementsAre("Default part should have empty blacklist\n\nCharacter: marlo\nType: Head"));
    body->items = original;
    // With the list restored nothing is reported, which ties the messages above to the edits.
    EXPECT_THAT(body->onObjectValidate(), testing::IsEmpty());
}

TEST_F(SkinsTest, RandomSkinsKeepTheCountAndLeaveOutExclusiveItems) {
    for (std::uint64_t seed = 1; seed < 50; ++seed) {
        const auto picks = body->randomItems(some<std::uint8_t>(2), false, Rng(Rng::Seed(seed)));
        EXPECT_EQ(picks.size(), 9u);
        // With a count of 2, two of the nine picks differ from the defaults and the other seven
        // are defaults.
        EXPECT_EQ(std::count_if(picks.begin(), picks.end(), [](const SkinItem& i) { return !i.isDefault; }), 2);
        EXPECT_TRUE(std::none_of(picks.begin(), picks.end(), [](const SkinItem& i) { return i.isExclusive(); }));
    }
    // Without a count each type draws from all its items.
    int others = 0;
    for (std::uint64_t seed = 1; seed < 20; ++seed) {
        const auto picks = body->randomItems(None, false, Rng(Rng::Seed(seed)));
        EXPECT_EQ(picks.size(), 9u);
        others += std::count_if(picks.begin(), picks.end(), [](const SkinItem& i) { return !i.isDefault; });
    }
    // Summed over 19 seeds, because a single draw may happen to land on defaults alone.
    EXPECT_GT(others, 0);
}

// Bots of one character look apart, each alike at every spawn, and never in the defaults that a new player wears.
TEST_F(SkinsTest, ABotWearsItemsOfItsOwnDrawnFromItsId) {
    const auto rook = character("rook");
    const auto defaults = rook->animationsBindingTemplate->defaultItems();
    std::set<std::vector<QGuid>> looks;
    for (std::int64_t n = 1; n <= 6; ++n) {
        // Both halves of the guid change with n, so the six bots have six different ids.
        const QGuid bot(0x5a17 * n, 1000 + n);
        const auto items = botSkinItems(*rook, bot);
        EXPECT_EQ(items, botSkinItems(*rook, bot)) << "the same bot, dressed again";
        const auto others = std::ranges::count_if(
            items, [&](const QGuid& item) { return std::ranges::find(defaults, item) == defaults.end(); });
        EXPECT_EQ(others, 3);
        looks.insert(items);
    }
    // The set merges equal looks, so five leaves room for one chance match among the six.
    EXPECT_GE(looks.size(), 5u) << "of six bots";
}

TEST_F(SkinsTest, ADisplayKeepsItsViewOnlyForTheSameCharacterAndRevealsItLate) {
    const auto display = spawn(R"(
ParticleSystem: {duration: 0.5}
CharacterDisplay: {characterParent: ., spawnAnimation: {particles: ., showCharacterAfter: 2s}}
)")
                             ->getComponent<CharacterDisplay>();
    display->setCharacter(character("pip"), {}, nullptr, true);
    const auto first = display->currentChar().get().view;
    EXPECT_FLOAT_EQ(first->transform().localPosition().y, -10);
    // Asking for the same character again must hand back the existing view, not a new one.
    display->setCharacter(character("pip"), {}, nullptr, true);
    EXPECT_EQ(display->currentChar().get().view, first);

    display->startRoutine(display->setCharacterWithSpawnAnimation(character("ohm"), {}, nullptr, true, true));
    // At 0.4 s the old view is already gone, while the new one exists but is inactive.
    step(4, 0.1f);
    EXPECT_FALSE(first);
    EXPECT_FALSE(display->currentChar().get().view->node().activeSelf());
    // Now 0.6 s have passed: beyond the particles' 0.5 s, yet well short of the 2 s in
    // showCharacterAfter. The character shows anyway, so the longer delay does not hold it back.
    step(2, 0.1f);
    EXPECT_TRUE(display->currentChar().get().view->node().activeSelf());
}

TEST_F(SkinsTest, AnItemInFocusFitsTheIconAndTheRestIsTinted) {
    const auto display = itemDisplay();
    auto& graphic = *display->skeletonGraphic;
    display->setSkin(*body, item("backpack wings"), body->defaultItems());
    // White leaves the focused item's colours as they are; the torso, out of focus, takes c1 as
    // its colour and c2 as its dark colour.
    EXPECT_EQ(slot(graphic, "backpack").color, Color::white);
    EXPECT_EQ(slot(graphic, "torso").color, Color::red);
    EXPECT_EQ(slot(graphic, "torso").darkColor, Color::blue);
    EXPECT_TRUE(graphic.tintBlack);
    const float scale = graphic.transform().localScale().x;
    // The left edge of the scaled mesh may not pass -50, the edge of a 100 wide icon centred on
    // zero; the extra 0.01 absorbs float rounding.
    EXPECT_GE(graphic.rectTransform().anchoredPosition().x + graphic.meshBounds().x * scale, -50.01f);
    // The item fills the icon along one side and stays inside it along the other.
    const Rect bounds = graphic.meshBounds();
    EXPECT_LE(bounds.width * scale, 100.01f);
    EXPECT_LE(bounds.height * scale, 100.01f);
    // The longer side sets the scale. A mesh of 200 by 50 would get 0.5 and come out as 100 by 25.
    EXPECT_NEAR(std::max(bounds.width, bounds.height) * scale, 100, 0.01f);

    const auto legs = std::find_if(body->items.begin(), body->items.end(),
                                   [](const SkinItem& each) { return each.type == SkinItemType::Legs; });
    // Stops the test before legs is dereferenced below if no such item exists.
    ASSERT_NE(legs, body->items.end());
    display->setSkin(*body, legs->guid, body->defaultItems());
    EXPECT_EQ(graphic.startingAnimation, body->skinItemLegs);

    display->setSkin(*body, item("hands boxing"), body->defaultItems());
    // With this item in focus the torso is taken off altogether, not merely tinted.
    EXPECT_EQ(slot(graphic, "torso").attachment, nullptr);

    // The two halves 1 and 2 appear in the message as the groups ending in 0001 and 0002. The
    // display still held the boxing hands, so the zero width further down proves that they were
    // removed.
    display->setSkin(*body, QGuid(1, 2), body->defaultItems());
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("could not find item 00000000-0000-0001-0000-000000000002 on "
                                                    "character ")));
    EXPECT_EQ(graphic.meshBounds().width, 0) << "left cleared";
}

TEST_F(SkinsTest, AFullSkinIsFramedBareAndShowsTheHighlightedItemsInFocus) {
    const auto display = itemDisplay();
    auto& graphic = *display->skeletonGraphic;
    body->useFaceAnimForSnapshot = true;
    const auto current = body->qGuidsToItems(body->defaultItems());
    const auto wings = body->qGuidsToItems(std::vector{item("backpack wings")});
    display->setSkinFull(*body, current, wings);
    // Unlike setSkin, the full skin leaves tintBlack off, although the slots still receive their
    // dark colour.
    EXPECT_FALSE(graphic.tintBlack);
    EXPECT_NE(slot(graphic, "backpack").attachment, nullptr);
    EXPECT_EQ(slot(graphic, "backpack").color, Color::white);
    EXPECT_EQ(slot(graphic, "torso").color, Color::red);
    EXPECT_EQ(slot(graphic, "torso").darkColor, Color::blue);
    // Track 1 has an entry because useFaceAnimForSnapshot was set above.
    EXPECT_TRUE(graphic.state().current(1)) << "the face held for the snapshot";
    const float framed = graphic.transform().localScale().x;
    // Rules out an untouched scale of 1, which would let the comparison at the end pass without
    // any framing.
    EXPECT_NE(framed, 1);

    display->setSkinFull(*body, current, {});
    EXPECT_EQ(slot(graphic, "torso").color, Color::white) << "nothing in focus, nothing tinted";
    EXPECT_FLOAT_EQ(graphic.transform().localScale().x, framed) << "framed alike whatever is worn";
}

} // namespace
} // namespace game
