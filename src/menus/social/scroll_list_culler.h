#pragma once

#include "menus/base.h"
#include "platform/engine/ui/controls/scroll_view.h"

namespace menus {

/// Hides the insides of a scroll list's rows that lie outside its view, so that a long list costs what its visible
/// rows cost to draw. Each row keeps its own node, and so its place in the layout; what is hidden is its child named
/// `bodyName`.
class ScrollListCuller final : public SceneComponent {
public:
    Handle<ScrollView> scrollView;
    std::string bodyName = "Body";
    /// Canvas units beyond the view's edges within which rows stay shown, so that a fast scroll shows no gap.
    float margin = 200;
    QEL_FIELDS(required(scrollView), bodyName, margin)

    /// Shows and hides the bodies for the list's place now.
    void cull();
    /// How many bodies are shown.
    int shownBodies() const { return shown_; }

protected:
    void lateUpdate() override { cull(); }

private:
    int shown_ = 0;
};

} // namespace menus
