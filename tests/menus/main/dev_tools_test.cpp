#include "menus/main/dev_tools.h"

#include "../../online/records/login_reply.h"
#include "../support/menu_test.h"
#include "platform/engine/input/input.h"

namespace menus {
namespace {

using qel::replays::daily_quests::DailyQuestId;

class CheatsTest : public testing::MenuTest {
protected:
    CheatsTest() {
        const auto login = Config::parseJson(online::fixtures::loginReply()).rightOrThrow();
        state = login.get("state", GameState::parser(MMR{1300}));
    }
    std::shared_ptr<GameState> state;
};

TEST_F(CheatsTest, TheStepComesFromTheControlKeys) {
    using MainScreenCheats::step;
    EXPECT_EQ(step(false, false), some(1));
    EXPECT_EQ(step(false, true), some(-1));
    EXPECT_EQ(step(true, false), None);
    EXPECT_EQ(step(true, true), None);
}

TEST_F(CheatsTest, EachCheatEditsItsCounter) {
    using namespace MainScreenCheats;
    editCurrency(*state, Currency::Soft, some(1));
    EXPECT_EQ(state->user()->softCurrency, 200);
    editCurrency(*state, Currency::Soft, some(-1));
    EXPECT_EQ(state->user()->softCurrency, 100);
    editCurrency(*state, Currency::Hard, None);
    EXPECT_EQ(state->user()->hardCurrency, 0);
    editCurrency(*state, Currency::SkinTokens, some(-1));
    EXPECT_EQ(state->user()->skinTokens, -95);

    // The easy quest has no progress: 0, then 1. The hard one holds 6: cut, then stepped.
    editQuest(*state, DailyQuestId::Easy, some(1));
    EXPECT_EQ(state->user()->dailyQuests.get(DailyQuestId::Easy).progress.get().current, 0);
    editQuest(*state, DailyQuestId::Easy, some(1));
    EXPECT_EQ(state->user()->dailyQuests.get(DailyQuestId::Easy).progress.get().current, 1);
    editQuest(*state, DailyQuestId::Medium, some(-1));
    EXPECT_EQ(state->user()->dailyQuests.get(DailyQuestId::Medium).progress.get().current, 4);
    editQuest(*state, DailyQuestId::Medium, None);
    EXPECT_EQ(state->user()->dailyQuests.get(DailyQuestId::Medium).progress.get().current, 0);

    const auto character = UpgradableGuid::fromString(online::fixtures::characterId);
    editXP(*state, character, some(1));
    EXPECT_EQ(state->upgradableState(character).xp.value, 350u);
    for (int i = 0; i < 5; ++i) editXP(*state, character, some(-1));
    EXPECT_EQ(state->upgradableState(character).xp.value, 0u);
}

TEST_F(CheatsTest, TheButtonsAreCopiesOfTheLabelAndEditThroughTheSession) {
    const auto root = SceneNode::create("Dev");
    const auto label = SceneNode::create("Add", root);
    label->addComponent<Text>();
    int edits = 0;
    MainScreenCheats::addButtons(tracker, label->getComponent<Text>(), *GameConfigAsset::instance(),
                                 [&](const std::function<void(GameState&)>& edit) {
                                     ++edits;
                                     edit(*state);
                                 });
    EXPECT_FALSE(label->activeSelf());
    const auto& config = *GameConfigAsset::instance();
    const auto children = root->children();
    ASSERT_EQ(children.size(), 1 + 6 + config.weapons.allWeapons().size() + config.charactersData.characters.size());
    EXPECT_EQ(children[1]->getComponent<Text>()->text(), "SC");
    click(children[1]);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(state->user()->softCurrency, 200);

    // With a control key held while clicking: Left Ctrl takes 100 away, Right Ctrl sets the counter to 0.
    const struct {
        Option<KeyCode> held;
        std::int32_t soft;
    } cases[] = {{some(KeyCode::LeftControl), 100}, {None, 200}, {some(KeyCode::RightControl), 0}, {None, 100}};
    for (const auto& [held, soft] : cases) {
        if (held) InputFeed::key(held.get(), true);
        step();
        click(children[1]);
        EXPECT_EQ(state->user()->softCurrency, soft) << (held ? toText(held.get()) : "no key");
        if (held) InputFeed::key(held.get(), false);
        step();
    }
}

} // namespace
} // namespace menus
