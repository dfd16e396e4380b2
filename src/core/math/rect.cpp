/*
 * Writes rectangles with two decimals, while a box passes on its two vectors without a number
 * format.
 */
#include "core/math/rect.h"

#include "core/text/format.h"

namespace qel::lib {

std::string Rect::ToString() const {
    return format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", x, y, width, height);
}

std::string Bounds::ToString() const { return format("Center: {0}, Extents: {1}", center, extents); }

} // namespace qel::lib
