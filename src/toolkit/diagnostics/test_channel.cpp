/*
 * Writes the game's state and events as JSON lines to a file that a script can follow. One heap
 * object holds everything, behind one mutex. `open` hooks `onFrame` into the render phase; there
 * each drawn frame is counted for the travels under way, checked for being one flat colour, and on
 * some frames compared with the last state written. Parts and readers registered by other layers
 * feed `stateNow`, and `lookNow` writes its result if it changed. Registrations are dropped while
 * the channel is closed and forgotten by `open`, so they must come after it.
 */
#include "toolkit/diagnostics/test_channel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include <pthread.h>
#include <time.h>

#include "core/json/json.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "platform/engine/window/screen.h"

namespace vrk::TestChannel {
namespace {

// The mutex guards every field and isn't recursive, so nothing called while it is held may enter a
// function here that locks it again.
struct Channel {
    std::mutex mutex;
    // Doubles as the open flag: the channel is open exactly while this is not null.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, &std::fclose};
    std::uint64_t lines = 0;
    std::string lastState;
    std::map<std::string, JsonNode> setParts;
    std::map<std::string, std::function<JsonNode()>> readParts;
    std::map<std::string, std::function<std::vector<kestrum::ShownControl>()>> readControls;
    kestrum::HighlightTest isHighlight;
    std::function<JsonNode()> readCover;
    /// Each travel under way: the real time of the last frame drawn (or of its start) and its counts so far.
    struct Travel {
        double start = 0;
        double lastDrawn = 0;
        double longestGap = 0;
        double busiestFrame = 0;
        std::int64_t frames = 0;
    };
    /// The processor clock of the thread that opened the channel, or a test's stand-in; and its reading as the last
    /// frame's look ended, where the next frame's own work begins.
    clockid_t mainClock = CLOCK_THREAD_CPUTIME_ID;
    std::function<double()> readProcessor;
    double frameWorkStart = 0;
    /// How many `FramePoll`s of the frame loop's own are under way, and the frame of each poller's last.
    int framePolls = 0;
    std::map<const void*, std::int64_t> lastPolls;
    std::map<std::uint64_t, Travel> travels;
    // Not reset by `close`, so a token from an earlier opening can't match a travel of a later
    // one.
    std::uint64_t lastTravel = 0;
    // Stays true after `close`, because the frame hook stays registered too and must not be added
    // twice.
    bool hooked = false;
};

Channel& channel() {
    // Allocated and never deleted, so that calls made during static destruction at exit still find
    // a live object.
    static auto& it = *new Channel();
    return it;
}

/// The main thread's processor time in seconds; under the lock.
double processorNow(const Channel& it) {
    // Runs under the lock, so a replacement clock must not call back into the channel.
    if (it.readProcessor) return it.readProcessor();
    timespec now{};
    if (clock_gettime(it.mainClock, &now) != 0) return 0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void rectFields(JsonObject& into, const kestrum::WindowRect& rect) {
    into.set("x", JsonNode(rect.x));
    into.set("y", JsonNode(rect.y));
    into.set("width", JsonNode(rect.width));
    into.set("height", JsonNode(rect.height));
}

/// One line with the fields of every line first; under the lock.
void writeLine(Channel& it, std::string_view type, const JsonObject& body) {
    JsonObject line;
    line.set("type", JsonNode(type));
    // Raised before use, so the first line after `open` carries 1.
    line.set("seq", JsonNode(++it.lines));
    line.set("frame", JsonNode(kestrum::Time::frameCount()));
    line.set("time", JsonNode(kestrum::Time::realtimeAsDouble()));
    for (const auto& [key, value] : body) line.set(key, value);
    const std::string text = Json::Serialize(JsonNode(std::move(line))) + "\n";
    std::fwrite(text.data(), 1, text.size(), it.file.get());
    // A script reads while the game runs.
    std::fflush(it.file.get());
}

/// The frame just drawn, on 32 points along each of 9 rows of pixels: a few reads rather than the whole picture.
void lookAtFrame() {
    constexpr int columns = 32, rows = 9;
    const auto size = kestrum::Screen::size();
    const int width = static_cast<int>(size.x), height = static_cast<int>(size.y);
    // Below 32 by 9 pixels the grid would read the same pixels more than once.
    if (!kestrum::Graphics::hasDevice() || width < columns || height < rows) return;
    std::vector<int> brightness;
    brightness.reserve(columns * rows);
    for (int row = 0; row < rows; ++row) {
        // Spreads the rows from edge to edge in integer steps: with a height of 1080, row 0 reads
        // y 0, row 4 reads 539 and row 8 reads 1079. The columns are spread the same way over the
        // width.
        const int y = (height - 1) * row / (rows - 1);
        const auto line = kestrum::Graphics::readPixels(nullptr, {0, y, width, 1});
        // One failed read gives up the whole look, since a partial grid could pass for a flat
        // frame.
        if (line.pixels.empty()) return;
        for (int column = 0; column < columns; ++column) {
            const auto& p = line.at((width - 1) * column / (columns - 1), 0);
            brightness.push_back(p.r + p.g + p.b);
        }
    }
    const auto [low, high] = std::ranges::minmax(brightness);
    // A spread of exactly `flatSpread` still counts as flat.
    if (high - low > flatSpread) return;
    double sum = 0;
    for (const int b : brightness) sum += b;
    std::function<JsonNode()> readCover;
    {
        // The reader is copied under the lock but called after its release: it may send events
        // itself, and `event` below takes the same mutex.
        auto& it = channel();
        const std::lock_guard lock(it.mutex);
        readCover = it.readCover;
    }
    // The sum holds red, green and blue together, hence the division by 3. If all 288 points are
    // (30, 30, 30), the sum is 25920 and the mean 25920 / 3 / 288 = 30.
    event("flatFrame",
          JsonObject{{"brightness", JsonNode(std::round(sum / 3 / static_cast<double>(brightness.size())))},
                     {"spread", JsonNode(high - low)},
                     {"cover", readCover ? readCover() : JsonNode()}});
}

/// The panels that the shown controls stand on: for each, its nearest ancestor called "Panel", once.
JsonList panelsOf(const std::vector<kestrum::ShownControl>& controls) {
    JsonList panels;
    std::vector<const kestrum::SceneNode*> listed;
    for (const auto& control : controls) {
        // The search starts at the parent, so a control that is itself called "Panel" doesn't
        // count as its own panel. Controls without a node are skipped.
        auto node = control.node ? control.node->parent() : nullptr;
        while (node && node->name() != "Panel") node = node->parent();
        // Compared by node and not by name, so two buttons on one panel list it once, while two
        // panels of the same name both appear.
        if (!node || std::ranges::find(listed, node.get()) != listed.end()) continue;
        const auto rect = node->getComponent<kestrum::RectTransform>();
        if (!rect) continue;
        listed.push_back(node.get());
        JsonObject fields;
        fields.set("name", JsonNode(node->path()));
        rectFields(fields, kestrum::windowRectOf(*rect));
        panels.push_back(JsonNode(std::move(fields)));
    }
    return panels;
}

/// A frame was drawn: each travel under way counts it, and the processor time that its work took.
void countDrawn() {
    auto& it = channel();
    const double now = kestrum::Time::realtimeAsDouble();
    const std::lock_guard lock(it.mutex);
    // Measured from the end of the last frame's looks: with a start of 2.000 and a reading of
    // 2.012, this frame cost 0.012 seconds. A travel begun halfway through the frame is charged
    // the whole of it.
    const double work = processorNow(it) - it.frameWorkStart;
    for (auto& [token, travel] : it.travels) {
        travel.longestGap = std::max(travel.longestGap, now - travel.lastDrawn);
        travel.busiestFrame = std::max(travel.busiestFrame, work);
        travel.lastDrawn = now;
        ++travel.frames;
    }
}

/// The channel's looks are done: the next frame's work starts here, so that theirs, which a player's game never does,
/// is counted in no frame.
void looksDone() {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    it.frameWorkStart = processorNow(it);
}

// The order matters: `countDrawn` reads the processor clock before the looks spend any time, and
// `looksDone` restarts the measure after them. Swapped, the cost of reading pixels and serializing
// the state would show up in "busiestFrame".
void onFrame() {
    if (!isOpen()) return;
    countDrawn();
    lookAtFrame();
    if (kestrum::Time::frameCount() % framesBetweenLooks == 0) lookNow();
    looksDone();
}

} // namespace

void open(const std::string& path) {
    // Called before the lock is taken, since `close` locks the same mutex.
    close();
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    it.file.reset(std::fopen(path.c_str(), "w"));
    // The throw leaves the file null, so the channel stays closed and registrations are still
    // ignored.
    if (!it.file) fail<InvalidOperationException>("The test channel cannot write to '{0}'", path);
    // Asks for an id that names this thread's clock whichever thread reads it. The fallback
    // constant means the calling thread's clock, so it gives the main thread's time only when read
    // there.
    if (pthread_getcpuclockid(pthread_self(), &it.mainClock) != 0) it.mainClock = CLOCK_THREAD_CPUTIME_ID;
    it.frameWorkStart = processorNow(it);
    if (!std::exchange(it.hooked, true)) kestrum::FrameLoop::hooks(kestrum::Phase::Render).add(onFrame);
}

// Leaves `framePolls` alone, because a `FramePoll` still alive will lower it in its destructor.
// Travels under way are dropped, and ending them later gives empty fields.
void close() {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    it.file.reset();
    it.lines = 0;
    it.lastState.clear();
    it.setParts.clear();
    it.readParts.clear();
    it.readControls.clear();
    it.isHighlight = nullptr;
    it.readCover = nullptr;
    it.readProcessor = nullptr;
    it.travels.clear();
    it.lastPolls.clear();
}

// The answer can be out of date once the lock is released, so `event` and `lookNow` test the file
// again under their own lock before writing.
bool isOpen() {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    return it.file != nullptr;
}

void event(std::string_view name, JsonObject fields) {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    if (!it.file) return;
    JsonObject body;
    body.set("event", JsonNode(name));
    for (const auto& [key, value] : fields) body.set(key, value);
    writeLine(it, "event", body);
}

std::uint64_t travelStarted() {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    if (!it.file) return 0;
    // Tokens start at 1, which leaves 0 to mean that no travel was started.
    const std::uint64_t token = ++it.lastTravel;
    const double now = kestrum::Time::realtimeAsDouble();
    // The start stands in for the last drawn frame, so the wait before the first frame counts as a
    // gap too.
    it.travels.emplace(token, Channel::Travel{now, now, 0, 0, 0});
    return token;
}

JsonObject travelEnded(std::uint64_t token) {
    auto& it = channel();
    const double now = kestrum::Time::realtimeAsDouble();
    const std::lock_guard lock(it.mutex);
    const auto found = it.travels.find(token);
    // Reached for token 0, for a travel that was already ended and for one that `close` dropped.
    if (found == it.travels.end()) return {};
    const Channel::Travel travel = found->second;
    it.travels.erase(found);
    // To the millisecond, which is as fine as a frame's time is read.
    const auto millis = [](double seconds) { return std::round(seconds * 1000) / 1000; };
    // With the last frame drawn at 10.4 and the end at 10.5, this is 0.1 outside a `FramePoll` and
    // 0 within one.
    const double held = it.framePolls > 0 ? 0 : now - travel.lastDrawn;
    // The frame under way hasn't reached `countDrawn` yet, so its work so far is added here.
    const double underWay = processorNow(it) - it.frameWorkStart;
    // The stretch after the last frame counts as a gap as well. A travel from 10.0 to 10.5 with
    // frames at 10.1 and 10.4 has gaps of 0.1, 0.3 and 0.1, so "longestGap" is 0.3, "frames" 2 and
    // "seconds" 0.5.
    return JsonObject{{"frames", JsonNode(travel.frames)},
                      {"longestGap", JsonNode(millis(std::max(travel.longestGap, now - travel.lastDrawn)))},
                      {"busiestFrame", JsonNode(millis(std::max(travel.busiestFrame, underWay)))},
                      {"seconds", JsonNode(millis(now - travel.start))},
                      {"held", JsonNode(millis(held))}};
}

FramePoll::FramePoll(const void* poller) {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    const std::int64_t frame = kestrum::Time::frameCount();
    // `last` is the map entry and `first` tells whether it was just made. The poller's address
    // serves only as a key and is never followed.
    const auto [last, first] = it.lastPolls.try_emplace(poller, frame);
    // The exchange stores this frame and compares it with the previous one: looks by one poller in
    // frames 7, 7 and 8 give true, false and true.
    own_ = first || std::exchange(last->second, frame) != frame;
    if (own_) ++it.framePolls;
}

FramePoll::~FramePoll() {
    // A repeated look never raised the count, so it must not lower it.
    if (!own_) return;
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    --it.framePolls;
}

void setProcessorClock(std::function<double()> read) {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    it.readProcessor = std::move(read);
    // Two clocks need not share a zero point, so the start is read again from the new one; a
    // difference taken across both would mean nothing. `close`, and so `open`, puts the thread's
    // own clock back.
    it.frameWorkStart = processorNow(it);
}

void setStatePart(const std::string& key, Option<JsonNode> value) {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    if (!it.file) return;
    if (value) {
        it.setParts.insert_or_assign(key, value.get());
    } else {
        it.setParts.erase(key);
    }
}

void addStatePart(const std::string& key, std::function<JsonNode()> read) {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    // A second reader under the same key replaces the first.
    if (it.file) it.readParts.insert_or_assign(key, std::move(read));
}

void removeStatePart(const std::string& key) {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    it.readParts.erase(key);
}

void addControlReader(const std::string& key, std::function<std::vector<kestrum::ShownControl>()> read) {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    if (it.file) it.readControls.insert_or_assign(key, std::move(read));
}

void removeControlReader(const std::string& key) {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    it.readControls.erase(key);
}

void setHighlightTest(kestrum::HighlightTest isHighlight) {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    if (it.file) it.isHighlight = std::move(isHighlight);
}

void setCoverReader(std::function<JsonNode()> read) {
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    if (it.file) it.readCover = std::move(read);
}

// Takes copies of the readers and parts under the lock, then builds the state without it. A reader
// removed while this runs can therefore still be called once more, so what it uses must outlive
// the look.
JsonObject stateNow() {
    auto& it = channel();
    kestrum::HighlightTest isHighlight;
    std::map<std::string, std::function<JsonNode()>> readParts;
    std::map<std::string, JsonNode> setParts;
    std::map<std::string, std::function<std::vector<kestrum::ShownControl>()>> readControls;
    {
        const std::lock_guard lock(it.mutex);
        isHighlight = it.isHighlight;
        readParts = it.readParts;
        readControls = it.readControls;
        setParts = it.setParts;
    }
    // The readers run outside the lock, since they may send events.
    JsonList controls;
    auto shown = kestrum::shownControls(isHighlight);
    // The map hands out readers in key order, so the list doesn't depend on the order of
    // registration, which would otherwise change the text that `lookNow` compares.
    for (const auto& [key, read] : readControls) std::ranges::move(read(), std::back_inserter(shown));
    for (const auto& control : shown) {
        JsonObject fields;
        fields.set("name", JsonNode(control.path));
        rectFields(fields, control.rect);
        fields.set("pressX", JsonNode(control.pressX));
        fields.set("pressY", JsonNode(control.pressY));
        fields.set("text", JsonNode(control.text));
        fields.set("highlighted", JsonNode(control.highlighted));
        controls.push_back(JsonNode(std::move(fields)));
    }
    JsonList texts;
    for (const auto& label : kestrum::shownTexts()) {
        JsonObject fields;
        fields.set("name", JsonNode(label.path));
        rectFields(fields, label.rect);
        fields.set("text", JsonNode(label.text));
        // Two decimals: a fade's every frame would otherwise make a new state line.
        fields.set("alpha", JsonNode(std::round(label.alpha * 100) / 100));
        texts.push_back(JsonNode(std::move(fields)));
    }
    JsonObject state;
    state.set("controls", JsonNode(std::move(controls)));
    state.set("texts", JsonNode(std::move(texts)));
    // Uses the joined list, so panels behind the control readers' controls are found as well,
    // provided those controls carry a node.
    state.set("panels", JsonNode(panelsOf(shown)));
    for (const auto& [key, value] : setParts) state.set(key, value);
    for (const auto& [key, read] : readParts) state.set(key, read());
    return state;
}

void lookNow() {
    if (!isOpen()) return;
    const JsonObject state = stateNow();
    // Compared without "seq", "frame" and "time", which `writeLine` adds later; with them, every
    // look would differ from the last.
    const std::string text = Json::Serialize(JsonNode(state));
    auto& it = channel();
    const std::lock_guard lock(it.mutex);
    // Tested again because the lock was free while the readers ran, and one of them may have
    // closed the channel.
    if (!it.file || text == it.lastState) return;
    it.lastState = text;
    writeLine(it, "state", state);
}

} // namespace vrk::TestChannel
