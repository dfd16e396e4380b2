/*
 * Builds a set of cheat buttons and holds the edits they make to a GameState. A click reads the
 * Ctrl keys, turns them into a Step and hands the caller's editState a function that applies the
 * button's edit with that step. An empty step means a reset to 0 in each edit, and the others add
 * or subtract a scaled amount within the limits of the stored type.
 */
#include "menus/main/dev_tools.h"

#include <limits>

#include "platform/engine/input/input.h"
#include "platform/engine/ui/graphics/image.h"
#include "toolkit/nodes/ui_exts.h"
#include "toolkit/widgets/layouts.h"

namespace menus::MainScreenCheats {

using qel::replays::daily_quests::DailyQuestId;
using qel::replays::daily_quests::QuestProgress;

Step step(bool rightCtrlHeld, bool leftCtrlHeld) {
    // Checked first, so Right Ctrl wins when both keys are held.
    if (rightCtrlHeld) return None;
    return some<std::int32_t>(leftCtrlHeld ? -1 : 1);
}

Step currentStep() { return step(Input::getKey(KeyCode::RightControl), Input::getKey(KeyCode::LeftControl)); }

std::int32_t stepped(std::int32_t value, const Step& step, std::int32_t scale) {
    if (step.isNone()) return 0;
    // Summed in 64 bits so that the clamp sees the true result: 2147483600 plus 100 gives
    // 2147483700, which is then cut to 2147483647.
    const std::int64_t next = static_cast<std::int64_t>(value) + static_cast<std::int64_t>(step.get()) * scale;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(next, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void editCurrency(GameState& state, Currency currency, const Step& step) {
    auto& user = *state.user();
    // A reference into the user record, so the assignment below changes the state itself. There is
    // no floor at 0 here, unlike in editXP: 40 with Left Ctrl held becomes -60.
    auto& value = currency == Currency::Soft   ? user.softCurrency
                  : currency == Currency::Hard ? user.hardCurrency
                                               : user.skinTokens;
    value = stepped(value, step, 100);
}

void editQuest(GameState& state, DailyQuestId quest, const Step& step) {
    auto& user = *state.user();
    const auto& progress = user.dailyQuests.get(quest).progress;
    // Without progress the result is 0 whatever the step, so the first click only creates the
    // progress and the next one moves it. A current value of 2.7 is cut to 2 and becomes 3 on a
    // plain click.
    const float next =
        progress.isNone()
            ? 0.f
            : static_cast<float>(
                  stepped(static_cast<std::int32_t>(std::clamp(progress.get().current, static_cast<float>(INT32_MIN),
                                                               static_cast<float>(INT32_MAX))),
                          step, 1));
    // The quests are replaced by an updated value. A reset stores a progress of 0 rather than
    // removing the progress.
    user.dailyQuests = user.dailyQuests.withQuestProgress(quest, some(QuestProgress{next}));
}

void editXP(GameState& state, const UpgradableGuid& upgradable, const Step& step) {
    auto current = state.upgradableState(upgradable);
    // The signed 64-bit sum can go below zero before the clamp: 50 XP with Left Ctrl held gives
    // -50, stored as 0.
    const std::int64_t xp = step.isNone() ? 0 : static_cast<std::int64_t>(current.xp.value) + 100 * step.get();
    current.xp = XP{static_cast<std::uint32_t>(std::clamp<std::int64_t>(xp, 0, UINT32_MAX))};
    // The edit was made on a local value, so it has no effect on the state until it is written
    // back here.
    state.updateUpgradableState(current);
}

void addButtons(IDisposableTracker& tracker, Handle<Text> label, const GameConfigAsset& config, EditState editState) {
    const auto parent = label->node().parent();
    const auto textButton = [&](std::string name, std::function<void(GameState&, const Step&)> edit) {
        const auto copy = instantiate(Handle<SceneNode>(&label->node()), parent);
        copy->setActive(true);
        copy->getComponent<Text>()->setText(name);
        // The handler outlives this call, so it captures editState and edit by value; only the
        // enclosing lambda, used just within this function, captures by reference.
        UIExts::uiClick(copy).subscribe(tracker, [editState, edit](Unit) {
            // Read before editState is called, so the edit uses the keys held at the click even if
            // the function is run later.
            const auto now = currentStep();
            editState([&](GameState& state) { edit(state, now); });
        });
    };
    textButton("SC", [](GameState& s, const Step& st) { editCurrency(s, Currency::Soft, st); });
    textButton("HC", [](GameState& s, const Step& st) { editCurrency(s, Currency::Hard, st); });
    textButton("ST", [](GameState& s, const Step& st) { editCurrency(s, Currency::SkinTokens, st); });
    textButton("Qe", [](GameState& s, const Step& st) { editQuest(s, DailyQuestId::Easy, st); });
    textButton("Qm", [](GameState& s, const Step& st) { editQuest(s, DailyQuestId::Medium, st); });
    textButton("Qh", [](GameState& s, const Step& st) { editQuest(s, DailyQuestId::Hard, st); });

    // These buttons are built from scratch instead of copied from the label, and each handler
    // keeps its own copy of the guid.
    const auto imageButton = [&](const UpgradableGuid& guid, Handle<Sprite> sprite) {
        const auto node = SceneNode::create("Cheat XP", parent);
        node->addComponent<Image>()->setSprite(sprite);
        node->addComponent<UIDownScale>();
        UIExts::uiClick(node).subscribe(tracker, [editState, guid](Unit) {
            const auto now = currentStep();
            editState([&](GameState& state) { editXP(state, guid, now); });
        });
    };
    for (const auto& weapon : config.weapons.allWeapons()) imageButton(weapon->guid, weapon->tokenSprite);
    for (const auto& character : config.charactersData.characters) imageButton(character->guid, character->tokenSprite);
    // The label only serves as a template. Its copies are siblings that were activated one by one,
    // so hiding it leaves them visible.
    label->node().setActive(false);
}

} // namespace menus::MainScreenCheats
