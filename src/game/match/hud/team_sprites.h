#pragma once

#include "game/base.h"
#include "platform/engine/ui/graphics/image.h"
#include "toolkit/widgets/custom_image.h"

namespace game {

/// A picture in the local player's team colours or in the enemy's.
struct TeamImageSprites {
    Handle<Sprite> myTeam, enemyTeam;
    Handle<Image> image;
    QEL_FIELDS(myTeam, enemyTeam, image)

    void setMyTeam(bool isMyTeam) const {
        if (image) image->setSprite(isMyTeam ? myTeam : enemyTeam);
    }
};

/// The same on a `CustomImage`.
struct TeamCustomImageSprites {
    Handle<Sprite> myTeam, enemyTeam;
    Handle<CustomImage> image;
    QEL_FIELDS(myTeam, enemyTeam, image)

    void setMyTeam(bool isMyTeam) const {
        if (image) image->setSprite(isMyTeam ? myTeam : enemyTeam);
    }
};

} // namespace game
