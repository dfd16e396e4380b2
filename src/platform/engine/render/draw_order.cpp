/*
 * Turns renderers and the sorting groups around them into one flat list, sorted by two 64-bit
 * keys. The members of a group lie side by side in it, and drawing recurses into a group where its
 * own entry stands. `clear` has to come before a new round of `add`, and `draw` after it.
 */
#include "platform/engine/render/draw_order.h"

#include <algorithm>
#include <bit>

#include "platform/engine/render/painter.h"
#include "platform/engine/system/debug.h"

namespace kestrum {
namespace {

// Shared by all orders, so a group marked by one never looks already entered to another.
uint64_t lastStamp = 0;

// Maps -32768 to 0 and 0 to 32768, so negative values sort first and fit 16 bits.
uint64_t ascendingBits(int value) { return std::clamp(value, -32768, 32767) + 32768; }

/// Smaller for greater depths.
uint64_t farFirstBits(float depth) {
    // Adding zero turns -0 into +0, which would otherwise sort apart.
    const auto bits = std::bit_cast<uint32_t>(depth + 0.f);
    // Depth 2 gives 0x3FFFFFFF, 1 gives 0x407FFFFF and -1 gives 0xBF800000.
    return bits >> 31 ? bits : ~bits & 0x7FFFFFFF;
}

} // namespace

void DrawOrder::clear() { entries_.clear(); }

void DrawOrder::add(Renderer& renderer, float depth, const Painter& painter) {
    if (entries_.empty()) stamp_ = ++lastStamp;
    addEntry(renderer, false, depth, painter);
}

void DrawOrder::addEntry(Sortable& item, bool isGroup, float depth, const Painter& painter) {
    auto* group = item.group();
    const uint64_t groupKey = group ? group->sequence_ : 0;
    entries_.push_back(
        {groupKey << 32 | ascendingBits(item.sortingLayer.value) << 16 | ascendingBits(item.sortingOrder),
         farFirstBits(depth) << 32 | item.sequence_, &item, isGroup});
    // The first member to arrive enters its group, which enters its own parent likewise; later
    // ones find the stamp and stop.
    if (!group || std::exchange(group->sortStamp_, stamp_) == stamp_) return;
    addEntry(*group, true, painter.projection().worldToView.multiplyPoint(group->transform().position()).z, painter);
}

void DrawOrder::draw(Painter& painter) {
    const auto before = [](const Entry& a, const Entry& b) {
        return a.major != b.major ? a.major < b.major : a.minor < b.minor;
    };
    if (!std::ranges::is_sorted(entries_, before)) std::ranges::sort(entries_, before);
    drawGroup(0, painter);
}

void DrawOrder::drawGroup(uint32_t group, Painter& painter) const {
    auto entry = std::ranges::lower_bound(entries_, uint64_t{group} << 32, {}, &Entry::major);
    for (; entry != entries_.end() && entry->major >> 32 == group; ++entry) {
        auto& item = *entry->item;
        if (entry->isGroup) {
            // The low half of `minor` is the group's sequence number, under which its members are
            // filed.
            drawGroup(static_cast<uint32_t>(entry->minor), painter);
        } else if (item.isActiveAndEnabled()) {
            const auto scope = painter.scope;
            if (!Debug::guarded([&] { static_cast<Renderer&>(item).draw(painter); }, item.id())) painter.scope = scope;
        }
    }
}

} // namespace kestrum
