#pragma once

#include "progression/data/database/wrappers.h"
#include "progression/data/map_guid.h"
#include "progression/data/view_fwd.h"
#include "sim/values/game_mode.h"
#include "sim/values/team.h"

namespace detrix {
struct BakedMap;
}

namespace game {

class MapAsset final : public AssetOf<Map> {
public:
    std::string analyticsName;
    /// Replaces the usual tips on the loading screen. A map's source gives it as `view: {loadingTip: ...}`.
    Option<std::string> mapLoadingTipOverride;
    QEL_FIELDS(analyticsName, mapLoadingTipOverride)

    /// Set by `Loaded`.
    MapGuid guid;

    AssetLink<Map> link() const { return AssetObject().guid; }
    /// The source that it was baked from; throws for a map without one.
    const BakedMap& baked() const;
    Handle<MapExtraDataAsset> extrasAsset() const;

    /// Takes its fields from the map's source.
    void describe(const BakedMap& map);
    void Loaded() override;
};

class MapExtraDataAsset final : public AssetOf<MapExtraData> {
public:
    struct TexturesForGameMode {
        GameMode mode{};
        PlayersInTeam playersInTeam{};
        Handle<Sprite> miniMapTextureTeamA, miniMapTextureTeamB;
        QEL_FIELDS(mode, playersInTeam, miniMapTextureTeamA, miniMapTextureTeamB)
        QEL_RECORD(TexturesForGameMode, mode, playersInTeam, miniMapTextureTeamA, miniMapTextureTeamB)
    };

    std::string mapName;
    std::vector<TexturesForGameMode> gameModeTextures;
    QEL_FIELDS(mapName, gameModeTextures)

    /// Null, after logging an error, when no entry fits.
    Handle<Sprite> miniMapForTeam(Team team, GameMode mode, PlayersInTeam playersInTeam) const;
};

namespace MapAssetUtils {

/// The maps that have settings for `mode` and a scene to be shown in, in the order of their ids.
std::vector<Handle<MapAsset>> getPlayableMaps(GameMode mode);

} // namespace MapAssetUtils
} // namespace game
