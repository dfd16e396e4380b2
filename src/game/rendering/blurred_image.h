#pragma once

#include "game/base.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/ui/graphics/image.h"

namespace game {

/// Shows a shrunk and blurred copy of a picture on the raw image of its node, as a panel's background.
class BlurredImage final : public SceneComponent {
public:
    Handle<Sprite> source;
    /// Each halves the picture before it is blurred.
    std::int32_t halvings = 2;
    std::int32_t radius = 3, iterations = 2;
    QEL_FIELDS(source, halvings, radius, iterations)

    /// Blurs `source` again and shows it.
    void refresh();
    Handle<Texture> texture() const { return texture_; }

protected:
    void start() override { refresh(); }

private:
    Owned<Texture> texture_;
};

} // namespace game
