#pragma once

#include "core/data/key_code_with_modifiers.h"
#include "core/math/vector.h"
#include "game/base.h"
#include "platform/engine/loop/routine.h"
#include "platform/engine/scene/component.h"

namespace game {

/// PNG screenshots on the desktop, into "Screenshots" beside the data folder. Ctrl+X takes the screen as shown; Ctrl+C
/// pauses the game and renders one shot at each size of the series, all with the same number.
class TakeScreenshot final : public SceneComponent {
public:
    KeyCodeWithModifiers _keyCodeSingle{KeyCode::X, false, false, true};
    KeyCodeWithModifiers _keyCodeMulti{KeyCode::C, false, false, true};
    std::vector<Vector2> screenshotSizes{{2208, 1242}, {2688, 1242}, {2732, 2048}};
    /// Swaps the width and height of every size of the series.
    bool portrait = false;
    /// The first number tried for the next file.
    int startNumber = 1;
    QEL_FIELDS(screenshotSizes, portrait, startNumber)

    /// On a new node named "Take Screenshot" that outlives scenes.
    static Handle<TakeScreenshot> create();

    /// "{data}/../Screenshots"
    static std::string folder();
    /// "{data}/../Screenshots/{w}x{h}_"
    static std::string ScreenShotName(int width, int height);
    /// The first free number from `startNumber` on, which then moves past it.
    std::string fileName(int w, int h);

    /// The window of a series size: halved in both directions while its height is above 1080.
    static std::pair<int, int> windowSize(int w, int h);

    Routine ScreenshotEncode();
    Routine ScreenshotMultiRes();
    Routine ScreenshotEncodeV3(int w, int h);

    /// While a series runs the game stands still and its shortcut is ignored.
    bool seriesRunning() const { return seriesRunning_; }

private:
    void start() override;
    void update() override;

    bool seriesRunning_ = false;
};

} // namespace game
