#pragma once

#include "game/character/display/character_display.h"
#include "menus/rewards/currency_steps.h"
#include "menus/widgets/token_pool_display.h"
#include "online/session/player_values.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "progression/data/assets/character_data_asset.h"
#include "toolkit/tweens/serialization/serialized_ease.h"

namespace menus {

/// The upgrade tokens of characters and weapons after a reward: for each item in turn its token enters with the
/// amount, the item shows up beside it, and the token dissolves while its tokens fly into the item's bar.
class TokensStep final : public game::RewardStepAnimated {
public:
    Handle<SingleItemWithTextStep> token_;
    Handle<FillTokensBarController> bar;
    Handle<game::CharacterDisplay> character;
    Handle<Image> leftWeaponImage, tokenImage_, maskImage;
    Handle<Material> disintegrateMaterial;
    Handle<ImageMask> itemMask;
    Handle<SceneNode> characterGlow;
    Handle<game::GameplaySound> itemDissappearSound;
    game::TimelinePlayerAndInOutAsset barPopupAnimation;
    Handle<CanvasGroup> tokenCanvasGroup;
    SerializedEase tokenLabelFadeOutEase;
    Handle<ParticleSystem> particlesItemOut;
    game::TokenParticle particle;
    Handle<AudioSource> playWhenDisintegrating;
    qel::lib::Duration delayBeforeExitAnim, delayBetweenEveryItemCount, delayBeforeItemExitAnim, particlesDuration,
        delayBeforePlayingItemParticlesOut, delayBeforeLeftItemAppears;
    Handle<game::ParticleTokenController> particlesController;
    QEL_DERIVED_FIELDS(game::RewardStepAnimated, storedAs(token_, "_token"), storedAs(bar, "_bar"),
                       storedAs(character, "_character"), storedAs(leftWeaponImage, "_leftWeaponImage"),
                       storedAs(tokenImage_, "_tokenImage"), storedAs(maskImage, "_maskImage"),
                       storedAs(disintegrateMaterial, "_disintegrateMaterial"), storedAs(itemMask, "_itemMask"),
                       storedAs(characterGlow, "_characterGlow"), storedAs(itemDissappearSound, "_itemDissappearSound"),
                       storedAs(barPopupAnimation, "_barPopupAnimation"),
                       storedAs(tokenCanvasGroup, "_tokenCanvasGroup"),
                       storedAs(tokenLabelFadeOutEase, "_tokenLabelFadeOutEase"),
                       storedAs(particlesItemOut, "_particlesItemOut"), storedAs(particle, "_particle"),
                       storedAs(playWhenDisintegrating, "_playWhenDisintegrating"),
                       storedAs(delayBeforeExitAnim, "_delayBeforeExitAnim"),
                       storedAs(delayBetweenEveryItemCount, "_delayBetweenEveryItemCount"),
                       storedAs(delayBeforeItemExitAnim, "_delayBeforeItemExitAnim"),
                       storedAs(particlesDuration, "_particlesDuration"),
                       storedAs(delayBeforePlayingItemParticlesOut, "_delayBeforePlayingItemParticlesOut"),
                       storedAs(delayBeforeLeftItemAppears, "_delayBeforeLeftItemAppears"), particlesController)

    SingleItemWithTextStep& token() const { return *token_; }
    Image& tokenImage() const { return *tokenImage_; }

    struct UpgradableTokenItem;
    class Init;
};

/// A character or a weapon with the tokens a reward adds to it.
struct TokensStep::UpgradableTokenItem : CurrencyStep::TokenItem {
    struct CharacterData {
        Handle<game::CharacterDataAsset> asset;
        /// The skin items it is shown with.
        std::vector<QGuid> items;
        QEL_RECORD(CharacterData, asset, items)
    };

    Either<CharacterData, Handle<game::RangedWeaponDataAsset>> upgradable;
    /// None when the item has no target amount.
    Option<std::int32_t> countNeededToUnlock;
    QEL_RECORD(UpgradableTokenItem, countAdded, countOwn, upgradable, countNeededToUnlock)

    UpgradableGuid guid() const;

    struct Setup {
        std::unique_ptr<SingleItemWithTextStep::Init> token;
        std::unique_ptr<FillTokensBarController::Init> bar;
        /// The bar has no maximum.
        bool noMax = false;
    };
    /// The token with its amount and icon, and the bar: against the target amount, or a plain count without one.
    Setup setupUpgradable(Handle<SingleItemWithTextStep> backingWithText, Handle<FillTokensBarController> bar,
                          IDisposableTracker& tracker, game::TokenParticle particle,
                          Option<Handle<Text>> maybeOwningText) const;
};

class TokensStep::Init final : public game::RewardStepAnimated::Init {
public:
    /// Registers with `tracker`; `tokenItems` is not empty.
    Init(Handle<TokensStep> backing, std::vector<UpgradableTokenItem> tokenItems, IDisposableTracker& tracker);

    /// Hides the token.
    void reset() const;
    Routine updateInnerFrameRoutine() override;

    /// This part's own copy, so that dissolving never touches the shared material.
    const Handle<Material> disintegrateMaterial;

private:
    Routine itemShowsUp(const UpgradableTokenItem& item, FillTokensBarController::Init& bar);
    Routine dissolve(qel::lib::Duration duration);
    void previousItemLeaves() const;

    Handle<TokensStep> tokens_;
    std::vector<UpgradableTokenItem> tokenItems_;
    IDisposableTracker* tracker_;
    std::vector<UpgradableTokenItem::Setup> shown_;
};

} // namespace menus
