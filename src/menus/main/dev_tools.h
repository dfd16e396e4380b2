#pragma once

#include "menus/base.h"
#include "online/records/state/game_state.h"
#include "platform/engine/text/text.h"
#include "progression/data/assets/game_config_asset.h"
#include "reactive/trackers/disposable_tracker.h"
#include "records/quests/daily_quests.h"

// The main screen's cheats for the game's developers: they edit the local copy of the player state only.
namespace menus::MainScreenCheats {

/// The edit of one click: none sets the counter to 0 (Right Ctrl held), else -1 (Left Ctrl held) or +1.
using Step = Option<std::int32_t>;
Step step(bool rightCtrlHeld, bool leftCtrlHeld);
/// From the keyboard now.
Step currentStep();

/// `value` plus `scale` times the step, or 0; saturating.
std::int32_t stepped(std::int32_t value, const Step& step, std::int32_t scale);

enum class Currency : std::uint8_t { Soft, Hard, SkinTokens };
/// 100 a step.
void editCurrency(GameState& state, Currency currency, const Step& step);
/// A quest without progress gets 0, then the step is added (the current value cut to a whole number first).
void editQuest(GameState& state, qel::replays::daily_quests::DailyQuestId quest, const Step& step);
/// 100 XP a step, never below 0.
void editXP(GameState& state, const UpgradableGuid& upgradable, const Step& step);

using EditState = std::function<void(const std::function<void(GameState&)>&)>;

/// The text buttons (SC, HC, ST, Qe, Qm, Qh) as copies of `label` beside it, then one image button per weapon
/// (starting weapons first) and per character; hides `label`. Clicks edit through `editState` until `tracker` ends.
void addButtons(IDisposableTracker& tracker, Handle<Text> label, const GameConfigAsset& config, EditState editState);

} // namespace menus::MainScreenCheats
