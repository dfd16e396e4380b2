#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_node.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "toolkit/base.h"

/// What a script that drives the game from outside needs to know: a file of JSON lines that the game appends to while
/// the channel is open (a launch option opens it; closed, nothing here does any work). Each line is one object with
///     "type"   "state" or "event"
///     "seq"    its number, counted from 1 across both kinds
///     "frame"  the frame it was written in
///     "time"   seconds of real time since the start
/// A state line is written whenever the state differs from the last one written, looked at every few frames. It
/// holds "controls": each control that a press at its centre reaches now (`kestrum::shownControls`, then those of the
/// control readers), as {"name": its path, "x", "y", "width", "height": its rectangle in window pixels from the top
/// left, "pressX", "pressY": where a press reaches it (its centre unless that is covered), "text": the labels inside,
/// "highlighted": a tutorial's highlight lies over it}, "texts": each label shown, as {"name", "x", "y", "width",
/// "height", "text", "alpha": how opaque it is drawn, 0 to 1, to two decimals}, and "panels": each node called "Panel"
/// that a shown control stands in (a popup's), as {"name", "x", "y", "width", "height"}; then each part that the layers
/// above set or read (`setStatePart`, `addStatePart`), by its key. An event line holds "event", its name, and its own
/// fields; events are written as they happen.
namespace vrk::TestChannel {

/// Opens the channel onto the file, emptied first; throws `InvalidOperationException` naming it when it cannot be
/// written. An open channel is closed first.
void open(const std::string& path);
/// Closes it, and forgets the parts and the highlight test.
void close();
bool isOpen();

/// Writes one event line now; nothing while closed. `fields` must not use the keys of every line.
void event(std::string_view name, JsonObject fields = {});

/// A part of the state, kept until it is set again; none removes it.
void setStatePart(const std::string& key, Option<JsonNode> value);
/// A part read at each look, until `removeStatePart`; its reader runs on the main thread.
void addStatePart(const std::string& key, std::function<JsonNode()> read);
void removeStatePart(const std::string& key);

/// Controls that read the pointer themselves, which no press handler makes known to `kestrum::shownControls` (a match's
/// touch buttons), listed after those found, at each look until `removeControlReader`; the reader runs on the main
/// thread and returns only controls that a press at their press point reaches now.
void addControlReader(const std::string& key, std::function<std::vector<kestrum::ShownControl>()> read);
void removeControlReader(const std::string& key);

/// Which nodes are highlights over another control (`kestrum::shownControls`).
void setHighlightTest(kestrum::HighlightTest isHighlight);

/// What covers the picture as the layers above know it (a menu's shade), for the "flatFrame" event; null for nothing.
void setCoverReader(std::function<JsonNode()> read);

/// Each drawn frame is looked at on a grid of points over the picture; one whose points' brightness (red + green +
/// blue, 0 to 765) lies within this of each other is of one flat colour (a bare window, a screen faded to nothing, a
/// full shade) and is written at once as the event "flatFrame" {"brightness": the points' mean, 0 to 255, "spread":
/// the brightest less the darkest, "cover": what the cover reader tells}.
inline constexpr int flatSpread = 48;

/// A wait that the frames must go on through (a request on its way to the server and back): `travelStarted` returns its
/// token, and `travelEnded` the fields that the event of its end carries: "frames", how many frames were drawn
/// meanwhile, "longestGap", the longest stretch of real time in seconds (to the millisecond), from the start to the
/// end, in which none was, "busiestFrame", the most processor time in seconds (to the millisecond) that the main thread
/// spent on one frame drawn meanwhile or on the frame under way at the end, the channel's own looks left out,
/// "seconds", the whole travel, and "held", how long the main thread waited for its end: the stretch since the last
/// frame drawn when it ends outside the frame's own look for answers (a `FramePoll`), 0 within it. A frame's processor
/// time is the work the frame asked for; its real time grows with what else the machine runs. Closed, both do nothing
/// and the fields are empty.
std::uint64_t travelStarted();
JsonObject travelEnded(std::uint64_t token);

/// Where tests read the main thread's processor time, in seconds; null for the thread's own clock, which `open` takes
/// from the thread that calls it.
void setProcessorClock(std::function<double()> read);

/// While one lives on the main thread, the frame loop itself is looking for the answers that arrived: a travel that
/// ends then held nothing. One that ends elsewhere was waited for, as one that ends in a second look of the same
/// `poller` within a frame: the loop looks once a frame, a wait pumps the answers again and again.
class FramePoll {
public:
    explicit FramePoll(const void* poller);
    ~FramePoll();
    FramePoll(const FramePoll&) = delete;
    FramePoll& operator=(const FramePoll&) = delete;

private:
    bool own_ = false;
};

/// Looks at the state now and writes it when it changed; the frame does this every `framesBetweenLooks` frames.
void lookNow();
inline constexpr int framesBetweenLooks = 10;

/// The state as the next look would see it, without "seq", "frame" and "time".
JsonObject stateNow();

} // namespace vrk::TestChannel
