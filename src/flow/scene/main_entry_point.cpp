#include "flow/scene/main_entry_point.h"

namespace flow {

DisposableTracker& MainEntryPoint::tracker() {
    if (!tracker_) tracker_ = std::make_unique<DisposableTracker>();
    return *tracker_;
}

void MainEntryPoint::onDestroy() {
    if (tracker_) tracker_->Dispose();
}

} // namespace flow
