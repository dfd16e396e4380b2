/*
 * Checks the cheats that step or reset a player's currencies, quest progress and XP, first by
 * calling the edit functions and then by clicking the buttons made from a label. The state is
 * parsed from a sample login reply, so the expected numbers rest on that sample and on the edits
 * made earlier in the same test. Held keys are fed through InputFeed, with a step after each
 * change.
 */
#include "menus/main/dev_tools.h"

#include "../../online/records/login_reply.h"
#include "../support/menu_test.h"
#include "platform/engine/input/input.h"
#include "platform/engine/ui/graphics/image.h"

namespace menus {
namespace {

using qel::replays::daily_quests::DailyQuestId;

class CheatsTest : public testing::MenuTest {
protected:
    CheatsTest() {
        const auto login = Config::parseJson(online::fixtures::loginReply()).rightOrThrow();
        // Parsed anew for each test, so edits never carry over from one test to the next.
        state = login.get("state", GameState::parser(MMR{1300}));
    }
    std::shared_ptr<GameState> state;
};

TEST_F(CheatsTest, TheStepComesFromTheControlKeys) {
    using MainScreenCheats::step;
    EXPECT_EQ(step(false, false), some(1));
    EXPECT_EQ(step(false, true), some(-1));
    // None means reset to 0, and a true first argument wins whatever the second one is.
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
    // The sample holds 5 tokens and a step is 100: 5 - 100 = -95. Currencies have no floor at
    // zero, unlike XP below.
    EXPECT_EQ(state->user()->skinTokens, -95);

    // The easy quest has no progress: 0, then 1. The hard one holds 6: cut, then stepped.
    editQuest(*state, DailyQuestId::Easy, some(1));
    EXPECT_EQ(state->user()->dailyQuests.get(DailyQuestId::Easy).progress.get().current, 0);
    editQuest(*state, DailyQuestId::Easy, some(1));
    EXPECT_EQ(state->user()->dailyQuests.get(DailyQuestId::Easy).progress.get().current, 1);
    editQuest(*state, DailyQuestId::Medium, some(-1));
    // One step down from 5; the button test steps up from the same 5 and gets 6.
    EXPECT_EQ(state->user()->dailyQuests.get(DailyQuestId::Medium).progress.get().current, 4);
    editQuest(*state, DailyQuestId::Medium, None);
    // A reset leaves a progress of 0, not an absent progress.
    EXPECT_EQ(state->user()->dailyQuests.get(DailyQuestId::Medium).progress.get().current, 0);

    const auto character = UpgradableGuid::fromString(online::fixtures::characterId);
    editXP(*state, character, some(1));
    EXPECT_EQ(state->upgradableState(character).xp.value, 350u);
    // At 100 XP a step, 350 would pass zero on the fourth press, so this shows that the value
    // stops at 0.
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
    // The hidden label stays as child 0, followed by six text buttons, then a picture for each
    // weapon and each character. The indices used below rely on this order.
    ASSERT_EQ(children.size(), 1 + 6 + config.weapons.allWeapons().size() + config.charactersData.characters.size());
    EXPECT_EQ(children[1]->getComponent<Text>()->text(), "SC");
    click(children[1]);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(state->user()->softCurrency, 200);

    // With a control key held while clicking: Left Ctrl takes 100 away, Right Ctrl sets the counter to 0.
    const struct {
        Option<KeyCode> held;
        // The cases build on each other, starting from 200: minus 100 is 100, plus 100 is 200, the
        // reset gives 0, and plus 100 is 100.
        std::int32_t soft;
    } cases[] = {{some(KeyCode::LeftControl), 100}, {None, 200}, {some(KeyCode::RightControl), 0}, {None, 100}};
    for (const auto& [held, soft] : cases) {
        if (held) InputFeed::key(held.get(), true);
        // The key change needs a step before the click, and its release another, or the next case
        // could still see the key held.
        step();
        click(children[1]);
        EXPECT_EQ(state->user()->softCurrency, soft) << (held ? toText(held.get()) : "no key");
        if (held) InputFeed::key(held.get(), false);
        step();
    }

    // Each text button edits its own counter alone; an absent quest progress shows as -1.
    const auto counters = [&] {
        const auto& user = *state->user();
        std::vector<float> values{float(user.softCurrency), float(user.hardCurrency), float(user.skinTokens)};
        for (const auto quest : {DailyQuestId::Easy, DailyQuestId::Medium, DailyQuestId::Hard}) {
            const auto& progress = user.dailyQuests.get(quest).progress;
            // Tells an absent progress from one of 0, so the first press on Qe is seen to go from
            // -1 to 0.
            values.push_back(progress ? progress.get().current : -1.f);
        }
        return values;
    };
    // In the same order as counters(), which the shared index i relies on. SC starts from the 100
    // that the key cases left.
    const std::vector<std::pair<std::string, float>> buttons{{"SC", 200}, {"HC", 97}, {"ST", 105},
                                                             {"Qe", 0},   {"Qm", 6},  {"Qh", 0}};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto& [name, after] = buttons[i];
        ASSERT_EQ(children[1 + i]->getComponent<Text>()->text(), name);
        // Read again before each click and compared whole, so a button that also changed another
        // counter would fail.
        auto expected = counters();
        expected[i] = after;
        click(children[1 + i]);
        EXPECT_EQ(counters(), expected) << name;
    }

    // Then a picture for each weapon and each character, showing its token, adding to its XP by the keys held.
    const auto weapons = config.weapons.allWeapons();
    // The first weapon and the last character are the two ends of the row of pictures, so a wrong
    // order or a missing picture shows up.
    const std::vector<std::pair<UpgradableGuid, Handle<Sprite>>> pictures{
        {weapons.front()->guid, weapons.front()->tokenSprite},
        {config.charactersData.characters.back()->guid, config.charactersData.characters.back()->tokenSprite}};
    // The label and the six text buttons take indices 0 to 6.
    const std::size_t firstPicture = 7;
    for (const auto& [guid, token] : pictures) {
        const auto node = children[guid == pictures[0].first ? firstPicture : children.size() - 1];
        EXPECT_EQ(node->getComponent<Image>()->sprite(), token);
        const auto xp = state->upgradableState(guid).xp.value;
        click(node);
        EXPECT_EQ(state->upgradableState(guid).xp.value, xp + 100);
        InputFeed::key(KeyCode::LeftControl, true);
        step();
        click(node);
        InputFeed::key(KeyCode::LeftControl, false);
        step();
        // Adding 100 and taking 100 away must return to the starting value, whatever XP the sample
        // gives this item.
        EXPECT_EQ(state->upgradableState(guid).xp.value, xp);
    }
}

} // namespace
} // namespace menus
