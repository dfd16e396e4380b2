#include "toolkit/nodes/ui_exts.h"

#include "platform/engine/ui/graphics/mesh_effect.h"
#include "toolkit/components/pointer_forwarders.h"

namespace vrk {

Observable<Unit> UIExts::uiClick(Handle<SceneNode> node) {
    return node->ensureComponent<UIClickForwarder>()->onClick();
}

Observable<Unit> UIExts::uiClick(Handle<SceneComponent> element) { return uiClick(element->node()); }

Observable<Unit> UIExts::uiDown(Handle<SceneNode> node) { return node->ensureComponent<UIDownUpForwarder>()->onDown(); }

Observable<Unit> UIExts::uiUp(Handle<SceneNode> node) { return node->ensureComponent<UIDownUpForwarder>()->onUp(); }

void GraphicStyle::applyStyle(Handle<Graphic> graphic) const {
    if (const auto shadow = graphic->getComponent<Shadow>()) shadow->setEffectColor(outlineColor);
    graphic->setColor(graphicColor);

    const auto effect = graphic->getComponent<StyledGradient>();
    if (!effect) return;
    effect.as<SceneComponent>()->setEnabled(gradient);
    if (!gradient) return;
    effect->setColors(graphicColor, gradientColor);
    graphic->setAllDirty();
}

void GraphicStyle::applyStyle(std::span<const Handle<Graphic>> graphics) const {
    for (const auto& graphic : graphics) applyStyle(graphic);
}

} // namespace vrk
