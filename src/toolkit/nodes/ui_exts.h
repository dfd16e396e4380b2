#pragma once

#include "platform/engine/ui/graphics/graphic.h"
#include "reactive/streams/observable.h"
#include "toolkit/base.h"

namespace vrk {

/// Each adds the node's forwarder when it is missing.
namespace UIExts {

Observable<Unit> uiClick(Handle<SceneNode> node);
Observable<Unit> uiClick(Handle<SceneComponent> element);
Observable<Unit> uiDown(Handle<SceneNode> node);
Observable<Unit> uiUp(Handle<SceneNode> node);

} // namespace UIExts

/// Implemented by the gradient effect that a `GraphicStyle` switches and colours.
class StyledGradient {
public:
    virtual void setColors(Color32 top, Color32 bottom) = 0;

protected:
    ~StyledGradient() = default;
};

/// The colours of a graphic and of the shadow and gradient on its node.
struct GraphicStyle {
    Color graphicColor;
    bool gradient = false;
    Color gradientColor, outlineColor;
    QEL_FIELDS(graphicColor, gradient, gradientColor, outlineColor)

    bool gradientOn() const { return gradient; }
    void applyStyle(Handle<Graphic> graphic) const;
    void applyStyle(std::span<const Handle<Graphic>> graphics) const;
};

} // namespace vrk
