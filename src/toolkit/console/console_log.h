#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/math/color.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "toolkit/base.h"
#include "toolkit/nodes/scene_node_pool.h"
#include "toolkit/references/tag_template.h"

namespace vrk {

/// One row of the console's log list.
class VerticalLayoutLogEntry final : public SceneComponent {
public:
    Handle<RectTransform> baseTransform;
    Handle<Text> text;
    QEL_FIELDS(baseTransform, text)

    struct Data {
        std::string text;
        Color color;
        QEL_RECORD(Data, text, color)
    };

    /// A borrowed row that shows `data`; disposing it gives the row back.
    class Init final : public IDisposable<> {
    public:
        Init(std::shared_ptr<IDisposable<Handle<VerticalLayoutLogEntry>>> backing, const Data& data);
        Handle<RectTransform> rectTransform() const { return backing_->value()->baseTransform; }
        void Dispose() override { backing_->Dispose(); }

    private:
        std::shared_ptr<IDisposable<Handle<VerticalLayoutLogEntry>>> backing_;
    };
};

using VerticalLayoutLogEntryTemplate = TagTemplate<VerticalLayoutLogEntry>;
using LogEntryPool = SceneNodePool<Handle<VerticalLayoutLogEntry>>;
using LogEntryPoolPtr = std::shared_ptr<LogEntryPool>;

/// A row of the log list, which makes its view when it comes into sight.
class DynamicVerticalLayoutLogElementData {
public:
    static constexpr float ROW_HEIGHT = 20;

    DynamicVerticalLayoutLogElementData(LogEntryPoolPtr pool, VerticalLayoutLogEntry::Data data)
        : pool(std::move(pool)), data(std::move(data)) {}

    float height() const { return ROW_HEIGHT; }
    /// A share of the list's width.
    float width() const { return 1; }
    /// Borrows a row from the pool and puts it under `parent`.
    std::unique_ptr<VerticalLayoutLogEntry::Init> createItem(Handle<Transform> parent) const;

    std::string ToString() const;

    LogEntryPoolPtr pool;
    VerticalLayoutLogEntry::Data data;
};

using LogElementPtr = std::shared_ptr<const DynamicVerticalLayoutLogElementData>;

/// The log list of an open console: element data in order, laid out from the last to the first.
class ConsoleLogList {
public:
    virtual ~ConsoleLogList() = default;
    virtual void appendDataIntoLayoutData(LogElementPtr element, bool updateLayout) = 0;
    virtual void clearLayoutData() = 0;
    virtual int elementCount() const = 0;
    /// Gives every view back; the list stays empty.
    virtual void Dispose() = 0;
};

/// A list that keeps a view for each of its rows, newest on top, under the content node of a scroll view.
class SimpleConsoleLogList final : public ConsoleLogList {
public:
    SimpleConsoleLogList(Handle<RectTransform> container, std::vector<LogElementPtr> elements);

    void appendDataIntoLayoutData(LogElementPtr element, bool updateLayout) override;
    void clearLayoutData() override;
    int elementCount() const override { return static_cast<int>(rows_.size()); }
    void Dispose() override { clearLayoutData(); }

    /// The views, from the top of the list down.
    std::vector<Handle<VerticalLayoutLogEntry>> shownRows() const;

private:
    void resize();

    Handle<RectTransform> container_;
    std::vector<std::pair<LogElementPtr, std::unique_ptr<VerticalLayoutLogEntry::Init>>> rows_;
};

} // namespace vrk
