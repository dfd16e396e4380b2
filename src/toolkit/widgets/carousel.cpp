/*
 * Clamps 64-bit page numbers to 32 bits and logs a carousel whose spacing gives no usable window.
 */
#include "toolkit/widgets/carousel.h"

#include "platform/engine/system/debug.h"

namespace vrk::detail {

std::int32_t saturate32(std::int64_t value) {
    // 2147483648 becomes 2147483647, where a bare cast would turn it negative.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void logCarouselSpacing(const SceneComponent& carousel) {
    // The handle passed along ties the message to the carousel it is about.
    Debug::logError(format("The carousel on \"{0}\" has neither a selection window nor a space between other pages; "
                           "its centre point stays put.",
                           carousel.node().name()),
                    Handle<SceneComponent>(const_cast<SceneComponent*>(&carousel)));
}

} // namespace vrk::detail
