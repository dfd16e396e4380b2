#pragma once

#include "menus/framework/event_stream.h"
#include "menus/rewards/single_item_steps.h"
#include "menus/widgets/small_widgets.h"
#include "online/records/state/chest_keys.h"
#include "progression/data/assets/game_config_asset.h"

namespace menus {

/// Every currency a reward adds, side by side (soft, hard, skin tokens, research tokens, doublers): they enter one
/// after another, then each currency's tokens fly to its counter in the top bar, one currency after another.
class CurrencyStep final : public game::RewardStep {
public:
    Handle<SingleItemWithTextStep> softCurrencySlot, hardCurrencySlot, skinTokensSlot, researchTokensSlot, doublersSlot;
    qel::lib::Duration delayBetweenEveryItem, delayBeforeExitAnim, delayBetweenEveryItemCount, delayBeforeItemExitAnim,
        particlesDuration;
    Handle<game::ParticleTokenController> particlesController;
    QEL_DERIVED_FIELDS(game::RewardStep, softCurrencySlot, hardCurrencySlot, skinTokensSlot, researchTokensSlot,
                       doublersSlot, storedAs(delayBetweenEveryItem, "_delayBetweenEveryItem"),
                       storedAs(delayBeforeExitAnim, "_delayBeforeExitAnim"),
                       storedAs(delayBetweenEveryItemCount, "_delayBetweenEveryItemCount"),
                       storedAs(delayBeforeItemExitAnim, "_delayBeforeItemExitAnim"),
                       storedAs(particlesDuration, "_particlesDuration"), particlesController)

    /// An amount added and the amount owned before.
    struct TokenItem {
        std::int32_t countAdded = 0;
        std::int32_t countOwn = 0;
        QEL_RECORD(TokenItem, countAdded, countOwn)

        /// A slot whose tokens fly as the slot's own picture.
        std::unique_ptr<SingleItemWithTextStep::Init> setup(Handle<SingleItemWithTextStep> backing,
                                                            IDisposableTracker& tracker, game::TokenParticle particle,
                                                            Option<Handle<Text>> maybeOwningText) const;
    };

    class Init;
};

class CurrencyStep::Init final : public game::RewardStep::Init {
public:
    /// The counters the tokens fly to, and the templates of where they fly.
    struct Targets {
        Handle<Text> doublersText, softText, hardText, researchTokensText, skinTokensText;
        game::TokenParticle addSoftCurrencyParticle, addHardCurrencyParticle, addDoublersParticle,
            addSkinTokensParticle, addResearchTokensParticle;
    };

    /// Registers with `tracker`. Absent currencies get no slot.
    Init(Handle<CurrencyStep> backing, Option<TokenItem> soft, Option<TokenItem> hard, Option<TokenItem> doublers,
         Option<TokenItem> researchTokens, Option<TokenItem> skins, IDisposableTracker& tracker, Targets targets);

    /// Hides all five slots.
    void reset() const;
    Routine updateFrameRoutine() override;
    /// The present currencies' slots in their fixed order, built on first use.
    const std::vector<std::unique_ptr<SingleItemWithTextStep::Init>>& inits();

private:
    Handle<CurrencyStep> currency_;
    Option<TokenItem> soft_, hard_, doublers_, researchTokens_, skins_;
    IDisposableTracker* tracker_;
    Targets targets_;
    bool built_ = false;
    std::vector<std::unique_ptr<SingleItemWithTextStep::Init>> inits_;
};

/// The chest kind and count won.
class ChestsStep final : public game::RewardStepAnimated {
public:
    Handle<Image> image;
    Handle<Text> title;
    QEL_DERIVED_FIELDS(game::RewardStepAnimated, image, title)

    struct ChestAndCount {
        game::GameConfigAsset::Chest chest;
        std::int32_t count = 0;
        QEL_RECORD(ChestAndCount, chest, count)
    };

    class Init;
};

class ChestsStep::Init final : public game::RewardStepAnimated::Init {
public:
    /// Registers with `tracker`.
    Init(Handle<ChestsStep> backing, const ChestAndCount& chestAndCount, IDisposableTracker& tracker);
};

/// A chest slot: key price, picture, name, an information button, a red dot once the keys have become enough, and a
/// two-click unlock.
class ChestButton final : public SceneComponent {
public:
    Handle<Text> keys, name;
    Handle<Image> image;
    Handle<SceneNode> openButton, infoButton;
    CodeEvents active, inactive, enoughKeys, needKeys, clickedWhenNeedKeys, clickedWhenEnoughKeys;
    Handle<RedDotNotification> redDot;
    QEL_FIELDS(storedAs(keys, "_keys"), storedAs(name, "_name"), storedAs(image, "_image"),
               storedAs(openButton, "_openButton"), storedAs(infoButton, "_infoButton"), storedAs(active, "_active"),
               storedAs(inactive, "_inactive"), storedAs(enoughKeys, "_enoughKeys"), storedAs(needKeys, "_needKeys"),
               storedAs(clickedWhenNeedKeys, "_clickedWhenNeedKeys"),
               storedAs(clickedWhenEnoughKeys, "_clickedWhenEnoughKeys"), storedAs(redDot, "_redDot"))

    /// Fires them; an editor aid.
    static void test(std::span<const Handle<CodeEvent>> events) { CodeEventExts::invoke(events); }

    class Init;
};

class ChestButton::Init final {
public:
    /// Every subscription ends with `tracker`.
    Init(IDisposableTracker& tracker, Handle<ChestButton> backing, ChestIdx chestIdx, RxVal<online::Chest> chest,
         RxVal<ChestKeys> keys, EventStream stream, std::function<void()> beforeActivate,
         Handle<game::GameConfigAsset> gameConfig, RxVal<bool> blockClicks, RxVal<ChestKeys> keyCountLastVisit,
         EventStream events);
    Init(const Init&) = delete;

    void deactivate() { activated.setValue(false); }

    RxRef<bool> activated{false};
};

/// The texts of three currency counters.
class CurrencyBar final : public SceneComponent {
public:
    Handle<Text> softCurrency_, hardCurrency_, skinTokens_;
    QEL_FIELDS(storedAs(softCurrency_, "_softCurrency"), storedAs(hardCurrency_, "_hardCurrency"),
               storedAs(skinTokens_, "_skinTokens"))

    Text& softCurrency() const { return *softCurrency_; }
    Text& hardCurrency() const { return *hardCurrency_; }
    Text& skinTokens() const { return *skinTokens_; }
};

} // namespace menus
