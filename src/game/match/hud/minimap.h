#pragma once

#include "core/data/quantities.h"
#include "game/base.h"
#include "platform/engine/ui/graphics/image.h"
#include "sim/state/fwd.h"

namespace game {

class LocalPlayerData;

/// One mark on the minimap. A hidden mark is moved out of the map, never switched off, so that showing and hiding
/// cost nothing.
class MiniMapMarker final : public SceneComponent {
public:
    static constexpr Vector2 hiddenPosition{0, 1000};

    Handle<RectTransform> rectTransform;
    Handle<Image> image;
    QEL_FIELDS(rectTransform, image)

    Vector2 activePosition() const { return activePosition_; }
    bool isActive() const { return isActive_; }
    /// To `activePosition` when active, else out of sight.
    void updatePosition();
    void setPosition(Vector2 position);
    void setActiveNonAlloc(bool active);

private:
    Vector2 activePosition_;
    bool isActive_ = false;
};

/// A marker to copy, with the node under which its copies are made.
struct MiniMapMarkerTemplate {
    Handle<MiniMapMarker> marker;
    QEL_FIELDS(marker)
};

/// The small map in a corner of the HUD, with marks for characters, mobs, turrets and the mode's objectives.
class MiniMap final : public SceneComponent {
public:
    /// One base's three marks: `default_` for Payload and Bombing Run, `flag` and `noFlag` for Capture the Flag.
    struct BaseMarkers {
        Handle<MiniMapMarker> default_, flag, noFlag;
        QEL_FIELDS(default_, flag, noFlag)

        Handle<MiniMapMarker> getForCTF(bool flagAtSpawn) const { return flagAtSpawn ? flag : noFlag; }
    };

    /// The map's picture for a player of team A and of team B.
    struct Textures {
        Handle<Sprite> teamA, teamB;
        QEL_RECORD(Textures, teamA, teamB)
    };

    class MiniMapMarkerPool;
    class Init;

    Handle<RectTransform> rectTransform;
    /// The room that the minimap may take.
    Handle<RectTransform> bounds;
    /// A fraction of the area of `bounds`.
    qel::lib::Percentage maxAreaFillPercentage{1};
    float miniMapAndInventoryOffset = 0;
    Handle<Image> image;
    MiniMapMarkerTemplate enemyMarkerTemplate, teammateMarkerTemplate, yourTeamTurretTemplate, enemyTeamTurretTemplate,
        conquestOutpostEnemyMarkerTemplate, conquestOutpostTeammateMarkerTemplate, conquestOutpostNeutralMarkerTemplate;
    Handle<MiniMapMarker> youMarker, payloadMarker, yourTeamPayload, enemyTeamPayload, yourFlagMarker, enemyFlagMarker,
        bombEnemyMarker, bombTeammateMarker, bombNeutralMarker;
    BaseMarkers myBaseMarkers, enemyBaseMarkers;
    bool showInvisiblePlayers = false, showInvisibleTeamItems = false;
    QEL_FIELDS(rectTransform, bounds, maxAreaFillPercentage, miniMapAndInventoryOffset, image, enemyMarkerTemplate,
               teammateMarkerTemplate, yourTeamTurretTemplate, enemyTeamTurretTemplate,
               conquestOutpostEnemyMarkerTemplate, conquestOutpostTeammateMarkerTemplate,
               conquestOutpostNeutralMarkerTemplate, youMarker, payloadMarker, yourTeamPayload, enemyTeamPayload,
               yourFlagMarker, enemyFlagMarker, bombEnemyMarker, bombTeammateMarker, bombNeutralMarker, myBaseMarkers,
               enemyBaseMarkers, showInvisiblePlayers, showInvisibleTeamItems)

    /// For maps that hide it.
    void disableMiniMap();
};

/// The size that keeps the zone's aspect and fills the width or the height of `bounds`, at most `maxFill` of its area.
Vector2 miniMapSize(Vector2 bounds, Vector2 zone, float maxFill);

/// The copies of one marker template; every update releases what the last one borrowed.
class MiniMap::MiniMapMarkerPool {
public:
    /// Hides the template's own marker.
    explicit MiniMapMarkerPool(const MiniMapMarkerTemplate& markerTemplate);

    /// Still hidden; null when the template is missing.
    MiniMapMarker* borrow();
    /// Last borrowed first.
    void releaseAll();
    std::size_t borrowed() const { return current_.size(); }

private:
    Handle<MiniMapMarker> template_;
    std::vector<Handle<MiniMapMarker>> current_, free_;
};

/// One match's minimap: it redraws every mark from the frame that the view shows.
class MiniMap::Init {
public:
    /// `zone` is the half-size of the map area that it covers, around `boundsOffset`, in world units.
    Init(Handle<MiniMap> backing, const LocalPlayerData& localPlayer, Vector2 zone, Textures textures,
         Vector2 boundsOffset);

    /// Sizes the minimap inside `bounds`; the new rectangle.
    Rect resize();
    void setActive(bool active);
    void update(const Frame& f);

    Rect miniMapRect() const { return miniMapRect_; }
    /// For tests: where a world position lands, relative to the minimap's centre.
    Vector2 placeOf(Vector2 world) const;

private:
    void place(MiniMapMarker* marker, Vector2 world, Vector2 halfSize) const;

    Handle<MiniMap> backing_;
    const LocalPlayerData* localPlayer_;
    Vector2 miniMapZone_, miniMapBoundsOffset_;
    MiniMapMarkerPool enemyMarkerPool_, teammateMarkerPool_, enemyTurretMarketPool_, teammateTurretMarketPool_,
        enemyOutpostsPool_, teammateOutpostsPool_, neutralOutpostsPool_;
    Textures miniMapTextures_;
    Rect miniMapRect_;
};

} // namespace game
