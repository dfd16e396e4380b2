#pragma once

#include <unordered_map>

#include "core/data/quantities.h"
#include "platform/engine/ui/controls/scroll_view.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/base.h"

namespace vrk {

/// A list inside a scroll view that makes views only for the elements whose rectangles overlap the visible window, and
/// disposes them again when they scroll out. Elements are laid out top down in rows; widths are shares of the
/// container's width.
class DynamicVerticalLayout final : public SceneComponent {
    Handle<ScrollView> scrollRect_;
    Handle<RectTransform> container_;
    Handle<RectTransform> maskRect_;

public:
    QEL_FIELDS(scrollRect_, container_, maskRect_)

    /// What shows an element; disposing it removes or recycles it.
    class IElementView : public IDisposable<> {
    public:
        virtual RectTransform& rectTransform() = 0;
    };
    using ViewPtr = std::shared_ptr<IElementView>;

    class IElementWithViewData;

    class IElementData {
    public:
        virtual ~IElementData() = default;
        /// In the container's units.
        virtual float height() const = 0;
        /// The share of the container's width; 1 is all of it.
        virtual Percentage width() const = 0;
        /// None for an element that only takes space.
        virtual const IElementWithViewData* asElementWithView() const = 0;
    };

    class IElementWithViewData : public IElementData {
    public:
        const IElementWithViewData* asElementWithView() const final { return this; }
        virtual ViewPtr createItem(Transform& parent) const = 0;
    };

    /// A spacer.
    class EmptyElement final : public IElementData {
    public:
        EmptyElement(float height, Percentage width) : height_(height), width_(width) {}
        float height() const override { return height_; }
        Percentage width() const override { return width_; }
        const IElementWithViewData* asElementWithView() const override { return nullptr; }

    private:
        float height_;
        Percentage width_;
    };

    using ElementPtr = std::shared_ptr<const IElementData>;

    /// The live state of one list; elements are told apart by identity.
    class Init final : public IDisposable<> {
    public:
        Init(Handle<DynamicVerticalLayout> backing, std::vector<ElementPtr> layoutData,
             bool renderLatestItemsFirst = false);
        Init(const Init&) = delete;
        ~Init() override { Dispose(); }

        /// Present when the element counts as visible; inside, its view if it has one.
        Option<Option<ViewPtr>> get(const ElementPtr& element) const;
        void appendDataIntoLayoutData(ElementPtr element, bool updateLayout);
        void clearLayoutData();
        /// Disposes every view.
        void clearLayout();
        /// One pass over the elements: views for those that came into the window, none for those that left it.
        void updateLayout();
        RxVal<float> containerHeight() const { return containerHeight_; }
        /// How many views exist now.
        int viewCount() const;
        void Dispose() override;

        const Handle<DynamicVerticalLayout> backing;
        const bool renderLatestItemsFirst;

    private:
        void rebuild(float height);

        std::vector<ElementPtr> layoutData_;
        RxRef<float> containerHeight_{0};
        RxRef<Rect> maskRectangle_;
        struct Held {
            /// In the data, for narrowing the search.
            std::size_t index = 0;
            Option<ViewPtr> view;
        };
        std::unordered_map<const IElementData*, Held> items_;
        std::size_t heldFrom_ = 0, heldTo_ = 0;
        /// The order in which elements became visible, for disposing in that order.
        std::vector<const IElementData*> itemOrder_;
        bool disposed_ = false;
        DisposableTracker dt_{CallerData{"dt", "Assets/Vendor/VRKLib/core/Components/ui/DynamicVerticalLayout", 101}};
    };

    Handle<ScrollView> scrollRect() const { return scrollRect_; }
    Handle<RectTransform> maskRect() const { return maskRect_; }
    Handle<RectTransform> container() const { return container_; }
};

} // namespace vrk
