/*
 * Describes radius buttons to the test channel on demand. Registration stores a reader that owns
 * the list of handles; each time it is called, it filters the buttons by their state at that
 * moment, and the tracker's end removes it.
 */
#include "game/input/controls/channel_buttons.h"

#include <string>

#include "game/input/controls/game_ui.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "platform/engine/window/screen.h"
#include "toolkit/diagnostics/test_channel.h"

namespace game {
namespace {

std::vector<kestrum::ShownControl> shownOf(const std::vector<Handle<RadiusButton>>& buttons) {
    std::vector<kestrum::ShownControl> shown;
    for (const auto& button : buttons) {
        // `visuals` is tested here because the box below dereferences it.
        if (!button || !button->isActiveAndEnabled() || !button->visuals || !button->visualsActive()) continue;
        const auto* area = RectTransform::of(button->node());
        if (!area) continue;
        // The press point is the centre of the button's own rectangle, while the box reported
        // comes from `visuals`, which can lie elsewhere.
        const kestrum::WindowRect centre = kestrum::windowRectOf(*area);
        const int pressX = centre.centreX(), pressY = centre.centreY();
        // What the button itself tests a press against.
        const bool reached = button->isInBounds(button->screenToWorldPoint(kestrum::screenPointOf(button->node())));
        // A press at the centre would miss a button that fails here, for example one whose zone is
        // a ring around an empty middle.
        if (!reached || !Screen::pictureInWindow().contains(Vector2(pressX, pressY))) continue;
        shown.push_back({button->node(),
                         button->node().path(),
                         kestrum::windowRectOf(*button->visuals),
                         pressX,
                         pressY,
                         {},
                         false});
    }
    return shown;
}

} // namespace

void listOnTestChannel(DisposableTracker& tracker, std::vector<Handle<RadiusButton>> buttons) {
    if (!TestChannel::isOpen()) return;
    // One key for each list: a match's controls can start before the last match's are gone.
    static int lists = 0;
    // The keys run "radiusButtons1", "radiusButtons2" and so on. The clean-up holds its own copy,
    // so it removes just the reader registered here.
    const std::string key = "radiusButtons" + std::to_string(++lists);
    TestChannel::addControlReader(key, [buttons = std::move(buttons)] { return shownOf(buttons); });
    tracker.track([key] { TestChannel::removeControlReader(key); });
}

} // namespace game
