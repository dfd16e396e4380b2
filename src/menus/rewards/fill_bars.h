#pragma once

#include "game/screens/rewards/reward_step.h"
#include "menus/rewards/fill_bar_controller.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/metagame/economy/level_formula.h"
#include "progression/metagame/economy/level_rewards.h"

namespace menus {

/// The experience bar: "LVL n" and a level-up timeline at each level reached.
class FillXPBarController final : public FillBarControllerBase {
public:
    Handle<Text> progressText, progressLevelText;
    Handle<TimelineAsset> levelUpDirectorAsset;
    Handle<TimelinePlayer> levelUpDirector;
    QEL_DERIVED_FIELDS(FillBarControllerBase, storedAs(progressText, "_progressText"),
                       storedAs(progressLevelText, "_progressLevelText"),
                       storedAs(levelUpDirectorAsset, "_levelUpDirectorAsset"),
                       storedAs(levelUpDirector, "_levelUpDirector"))

    class Init;
};

class FillXPBarController::Init final : public FillBarControllerBase::Init<game::XP> {
public:
    /// Counted from 1.
    using OnLevel = std::function<void(std::uint32_t levelReached)>;

    Init(Handle<FillXPBarController> backing, game::XP toGive, game::LevelFormula levelFormula, game::XP initial,
         bool isDoubled, IDisposableTracker& tracker, bool resetZeroStateAfterLevelUp, OnLevel onBarFilled);

    BarFillValues calculateValues(game::XP value) override;
    game::XP toValue(std::int32_t value) const override { return {static_cast<std::uint32_t>(std::max(value, 0))}; }
    std::int32_t getInt(game::XP value) const override {
        return static_cast<std::int32_t>(std::min<std::uint32_t>(value.value, INT32_MAX));
    }
    /// "LVL n" counted from 1, then the action with that level.
    void maybeSetLevelText(const BarFillValues& values) override;
    void setProgressText(std::int32_t now, std::int32_t next) override;
    void setProgressTextEmpty() override { xpBar_->progressText->setText(""); }
    /// The level-up timeline after its editor-set delay.
    Routine filledBarEffect() override;

private:
    Handle<FillXPBarController> xpBar_;
    game::LevelFormula levelFormula_;
    OnLevel onLevel_;
};

/// The token bar: a count against a fixed maximum.
class FillTokensBarController final : public FillBarControllerBase {
public:
    Handle<Text> plusText_, progressText_;
    QEL_DERIVED_FIELDS(FillBarControllerBase, storedAs(plusText_, "_plusText"),
                       storedAs(progressText_, "_progressText"))

    Text& plusText() const { return *plusText_; }
    Text& progressText() const { return *progressText_; }

    class Init;
    class InitWithNoMax;
};

class FillTokensBarController::Init : public FillBarControllerBase::Init<std::int32_t> {
public:
    /// Stops at the first fill-up; "+n" shows the amount when there is one.
    Init(Handle<FillTokensBarController> backing, std::int32_t toGive, std::int32_t initial, std::int32_t max,
         bool isDoubled, IDisposableTracker& tracker, bool clampToMax, std::function<void()> onBarFilled);

    BarFillValues calculateValues(std::int32_t value) override { return {value, max, value >= max ? 1 : 0}; }
    std::int32_t toValue(std::int32_t value) const override { return value; }
    std::int32_t getInt(std::int32_t value) const override { return value; }
    void setProgressText(std::int32_t now, std::int32_t next) override;
    void setProgressTextEmpty() override { tokens_->progressText().setText(""); }

    const std::int32_t max;

protected:
    Handle<FillTokensBarController> tokens_;
};

/// A count with no target: the label shows the count alone and the bar stays near empty.
class FillTokensBarController::InitWithNoMax final : public FillTokensBarController::Init {
public:
    InitWithNoMax(Handle<FillTokensBarController> backing, std::int32_t toGive, std::int32_t initial, bool isDoubled,
                  IDisposableTracker& tracker)
        : Init(backing, toGive, initial, 0, isDoubled, tracker, false, nullptr) {}

    BarFillValues calculateValues(std::int32_t value) override { return {value, INT32_MAX, 1}; }
    void setProgressText(std::int32_t now, std::int32_t next) override;
};

/// A reward step that owns one bar's runtime part; `images` show the rewarded item.
class FillBarStep : public game::RewardStepWithDoubler {
public:
    std::vector<Handle<Image>> images;
    Color x2Color_ = Color::white;
    QEL_DERIVED_FIELDS(game::RewardStepWithDoubler, images, storedAs(x2Color_, "_x2Color"))

    Color x2Color() const { return x2Color_; }

    class Init;
};

class FillBarStep::Init : public game::RewardStepWithDoubler::Init {
public:
    Init(Handle<FillBarStep> backing, Option<Handle<Sprite>> spriteOverride);

    /// Also shows the override on every image.
    void start() override;
    /// Empty until the step starts.
    const std::shared_ptr<FillBarControllerBase::InitCore>& init() const { return init_; }

protected:
    Handle<FillBarStep> fillBacking_;
    Option<Handle<Sprite>> spriteOverride_;
    std::shared_ptr<FillBarControllerBase::InitCore> init_;
};

/// An item's experience: its name, "+n" and the bar.
class FillXPBarStep : public FillBarStep {
public:
    Handle<FillXPBarController> xpAndLevelBar;
    Handle<Text> title_, plusXPText_;
    Handle<TimelinePlayer> directorPlusXP_;
    Handle<TimelineAsset> playableStartPlusXP_;
    game::TimelineAssetOption playableEndPlusXP_;
    qel::lib::Duration delayToShowAddedXP_{100}, delayToShowAddedXPDoubled_{100}, delayBeforeStartingToAddXPToBar_{100};
    QEL_DERIVED_FIELDS(FillBarStep, storedAs(xpAndLevelBar, "_xpAndLevelBar"), storedAs(title_, "_title"),
                       storedAs(plusXPText_, "_plusXPText"), storedAs(directorPlusXP_, "_directorPlusXP"),
                       storedAs(playableStartPlusXP_, "_playableStartPlusXP"),
                       storedAs(playableEndPlusXP_, "_playableEndPlusXP"),
                       storedAs(delayToShowAddedXP_, "_delayToShowAddedXP"),
                       storedAs(delayToShowAddedXPDoubled_, "_delayToShowAddedXPDoubled"),
                       storedAs(delayBeforeStartingToAddXPToBar_, "_delayBeforeStartingToAddXPToBar"))

    class Init;
};

class FillXPBarStep::Init : public FillBarStep::Init {
public:
    Init(Handle<FillXPBarStep> backing, std::string title, game::XP toGive, game::LevelFormula levelFormula,
         game::XP initial, Option<Handle<Sprite>> spriteOverride, bool isDoubled, IDisposableTracker& tracker,
         bool resetZeroStateAfterLevelUp, FillXPBarController::Init::OnLevel onBarFilled);

    /// Shows the title and "+n", the badge when doubled, and builds the bar at its starting value.
    void start() override;

protected:
    Handle<FillXPBarStep> xpBacking_;
    std::string title_;
    game::XP toGive_;
    game::XP initial_;
    bool isDoubled_;
    IDisposableTracker* tracker_;
    game::LevelFormula levelFormula_;
    bool resetZeroStateAfterLevelUp_;
    FillXPBarController::Init::OnLevel onBarFilled_;
};

/// The character's experience after a match, with the research tokens of the level reached.
class FillBarStepCharacter final : public FillXPBarStep {
public:
    Handle<Text> x2Text, researchTokensText;
    QEL_DERIVED_FIELDS(FillXPBarStep, storedAs(x2Text, "_x2Text"), storedAs(researchTokensText, "_researchTokensText"))

    class Init;
};

class FillBarStepCharacter::Init final : public FillXPBarStep::Init {
public:
    /// Registers with `tracker`.
    Init(Handle<FillBarStepCharacter> backing, std::string title, game::XP toGive, game::LevelFormula levelFormula,
         game::XP initial, bool isDoubled, IDisposableTracker& tracker,
         game::ResearchTokensPerLevelUp researchTokensPerLevelUp);

    void start() override;
    /// The "+XP" label in, the pauses, the count; then the normal speed again.
    Routine updateInnerFrameRoutine() override;

    FillBarStepCharacter& backing() const { return *character_; }

private:
    Handle<FillBarStepCharacter> character_;
};

/// One weapon's slot of the weapons step.
class FillBarStepWeapon final : public FillXPBarStep {
public:
    QEL_DERIVED_FIELDS(FillXPBarStep)

    class Init;
};

class FillBarStepWeapon::Init final : public FillXPBarStep::Init {
public:
    Init(Handle<FillBarStepWeapon> backing, std::string title, game::XP toGive, game::LevelFormula levelFormula,
         game::XP initial, Option<Handle<Sprite>> spriteOverride, bool isDoubled, IDisposableTracker& tracker,
         std::function<bool()> continuePlayingLocal);

    /// Also stops when the weapons step is skipped.
    bool continuePlaying() override { return FillXPBarStep::Init::continuePlaying() && continuePlayingLocal_(); }
    Routine updateInnerFrameRoutine() override;

private:
    std::function<bool()> continuePlayingLocal_;
};

/// Weapon experience after a match, one slot per weapon shown at once.
class WeaponsXPStep final : public game::RewardStep {
public:
    std::vector<Handle<FillBarStepWeapon>> weaponSlots;
    qel::lib::Duration delayBetweenEveryItem, delayBeforeCounting, delayBeforeExitAnim, delayBetweenEveryItemCount;
    QEL_DERIVED_FIELDS(game::RewardStep, storedAs(weaponSlots, "_weaponSlots"),
                       storedAs(delayBetweenEveryItem, "_delayBetweenEveryItem"),
                       storedAs(delayBeforeCounting, "_delayBeforeCounting"),
                       storedAs(delayBeforeExitAnim, "_delayBeforeExitAnim"),
                       storedAs(delayBetweenEveryItemCount, "_delayBetweenEveryItemCount"))

    std::size_t weaponSlotsCount() const { return weaponSlots.size(); }

    struct WeaponWithXP {
        game::RangedWeaponDataLink weaponDataLink;
        std::uint32_t xpNow = 0;
        std::uint32_t xpToGive = 0;
        QEL_RECORD(WeaponWithXP, weaponDataLink, xpNow, xpToGive)
    };

    class Init;
};

class WeaponsXPStep::Init final : public game::RewardStep::Init {
public:
    /// Registers with `tracker`.
    Init(Handle<WeaponsXPStep> backing, std::vector<WeaponWithXP> weaponXps, bool isDoubled,
         IDisposableTracker& tracker);

    /// Hides every slot.
    void reset();
    /// The slots in one after another, the counts one after another, then all out together.
    Routine updateFrameRoutine() override;
    /// The slots' runtime parts of the running routine.
    const std::vector<std::unique_ptr<FillBarStepWeapon::Init>>& weapons() const { return weapons_; }

private:
    Handle<WeaponsXPStep> weaponsBacking_;
    std::vector<WeaponWithXP> weaponXps_;
    bool isDoubled_;
    IDisposableTracker* tracker_;
    std::vector<std::unique_ptr<FillBarStepWeapon::Init>> weapons_;
};

} // namespace menus
