#pragma once

#include "platform/engine/render/components/renderer.h"

namespace kestrum {

/// Collects renderers and draws them in order, each sorting group as one. Keep one to reuse its memory.
class DrawOrder {
public:
    void clear();
    /// `depth` is the distance along the view axis.
    void add(Renderer& renderer, float depth, const Painter& painter);
    /// Leaves out those that were disabled since they were added. What one throws is logged.
    void draw(Painter& painter);

private:
    struct Entry {
        /// The enclosing group's sequence number, or 0; then sorting layer and order; then depth and sequence.
        uint64_t major, minor;
        Sortable* item;
        bool isGroup;
    };

    void addEntry(Sortable& item, bool isGroup, float depth, const Painter& painter);
    void drawGroup(uint32_t group, Painter& painter) const;

    std::vector<Entry> entries_;
    uint64_t stamp_ = 0;
};

} // namespace kestrum
