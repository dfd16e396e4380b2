#pragma once

#include <vector>

#include "sim/values/links.h"
#include "sim/values/ranges.h"

namespace detrix {

struct MobSpawner {
    struct ScatterData {
        FPRange x, y;

        /// Draws x, then y.
        FPVector2 apply(RNGSession& rng, FPVector2 position) const;

        QEL_FIELDS(x, y)
    };

    struct KestrumConfigurable {
        bool isFacingRight = false;
        /// The spawner rests while fewer players are connected.
        std::uint8_t minPlayers = 0;
        ScatterData positionScatter;

        QEL_FIELDS(isFacingRight, minPlayers, positionScatter)
    };

    struct FlyerData {
        /// Indices into the map's `mobSpawnerPaths`.
        std::vector<std::uint16_t> possiblePathIndexes;

        QEL_FIELDS(possiblePathIndexes)
    };

    struct SubWave {
        UShortRange mobsSpawned;
        DurationRange beforeSpawnPeriod, spawnPeriod;
        MobSpawnerMobWeightsTableLink table;

        QEL_FIELDS(mobsSpawned, beforeSpawnPeriod, spawnPeriod, table)
    };

    struct Wave {
        std::vector<SubWave> subWaves;

        QEL_FIELDS(subWaves)
    };

    struct Path {
        std::vector<FPVector2> path;

        QEL_FIELDS(path)
    };

    KestrumConfigurable kestrum;
    FPVector2 position;
    FlyerData flyerData;
    /// Repeated with stronger mobs once they run out.
    std::vector<Wave> waves;

    QEL_FIELDS(kestrum, position, flyerData, waves)
};

} // namespace detrix
