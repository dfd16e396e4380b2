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
#include "toolkit/widgets/dynamic_vertical_layout.h"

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
    class Init final : public DynamicVerticalLayout::IElementView {
    public:
        Init(std::shared_ptr<IDisposable<Handle<VerticalLayoutLogEntry>>> backing, const Data& data);
        RectTransform& rectTransform() override { return *backing_->value()->baseTransform; }
        /// A row that went with its scene is not given back.
        void Dispose() override {
            if (backing_->value()) backing_->Dispose();
        }

    private:
        std::shared_ptr<IDisposable<Handle<VerticalLayoutLogEntry>>> backing_;
    };
};

using VerticalLayoutLogEntryTemplate = TagTemplate<VerticalLayoutLogEntry>;
using LogEntryPool = SceneNodePool<Handle<VerticalLayoutLogEntry>>;
using LogEntryPoolPtr = std::shared_ptr<LogEntryPool>;

/// A row of the log list, which makes its view when it comes into sight.
class DynamicVerticalLayoutLogElementData final : public DynamicVerticalLayout::IElementWithViewData {
public:
    static constexpr float ROW_HEIGHT = 20;

    DynamicVerticalLayoutLogElementData(LogEntryPoolPtr pool, VerticalLayoutLogEntry::Data data)
        : pool(std::move(pool)), data(std::move(data)) {}

    float height() const override { return ROW_HEIGHT; }
    Percentage width() const override { return Percentage(1); }
    /// Borrows a row from the pool and puts it under `parent`, as wide as that.
    DynamicVerticalLayout::ViewPtr createItem(Transform& parent) const override;

    std::string ToString() const;

    LogEntryPoolPtr pool;
    VerticalLayoutLogEntry::Data data;
};

using LogElementPtr = std::shared_ptr<const DynamicVerticalLayoutLogElementData>;

} // namespace vrk
