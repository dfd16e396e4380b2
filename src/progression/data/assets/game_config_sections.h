#pragma once

#include "core/collections/dictionary.h"
#include "core/data/duration.h"
#include "core/data/range.h"
#include "core/math/color.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/data/camera_shake_params.h"
#include "progression/metagame/win_status.h"
#include "sim/data/assets/status_effects.h"

namespace game {

enum class IndicatorType : std::int32_t {
    HealthGained,
    HealthLost,
    ArmorGet,
    AmmoGet,
    Headshot,
    ConquestGainedScoreYourTeam,
    ConquestGainedScoreEnemyTeam
};
QEL_ENUM_NAMES(IndicatorType, HealthGained, HealthLost, ArmorGet, AmmoGet, Headshot, ConquestGainedScoreYourTeam,
               ConquestGainedScoreEnemyTeam)

enum class TextBorder : std::int32_t { Black, White };
QEL_ENUM_NAMES(TextBorder, Black, White)

/// The types of `GameConfigAsset`'s fields, which it inherits as its own.
struct GameConfigSections {
    struct MapLoading {
        /// How long the loading screen stays at least, and at most.
        FRange durationInSec{5, 10};
        QEL_FIELDS(durationInSec)
    };

    struct BotSkinProbability {
        std::uint8_t nonDefaultItemCount = 0;
        float weight = 0;
        QEL_FIELDS(nonDefaultItemCount, weight)
    };

    struct BotSkinProbabilities {
        std::vector<BotSkinProbability> probabilities;
        QEL_FIELDS(probabilities)
    };

    struct CharactersData {
        /// A character or mob that is hit has this tint for this long.
        struct GettingHitData {
            qel::lib::Duration cooldown;
            Color color;
            QEL_FIELDS(cooldown, color)
        };

        struct ColdEffectTintColors {
            Color meterStart, meterEnd;
            QEL_FIELDS(meterStart, meterEnd)

            /// None while the meter is empty.
            Option<Color> calculateColor(FP meter, const EffectsData::ColdData& cold) const;
        };

        GettingHitData gettingHitData;
        CameraShakeParams podLandingCameraShakeParams;
        ColdEffectTintColors coldTintColors;
        /// Of a character view's reaction to damage over time.
        qel::lib::Duration timeoutDOT;
        /// In the order of the menus.
        std::vector<Handle<CharacterDataAsset>> characters;
        QEL_FIELDS(gettingHitData, podLandingCameraShakeParams, coldTintColors, timeoutDOT, nonEmpty(characters))
    };

    /// The floating numbers.
    struct Indicators {
        /// Seconds within which numbers of one purpose merge.
        float combineIndicatorsTime = 0.25f;
        Deferred<Indicator> healthGained, healthLost, armorGet, ammoGet, headshot, conquestGainedScoreYourTeam,
            conquestGainedScoreEnemyTeam;
        std::uint32_t maxIndicatorsCount = 15;
        Deferred<CrosshairHitIndicator> crosshairHitIndicator;
        QEL_FIELDS(combineIndicatorsTime, healthGained, healthLost, armorGet, ammoGet, headshot,
                   conquestGainedScoreYourTeam, conquestGainedScoreEnemyTeam, maxIndicatorsCount, crosshairHitIndicator)

        static bool forDamage(IndicatorType type) {
            return type == IndicatorType::HealthLost || type == IndicatorType::Headshot;
        }
        static bool samePurpose(IndicatorType a, IndicatorType b) { return forDamage(a) == forDamage(b); }
        const Deferred<Indicator>& getIndicatorTemplate(IndicatorType type) const;
    };

    struct InGameEffects {
        Deferred<ParticleSystem> particlesTeleportFromTemplate, particlesTeleportToTemplate,
            particlesFireExtinguishTemplate, particlesTeleportFromTemplateAssassin, particlesTeleportToTemplateAssassin;
        /// Any of them may be empty.
        Deferred<GameplaySoundSimple> soundTeleportFrom, soundTeleportTo, soundExtinguish, soundLaunchPad,
            soundGhostSoulParticleAppeared, soundGhostSoulParticleLanded, soundTeleportFromAssassin,
            soundTeleportToAssassin;
        QEL_FIELDS(particlesTeleportFromTemplate, particlesTeleportToTemplate, particlesFireExtinguishTemplate,
                   particlesTeleportFromTemplateAssassin, particlesTeleportToTemplateAssassin, soundTeleportFrom,
                   soundTeleportTo, soundExtinguish, soundLaunchPad, soundGhostSoulParticleAppeared,
                   soundGhostSoulParticleLanded, soundTeleportFromAssassin, soundTeleportToAssassin)
    };

    struct TeamsData {
        struct TeamData {
            Color teamColor, teamWeakColor;
            Handle<TextGradient> textGradient;
            Handle<Material> fontMaterialWhiteBorder, fontMaterialBlackBorder;
            QEL_FIELDS(teamColor, teamWeakColor, textGradient, fontMaterialWhiteBorder, fontMaterialBlackBorder)

            Handle<Material> getMaterial(TextBorder border) const;
        };

        Color noTeamColorColor;
        TeamData yourTeam, enemyTeam;
        Handle<Material> defaultFontMaterial;
        QEL_FIELDS(noTeamColorColor, yourTeam, enemyTeam, defaultFontMaterial)
    };

    struct Tutorial {
        Handle<CharacterDataAsset> startingCharacter;
        Handle<RangedWeaponDataAsset> startingWeapon;
        std::string initialPlayerName;
        std::vector<Handle<CharacterDataAsset>> botMatchAllowedCharacters;
        QEL_FIELDS(startingCharacter, startingWeapon, initialPlayerName, botMatchAllowedCharacters)
    };

    struct GameWeapons {
        using Weapons = std::vector<Handle<RangedWeaponDataAsset>>;
        /// Asks the player's state.
        using IsUnlocked = std::function<bool(const UpgradableGuid&)>;

        Weapons startingWeapons, normalWeapons;
        /// For the events that a weapon has no sound of its own for.
        WeaponSounds defaultSounds;
        QEL_FIELDS(nonEmpty(startingWeapons), normalWeapons, defaultSounds)

        /// The starting weapons, then the others.
        Weapons allWeapons() const;
        /// By unlock level, then by price.
        Weapons orderedStartingWeapons() const;
        Weapons orderedNormalWeapons() const;
        Weapons unlockedStartingWeapons(const IsUnlocked& isUnlocked) const;
        /// Throws when there is none.
        RangedWeaponDataLink firstUnlockedStartingWeapon(const IsUnlocked& isUnlocked) const;
    };

    struct Chest {
        std::string name;
        Handle<Sprite> sprite;
        float scale = 1;
        bool isBox = false;
        QEL_FIELDS(nonEmpty(name), sprite, scale, isBox)
        QEL_RECORD(Chest, name, sprite, scale, isBox)

        std::string singularName() const;
        std::string plural(std::int32_t count) const;
        std::string displayName(std::int32_t count) const { return count > 1 ? plural(count) : singularName(); }
    };

    struct ChestDictionary {
        Dictionary<std::string, Chest> byId;

        /// None after logging an error.
        Option<Chest> chest(const std::string& id) const;
    };

    struct FrameSprites {
        /// Around a player on the loading screen, and on the victory screen.
        Handle<Sprite> mapLoading, matchEnd;
        QEL_FIELDS(mapLoading, matchEnd)
    };

    /// What the developers' button on the main screen shows.
    struct RewardScreenTest {
        struct MatchRewards {
            enum class Type : std::int32_t { Won, Draw, Lost };
            QEL_NESTED_ENUM_NAMES(Type, Won, Draw, Lost)

            Type type = Type::Won;
            /// The rating before and after.
            qel::lib::Range rankChange{1610, 1590};
            std::uint16_t characterXP = 0, score = 0, weaponXps = 0, weapons = 0;
            bool doubler = false;
            FRange winScoreMultiplier{3, 3}, drawScoreMultiplier{2, 2};
            QEL_FIELDS(type, rankChange, characterXP, score, weaponXps, weapons, doubler, winScoreMultiplier,
                       drawScoreMultiplier)

            /// A rating may fall.
            std::vector<std::string> blacklistedFields() const { return {"rankChange"}; }

            MatchFinished::WinStatus winStatus() const;
            /// Drawn at random; none for a lost match.
            Option<float> multiplier(MatchFinished::WinStatus status) const;
        };

        struct ChestRewards {
            bool chest = false;
            std::uint16_t doublers = 0, soft = 0, hard = 0, skinTokens = 0, researchTokens = 0;
            QEL_FIELDS(chest, doublers, soft, hard, skinTokens, researchTokens)
        };

        bool isMatchRewards = false;
        MatchRewards matchRewards;
        std::vector<ChestRewards> chestRewards;
        QEL_FIELDS(isMatchRewards, matchRewards, chestRewards)
    };
};

} // namespace game
