/*
 * Keeps a saved log and feeds live messages to the open console panel. registerLogMessages()
 * collects messages in one locked queue for the whole process. onLogMessageReceived() makes a
 * listener for a single panel, which hands each message to the main thread, where appendLive()
 * adds its rows. createEntries() splits a line into rows, and each row borrows its view from a
 * pool when one is needed.
 */
#include "toolkit/console/console_log.h"

#include <deque>
#include <mutex>

#include "core/exts/string_exts.h"
#include "core/math/scalar.h"
#include "core/time/date_time.h"
#include "platform/engine/system/application.h"
#include "toolkit/async/async.h"
#include "toolkit/console/console_binding.h"
#include "toolkit/console/dconsole.h"

namespace vrk {
namespace {

constexpr std::size_t releaseLogLimit = 201;
// An estimate that turns a width into a row length: 452 units hold 40 characters.
constexpr float unitsPerCharacter = 11.3f;

struct SavedLog {
    std::mutex lock;
    std::deque<DConsole::LogEntry> entries;
    bool registered = false;
};

SavedLog& savedLogState() {
    // Never deleted, so a message logged while statics are being destroyed still finds a live lock
    // and queue.
    static auto& log = *new SavedLog;
    return log;
}

struct TypeLook {
    std::string_view tag;
    Color color;
};

TypeLook lookOf(LogType type) {
    switch (type) {
        case LogType::Error: return {" ERROR", Color(1, 0, 0, 1)};
        case LogType::Assert: return {" ASSERT", Color(1, 0, 1, 1)};
        case LogType::Warning: return {" WARN", Color32(213, 144, 0, 255)};
        case LogType::Log: return {"", Color(0, 0, 0, 1)};
        case LogType::Exception: return {" EXCEPTION", Color(1, 0, 0, 1)};
    }
    throw ArgumentOutOfRangeException("There is no tag for this log type.", "type", toText(static_cast<int>(type)));
}

} // namespace

VerticalLayoutLogEntry::Init::Init(std::shared_ptr<IDisposable<Handle<VerticalLayoutLogEntry>>> backing,
                                   const Data& data)
    : backing_(std::move(backing)) {
    // A pooled row may still show its previous text, so both text and colour are set.
    const auto& row = backing_->value();
    row->text->setText(data.text);
    row->text->setColor(data.color);
}

DynamicVerticalLayout::ViewPtr DynamicVerticalLayoutLogElementData::createItem(Transform& parent) const {
    auto handle = pool->BorrowDisposable();
    const auto& row = handle->value();
    row->node().setParent(parent.node(), false);
    // The row may come from a parent of another width. Under a parent without a RectTransform it
    // keeps the size it had.
    if (const auto* rect = RectTransform::of(parent.node())) {
        row->baseTransform->setSizeDelta({rect->rect().width, ROW_HEIGHT});
    }
    return std::make_shared<VerticalLayoutLogEntry::Init>(std::move(handle), data);
}

std::string DynamicVerticalLayoutLogElementData::ToString() const {
    return format("DynamicVerticalLayoutLogElementData(pool: {0}, data: {1})", static_cast<const void*>(pool.get()),
                  data);
}

float DebugConsoleBinding::lineWidth() const { return dynamicLayout->maskRect()->rect().width; }

void DConsole::registerLogMessages() {
    if (Application::isEditor()) return;
    auto& saved = savedLogState();
    {
        const std::scoped_lock lock(saved.lock);
        // The exchange lets one caller through, so no second listener saves each message twice.
        // The lock is released before the listener is added, because the listener takes it too.
        if (std::exchange(saved.registered, true)) return;
    }
    Debug::addLogListener([](std::string_view message, std::string_view, LogType type) {
        // Asked anew for each message. When not keeping all, the oldest entries go until 200 are
        // left, and the new one makes 201. If 500 had piled up while debugging, the next message
        // after that drops 300.
        const bool keepAll = Log::d().isDebug() || Application::isDebugBuild();
        auto& log = savedLogState();
        const std::scoped_lock lock(log.lock);
        while (!keepAll && log.entries.size() >= releaseLogLimit) log.entries.pop_front();
        log.entries.push_back({std::string(message), type});
    });
}

std::vector<DConsole::LogEntry> DConsole::savedLog() {
    auto& saved = savedLogState();
    const std::scoped_lock lock(saved.lock);
    // Copied under the lock, so the caller can walk the result while other threads log.
    return {saved.entries.begin(), saved.entries.end()};
}

void DConsole::clearSavedLog() {
    auto& saved = savedLogState();
    const std::scoped_lock lock(saved.lock);
    saved.entries.clear();
}

std::vector<LogElementPtr> DConsole::createEntries(const LogEntry& data, const LogEntryPoolPtr& pool,
                                                   std::vector<std::string>& cache, float lineWidth) {
    const auto look = lookOf(data.type);
    // The tag brings its own leading space, so a plain log, whose tag is empty, gets no double
    // space.
    const auto line = format("{0}{1} {2}", DateTime::now().ToString("hh:mm:ss"), look.tag, data.message);
    // A list too narrow for one character still gets one a row.
    const int charsPerRow = std::max(1, math::roundToInt(lineWidth / unitsPerCharacter));
    Extensions::StringExts::distributeText(line, charsPerRow, cache);
    std::vector<LogElementPtr> rows;
    rows.reserve(cache.size());
    // Walked backwards: a line split into A, B and C gives the rows C, B, A, and appendLive() adds
    // them in that order.
    for (auto row = cache.rbegin(); row != cache.rend(); ++row) {
        rows.push_back(std::make_shared<const DynamicVerticalLayoutLogElementData>(
            pool, VerticalLayoutLogEntry::Data{*row, look.color}));
    }
    return rows;
}

Debug::LogListener DConsole::onLogMessageReceived(std::uint64_t panel,
                                                  std::shared_ptr<std::vector<std::string>> resultsTo) {
    // Shared by the listener and every append it queues, so that one append can tell that another
    // is under way.
    const auto busy = std::make_shared<bool>(false);
    return [this, panel, resultsTo, busy](std::string_view message, std::string_view, LogType type) {
        if (openPanel_ != panel) return;
        // The text is copied because the view need not outlive this call. The panel may close
        // before the main thread gets here, so appendLive() checks it again.
        ASync::OnMainThread([this, panel, resultsTo, busy, entry = LogEntry{std::string(message), type}] {
            appendLive(panel, entry, resultsTo, busy);
        });
    };
}

void DConsole::appendLive(std::uint64_t panel, const LogEntry& entry,
                          const std::shared_ptr<std::vector<std::string>>& scratch, const std::shared_ptr<bool>& busy) {
    // Closed meanwhile: the list is gone.
    if (openPanel_ != panel || current_.isNone()) return;
    // A line logged while rows are built or laid out comes back here on this thread; the list and the scratch
    // list are in use, so it waits for the next drain.
    if (*busy) {
        ASync::OnMainThread([this, panel, entry, scratch, busy] { appendLive(panel, entry, scratch, busy); }, false);
        return;
    }
    *busy = true;
    // Clears the flag on every way out, exceptions included. Left set, it would make each later
    // message queue itself again and again without being shown.
    const struct Release {
        bool& busy;
        ~Release() { busy = false; }
    } release{*busy};
    const Instance& open = current_.get();
    const auto list = open.dynamicVerticalLayout;
    // The width is measured for each message, so new lines fit a resized panel while earlier rows
    // keep their split.
    for (auto& row : createEntries(entry, open.pool, *scratch, open.view->lineWidth())) {
        list->appendDataIntoLayoutData(std::move(row), true);
    }
}

} // namespace vrk
