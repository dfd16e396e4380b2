#pragma once

#include "progression/data/assets/game_config_sections.h"
#include "progression/metagame/daily_quests_icons.h"

namespace game {

class BakedParticlesSO;
class NamesSO;

/// The presentation settings of the whole game, around the simulation's rules.
class GameConfigAsset final : public AssetOf<GameConfig>, public GameConfigSections {
public:
    /// The configuration as the menus see it. It holds each character's items, and so is defined with them in
    /// `game/character/animations/game_config_init.h`.
    struct Init;

    Deferred<BakedParticlesSO> bakedParticles;
    Deferred<RenderBackgroundToTexture> cameraOptimizer;
    MapLoading mapLoading;
    Deferred<NamesSO> botNames, startingPlayerNames;
    BotSkinProbabilities botSkinProbabilities;
    CharactersData charactersData;
    Indicators indicatorsData;
    /// Burning, with and without the optimised visuals.
    Deferred<ParticleSystem> fireParticlesTemplate, fireParticlesTemplateHD;
    InGameEffects inGameEffects;
    TeamsData teamsData;
    Tutorial tutorial;
    GameWeapons weapons;
    Handle<Sprite> researchTokenIcon, skinTokenIcon, apIcon, softCurrencyIcon, hardCurrencyIcon, doublersIcon;
    ChestDictionary chests;
    DailyQuestsIcons dailyQuestsIcons;
    std::uint8_t maxNicknameLength = 12;
    RewardScreenTest rewardScreenTests;
    std::vector<Handle<Sprite>> rankIcons;
    FrameSprites noRankFrame;
    std::vector<FrameSprites> rankFrames;
    /// The steps of the render resolution: 1, then ever smaller.
    std::vector<float> resolutionFactors{1};
    Handle<MapAsset> playgroundMap;
    QEL_FIELDS(bakedParticles, cameraOptimizer, mapLoading, botNames, startingPlayerNames, botSkinProbabilities,
               charactersData, indicatorsData, fireParticlesTemplate, fireParticlesTemplateHD, inGameEffects, teamsData,
               tutorial, weapons, researchTokenIcon, skinTokenIcon, apIcon, softCurrencyIcon, hardCurrencyIcon,
               doublersIcon, storedAs(chests.byId, "chests"), dailyQuestsIcons, maxNicknameLength, rewardScreenTests,
               nonEmpty(rankIcons), noRankFrame, rankFrames, resolutionFactors, playgroundMap)

    /// db/config/game; the database's other configurations are variants for testing. Loads the database if need be.
    static Handle<GameConfigAsset> instance();

    std::string playerName(const Option<std::string>& storedNickname) const;

    std::string getChestName(const std::string& chestId, std::int32_t count) const;
    /// An unknown chest clears the image.
    void setChestOnImage(const std::string& chestId, Image& image) const;

    /// The last icon, after logging an error, for a rank without one.
    Handle<Sprite> getIconForRank(std::uint32_t rankIndex) const;
    const FrameSprites& getFrameSprites(Option<std::int32_t> rankIndex) const;

    /// Sets `message` when it answers false.
    static bool validateResolutionFactors(std::span<const float> values, std::string& message);
    std::vector<std::string> onObjectValidate() const;
};

} // namespace game
