#include "platform/engine/ui/registration.h"

#include "platform/engine/content/registration.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/ui/layout/layout_group.h"

namespace kestrum {

void registerUi() {
    registerObjectTypes<RectTransform, LayoutElement, SizeFitter, HorizontalLayout, VerticalLayout, GridLayout>();
    FrameLoop::hooks(Phase::Layout).add(Layout::flush);
}

} // namespace kestrum
