/*
 * Follows the choice of a character from a stored index through the list to the click that changes
 * it. Building a scene wakes a SkinSelect, which makes an item for each character in the database
 * and enlarges the selected one to 1.2. The index lives in a static preference that outlives the
 * list, so a later list starts from it, and each test that builds one sets it first.
 */
#include "online/progress/skin_select.h"

#include <gmock/gmock.h>

#include "game/support/game_test.h"
#include "online/session/registration.h"
#include "platform/engine/ui/events/pointer_event.h"

namespace online {
namespace {

// Only indexes from 0 to count - 1 are kept. With 3 characters, 2 stays 2, while 3 and -1 fall
// back to 0; with an empty list there is no first one either, so the result is None.
TEST(SkinSelect, AStoredIndexOutsideTheListSelectsTheFirstCharacter) {
    const std::tuple<std::int32_t, std::size_t, Option<std::size_t>> cases[] = {
        {0, 3, some(std::size_t{0})},
        {2, 3, some(std::size_t{2})},
        {3, 3, some(std::size_t{0})},
        {-1, 3, some(std::size_t{0})},
        {0, 0, None},
    };
    for (const auto& [stored, count, expected] : cases)
        EXPECT_EQ(SkinSelect::indexToSelect(stored, count), expected) << stored << " of " << count;
}

class SkinSelectList : public game::DatabaseTest {
protected:
    // The scene text names its components, so their types are registered before anything is
    // spawned.
    SkinSelectList() { registerOnlineTypes(); }

    Handle<SkinSelect> build() {
        // The list builds itself as it wakes.
        const auto node = spawn(R"(
Canvas:
children:
  List:
    SkinSelect: {itemTemplate: Item}
    children:
      Item: {Image: , UIClickForwarder: , SkinSelectItem: {_image: ., _uiClickForwarder: .}})");
        return node->find("List")->getComponent<SkinSelect>();
    }
};

TEST_F(SkinSelectList, AStaleIndexSelectsTheFirstCharacterAndStoresIt) {
    SkinSelect::skinPrefVal().setValue(99);
    const auto list = build();
    ASSERT_FALSE(list->items().empty());
    EXPECT_EQ(list->selected(), list->items()[0]);
    EXPECT_FLOAT_EQ(list->items()[0]->transform().localScale().x, 1.2f);
    // The fallback is written back, so 99 does not remain in the preference.
    EXPECT_EQ(SkinSelect::skinPrefVal().value(), 0);
    // The template node serves only as a pattern and is switched off, or it would show beside the
    // real items.
    EXPECT_FALSE(list->itemTemplate->node().activeSelf());
}

TEST_F(SkinSelectList, AClickedTokenAloneGrowsAndIsSelectedAgainInTheNextList) {
    SkinSelect::skinPrefVal().setValue(0);
    const auto list = build();
    const auto characters = KestrumDB::AllOf<CharacterDataAsset>();
    const auto& items = list->items();
    ASSERT_GE(characters.size(), 2u);
    ASSERT_EQ(items.size(), characters.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->characterSkinAsset, characters[i]) << "in the database's order";
        EXPECT_EQ(items[i]->image_->sprite(), characters[i]->tokenSprite) << i;
        EXPECT_EQ(items[i]->link(), characters[i]->guid.asString());
    }
    EXPECT_EQ(list->selected(), items[0]);

    // The click goes through the forwarder, as a pointer's would, so the wiring between forwarder,
    // item and list is tested too.
    const auto click = [](const Handle<SkinSelectItem>& item) {
        PointerEventData data;
        item->uiClickForwarder_->handlePointerClick(data);
    };
    const auto scales = [&] {
        std::vector<float> each;
        for (const auto& item : items) each.push_back(item->transform().localScale().x);
        return each;
    };
    std::vector<float> expected(items.size(), 1.f);
    expected[1] = 1.2f;
    click(items[1]);
    EXPECT_EQ(list->selected(), items[1]);
    EXPECT_EQ(scales(), expected) << "the first one shrank back";
    EXPECT_EQ(SkinSelect::skinPrefVal().value(), 1);
    // Clicking the selected item again must change nothing: a toggle would deselect it, and
    // scaling by multiplication would give 1.44.
    click(items[1]);
    EXPECT_EQ(list->selected(), items[1]);
    EXPECT_EQ(scales(), expected);
    EXPECT_EQ(SkinSelect::skinPrefVal().value(), 1);

    // A second list has only the preference to learn the choice from.
    const auto next = build();
    EXPECT_EQ(next->selected(), next->items()[1]);
    EXPECT_FLOAT_EQ(next->items()[1]->transform().localScale().x, 1.2f);
    EXPECT_FLOAT_EQ(next->items()[0]->transform().localScale().x, 1.f);
}

} // namespace
} // namespace online
