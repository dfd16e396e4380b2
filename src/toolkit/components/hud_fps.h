#pragma once

#include "core/math/color.h"
#include "core/math/rect.h"
#include "platform/engine/scene/node.h"
#include "toolkit/base.h"

namespace vrk {

/// A small window that shows the frame rate.
class HUDFPS final : public SceneComponent {
public:
    Rect startRect{10, 10, 75, 50};
    bool updateColor = true;
    bool allowDrag = true;
    QEL_FIELDS(startRect, updateColor, allowDrag)

    /// On a new node that outlives scenes.
    static Handle<HUDFPS> create();

    /// A negative rate shows as 0.
    void show(float fps);
    const std::string& text() const { return sFPS_; }
    Color color() const { return color_; }

private:
    void start() override;
    void onGUI() override;

    Color color_ = Color::white;
    std::string sFPS_ = "000.0 FPS";
};

} // namespace vrk
