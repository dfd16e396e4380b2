#include "online/progress/skin_select.h"

#include <gmock/gmock.h>

#include "game/support/game_test.h"
#include "online/session/registration.h"

namespace online {
namespace {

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
    EXPECT_EQ(SkinSelect::skinPrefVal().value(), 0);
    EXPECT_FALSE(list->itemTemplate->node().activeSelf());
}

} // namespace
} // namespace online
