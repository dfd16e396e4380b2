#pragma once

#include <functional>

#include "game/character/animations/skin_items.h"
#include "game/character/display/skin_item_display.h"
#include "game/match/session/match_settings.h"
#include "game/screens/rewards/progress_bars.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/layout_group.h"
#include "sim/data/match/server_game_data.h"

namespace game {

class GameConfigAsset;

using GetIconForRank = MatchSettings::GetIconForRank;

/// One player's card on the loading screen: the dressed character, name, rank, level or bot difficulty, and the bars.
class MapLoadingPlayer final : public SceneComponent {
public:
    struct CustomCharacterScaling {
        Handle<CharacterAnimationsBinding> character;
        float scale = 1;
        Vector2 offset;
        QEL_FIELDS(character, scale, offset)
    };

    Handle<ProgressBarFill> progressFill, timeOutFill;
    Handle<SceneNode> timeOutSpinner;
    Handle<Text> playerName, level, mmr, difficulty;
    Handle<HorizontalLayout> group;
    Handle<SkinItemDisplay> skinItemDisplay;
    Handle<SkeletonGraphic> skeletonGraphic;
    Handle<SceneNode> botImage, bottomHolder;
    Handle<Image> rankIcon, rankIconOutline, frame;
    std::vector<CustomCharacterScaling> customScales;
    QEL_FIELDS(progressFill, timeOutFill, timeOutSpinner, playerName, level, mmr, difficulty, group, skinItemDisplay,
               skeletonGraphic, botImage, bottomHolder, rankIcon, rankIconOutline, frame, customScales)

    void init(const ServerCharacterData& entry, const CharacterAnimationConfig& config,
              const GetIconForRank& getIconForRank, bool isTutorial, bool showLevel, const GameConfigAsset& gameConfig,
              bool showBotIcon);
    /// Both bars from 0 to 1, and whether this player holds the match up.
    void setProgress(float progress, float timeOutProgress, bool showSpinner) const;
    float progress() const { return progressFill->fillAmount(); }
    void setSkinFull(const CharacterAnimationsBinding& character, std::span<const SkinItem> currentItems = {},
                     std::span<const SkinItem> highlightedItems = {}) const;
};

/// One list of player cards, copied from a template card.
class MapLoadingTeam final : public SceneComponent {
public:
    Handle<MapLoadingPlayer> template_;
    QEL_FIELDS(storedAs(template_, "template"))

    struct Data {
        Handle<MapLoadingPlayer> binding;
        QGuid id;
        QEL_RECORD(Data, binding, id)
    };

    /// The runtime part of one list.
    class Init {
    public:
        /// The loading progress of a player, 0 to 1, by user or bot id.
        using ProgressOf = std::function<float(QGuid)>;
        using Configs = Dictionary<Handle<CharacterDataAsset>, CharacterAnimationConfig>;

        Init(Handle<GameConfigAsset> gameConfig, Handle<MapLoadingTeam> backing, const Configs& configs,
             GetIconForRank getIconForRank, bool showLevel, bool showBotIcon);

        /// Builds the cards when the composition's size is new, then sets every card's bars.
        void update(const ServerTeamComposition& composition, const ProgressOf& progressOf, bool allowTimeoutSpinner,
                    float timeoutShare, bool isTutorial);
        /// True for an empty list.
        bool allProgressesGTE(float value) const;
        static std::int32_t firstHalfCount(std::int32_t count) { return (count + 1) / 2; }

        const std::vector<Data>& datum() const { return datum_; }

    private:
        void initialize(const ServerTeamComposition& composition, bool isTutorial);

        Handle<GameConfigAsset> gameConfig_;
        Handle<MapLoadingTeam> backing_;
        const Configs* configs_;
        GetIconForRank getIconForRank_;
        bool showLevel_, showBotIcon_;
        std::vector<Data> datum_;
        /// The composition's character count at the last build: a card that was skipped does not rebuild the list.
        std::int32_t builtForCount_ = 0;
    };
};

/// Whether a player at `progress` holds the match up: the map is loaded (0.3) and no further.
bool isHoldingUp(float progress);

} // namespace game
