#pragma once

#include "game/screens/rewards/particle_token_controller.h"
#include "menus/rewards/fill_bars.h"

namespace menus {

/// One rewarded item with the amount being added, and maybe a counter of the amount owned, both moving with the
/// flying tokens: departures count the added amount down, landings count the owned amount up.
class SingleItemWithTextStep final : public game::RewardStepAnimated {
public:
    Handle<Text> text;
    Handle<TimelineAsset> itemHoverAnimation;
    Handle<Image> image;
    game::TimelinePlayerAndInOutAsset itemInOut;
    QEL_DERIVED_FIELDS(game::RewardStepAnimated, text, storedAs(itemHoverAnimation, "_itemHoverAnimation"), image,
                       storedAs(itemInOut, "_itemInOut"))

    /// The item player at the first frame of its in timeline.
    void start() const { itemInOut.init(false); }

    class Init;
};

class SingleItemWithTextStep::Init final : public game::RewardStepAnimated::Init {
public:
    /// Registers with `tracker` and shows the step with both amounts. With `particleSpriteOverride` the tokens fly
    /// as the item's picture.
    Init(Handle<SingleItemWithTextStep> backing, std::int32_t itemsToGive, IDisposableTracker& tracker,
         std::int32_t itemsOwn, game::TokenParticle particle, Option<Handle<Sprite>> spriteOverride,
         bool particleSpriteOverride, Option<Handle<Text>> maybeOwningText);

    void updateAddedCountText(std::int32_t to) const;
    /// Nothing without an owned text.
    void updateOwningCountText(std::int32_t to) const;
    void updateAddedCountTextToMax() const { updateAddedCountText(itemsToGive); }
    /// The added amount less the share `p` of it that has left.
    void particleDeparted(qel::lib::Percentage p) const;
    /// What was owned plus the share `p` that has landed.
    void particleArrived(qel::lib::Percentage p) const;
    void setTotalCount() const { updateOwningCountText(itemsToGive + itemsOwn); }

    /// In, then the hover loops on; ends once in.
    Routine playItemInAnimation();
    Routine playItemOutAnimation() { return item_->itemInOut.doOut(); }
    void start() override;
    void setActive(bool active) const { item_->node().setActive(active); }

    SingleItemWithTextStep& backing() const { return *item_; }

    const game::TokenParticle::Options particleInit;
    const std::int32_t itemsToGive;
    const std::int32_t itemsOwn;
    const Option<Handle<Text>> maybeOwningText;

private:
    static game::TokenParticle::Options makeOptions(const SingleItemWithTextStep& backing,
                                                    Option<Handle<Sprite>> spriteOverride, game::TokenParticle particle,
                                                    bool particleSpriteOverride);

    Handle<SingleItemWithTextStep> item_;
};

/// One item that fills a token bar, with the doubler badge; no screen builds it.
class SingleItemWithBarStep final : public FillBarStep {
public:
    Handle<FillTokensBarController> bar;
    game::TokenParticle particle;
    bool hasParticle = false;
    game::TimelinePlayerAndInOutAsset itemInOut;
    Handle<TimelineAsset> itemHoverAnimation;
    qel::lib::Duration delayToShowAdded_{100}, delayToShowAddedDoubled_{100}, delayBeforeStartingToAddToBar_{100},
        delayToChangeAddedCount_;
    QEL_DERIVED_FIELDS(FillBarStep, storedAs(bar, "_bar"), storedAs(particle, "_particle"),
                       storedAs(hasParticle, "_hasParticle"), storedAs(itemInOut, "_itemInOut"),
                       storedAs(itemHoverAnimation, "_itemHoverAnimation"),
                       storedAs(delayToShowAdded_, "_delayToShowAdded"),
                       storedAs(delayToShowAddedDoubled_, "_delayToShowAddedDoubled"),
                       storedAs(delayBeforeStartingToAddToBar_, "_delayBeforeStartingToAddToBar"),
                       storedAs(delayToChangeAddedCount_, "_delayToChangeAddedCount"))

    qel::lib::Duration delayToShowAdded() const { return delayToShowAdded_; }
    qel::lib::Duration delayToShowAddedDoubled() const { return delayToShowAddedDoubled_; }
    qel::lib::Duration delayBeforeStartingToAddToBar() const { return delayBeforeStartingToAddToBar_; }
    qel::lib::Duration delayToChangeAddedCount() const { return delayToChangeAddedCount_; }

    class Init;
};

class SingleItemWithBarStep::Init final : public FillBarStep::Init {
public:
    Init(Handle<SingleItemWithBarStep> backing, std::int32_t toGive, std::uint32_t initial, std::uint32_t maxCount,
         bool isDoubled, bool showDoublerInBar, IDisposableTracker& tracker, Option<Handle<Sprite>> spriteOverride,
         bool clampToMax, bool showDoublerIfNotNeeded);

    /// Doubled, and the doubled half still fits below the maximum.
    bool doublerIsNeeded() const;
    bool doublerIsShown() const;
    /// The badge when shown, and the bar at its starting value.
    void start() override;
    Routine updateInnerFrameRoutine() override;
    /// The bar's count to its end.
    Routine fillBar();
    qel::lib::Duration duration() const { return barBacking_->bar->duration(); }
    Routine playItemInAnimation();
    Routine playItemOutAnimation() { return barBacking_->itemInOut.doOut(); }
    void setActive(bool active) const { barBacking_->node().setActive(active); }

    const bool isDoubled;
    /// Only when asked for, doubled, and below the maximum.
    const bool showDoublerInBar;
    const bool clampToMax;
    const bool showDoublerIfNotNeeded;
    const std::uint32_t initial;
    const std::uint32_t maxCount;
    const std::int32_t toGive;
    const std::int32_t itemsToGiveTotal;
    /// Empty without a particle; the step flies nothing itself.
    const std::optional<game::TokenParticle::Options> particleInit;

private:
    bool belowMax() const;

    Handle<SingleItemWithBarStep> barBacking_;
    IDisposableTracker* tracker_;
};

} // namespace menus
