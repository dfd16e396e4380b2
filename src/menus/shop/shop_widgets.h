#pragma once

#include "core/data/duration.h"
#include "menus/base.h"
#include "online/records/economy/shop.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace menus {

/// A ribbon on a shop entry or a VIP panel, coloured by the server.
class ShopBadge final : public SceneComponent {
public:
    Handle<Image> baseImage, dotsImage;
    Handle<Text> text;
    Handle<SceneNode> root;
    QEL_FIELDS(storedAs(baseImage, "_baseImage"), storedAs(dotsImage, "_dotsImage"), storedAs(text, "_text"),
               storedAs(root, "_root"))

    void setup(const ShopBadgeData& data) const;
    /// Hidden without data.
    void setup(const Option<ShopBadgeData>& data) const;
};

/// A shine that sweeps across a button in `period`, then rests at the far side for `delay`.
class ShinyButton final : public SceneComponent {
public:
    Handle<RectTransform> toMove, frame;
    qel::lib::Duration period = qel::lib::Duration::fromSeconds(1), delay = qel::lib::Duration::fromSeconds(1);
    QEL_FIELDS(storedAs(toMove, "_toMove"), storedAs(frame, "_frame"), storedAs(period, "_period"),
               storedAs(delay, "_delay"))

    /// 0 to 1 across the sweep, 1 while resting; `t` in seconds of scaled time.
    static float calcValue(float t, float periodSeconds, float delaySeconds);

protected:
    void update() override;
};

} // namespace menus
