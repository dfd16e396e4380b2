/*
 * Draws a label in the world, rebuilding its mesh only when marked dirty or when the glyph atlas
 * started over. Asking for the bounds does this as well as drawing.
 */
#include "platform/engine/text/world_text.h"

#include "platform/engine/render/painter.h"

namespace kestrum {

WorldText::WorldText() { setting_ = {.size = 0.5f, .wrap = false}; }

void WorldText::setColor(Color color) { dirty_ |= std::exchange(color_, color) != color; }

void WorldText::rebuild() {
    if (!std::exchange(dirty_, false) && !areGlyphsStale()) return;
    // Centres the box on the label's origin.
    addGlyphs(mesh_, {-box_ / 2, box_}, color_);
    addBackdrop(mesh_);
    localBounds_ = mesh_.bounds();
}

Bounds WorldText::bounds() {
    rebuild();
    return transformBounds(transform().localToWorld(), {localBounds_.center(), localBounds_.size()});
}

void WorldText::draw(Painter& painter) {
    rebuild();
    paintText(painter, mesh_, transform().localToWorld(), sharedMaterial.get(), color_.a);
}

} // namespace kestrum
