#pragma once

#include "core/math/scalar.h"
#include "platform/engine/loop/time.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/components/dispose_tracker.h"
#include "toolkit/geometry/math_utils.h"
#include "toolkit/references/kestrum_option.h"
#include "toolkit/widgets/swipes.h"

namespace vrk {

/// A page that a carousel moves, scales and may switch off.
template <class T>
concept ICarouselItem = requires(const T& item) {
    { item.sceneNode() } -> std::convertible_to<Handle<SceneNode>>;
};

/// The item that is just a node.
struct CarouselSceneNode {
    Handle<SceneNode> sceneNode_;
    QEL_FIELDS(storedAs(sceneNode_, "sceneNode"))

    CarouselSceneNode() = default;
    CarouselSceneNode(Handle<SceneNode> node) : sceneNode_(node) {}
    Handle<SceneNode> sceneNode() const { return sceneNode_; }
    bool operator==(const CarouselSceneNode&) const = default;
    std::string ToString() const { return format("CarouselSceneNode({0})", sceneNode_); }
};

/// The layout axis of a carousel.
enum class CarouselDirection : std::uint8_t { Horizontal = 0, Vertical = 1 };
QEL_ENUM_NAMES(CarouselDirection, Horizontal, Vertical)

namespace detail {
/// The numbers that the carousel saturates into its 32-bit page.
std::int32_t saturate32(std::int64_t value);
void logCarouselSpacing(const SceneComponent& carousel);
} // namespace detail

/// Lays items out along one axis as pages, the selected one at the centre, and glides from page to page. Positions are
/// in pages; spacings in engine units.
template <ICarouselItem Item = CarouselSceneNode>
class Carousel : public SceneComponent {
public:
    using Direction = CarouselDirection;

    /// A position measured in pages.
    struct Pages {
        float pages = 0;

        Pages() = default;
        Pages(float a) : pages(a) {}
        operator float() const { return pages; }
        Pages operator+(float other) const { return pages + other; }
        Pages operator-(float other) const { return pages - other; }
        bool operator==(const Pages& other) const { return pages == other.pages; }
        std::string ToString() const { return "Pages(pages: " + toText(pages) + ")"; }
    };

    /// Covered by the first page of distance from the centre; also the unit of the centre point.
    float SpaceBetweenSelectedAndAdjacentPages = 0;
    /// For each page beyond the first.
    float SpaceBetweenOtherPages = 0;
    float SelectedPageItemsScale = 1;
    float OtherPagesItemsScale = 1;
    float AdjacentToSelectedPageItemsScale = 1;
    /// Pages between position and target under which a movement counts as settled.
    float moveCompletedEventThreshold = 0.02f;
    bool wrapCarouselAround = false;

private:
    std::int32_t minElementsForWraparound_ = 5;

public:
    /// Items beyond this many pages shrink to nothing over the next page.
    KestrumOption<std::int32_t> maxElementsFromCenter;
    /// Added to the item at the centre, fading out over one page.
    KestrumOption<Vector3> selectedPageOffset;

private:
    Direction direction_ = Direction::Horizontal;

public:
    /// Engine units in which the centre point may drift.
    float selectionWindowWidth = 0;
    std::vector<Item> elements;
    QEL_FIELDS(SpaceBetweenSelectedAndAdjacentPages, SpaceBetweenOtherPages, SelectedPageItemsScale,
               OtherPagesItemsScale, AdjacentToSelectedPageItemsScale, moveCompletedEventThreshold, wrapCarouselAround,
               storedAs(minElementsForWraparound_, "_minElementsForWraparound"), maxElementsFromCenter,
               selectedPageOffset, storedAs(direction_, "_direction"), selectionWindowWidth, elements)

    /// Items at or beyond this distance, in engine units, are switched off.
    Option<float> disableDistantElements;
    /// Ties the centre point to the position, so that the row stays put while the selection moves along it.
    bool freezeCarouselMovement = false;

    Direction direction() const { return direction_; }
    std::int32_t elementsCount() const { return static_cast<std::int32_t>(elements.size()); }
    bool wrapableAround() const { return wrapCarouselAround; }
    bool loopable() const { return wrapCarouselAround && elementsCount() >= minElementsForWraparound_; }

    RxVal<std::int32_t> page() const { return page_; }
    /// The selected item; it follows the page from its first reading for as long as the node lives.
    RxVal<Option<Item>> currentElement() {
        if (!currentElementBuilt_) {
            currentElementBuilt_ = true;
            currentElement_.setValue(itemAt(page_.value()));
            page_.subscribe(
                asDisposableTracker(node()), [this](std::int32_t page) { currentElement_.setValue(itemAt(page)); },
                CallerData{"Carousel", "Assets/Vendor/VRKLib/core/Components/ui/Carousel", 158});
        }
        return currentElement_;
    }
    bool isMoving() const { return isMoving_; }
    Observable<Unit> movementComplete() const { return movementComplete_; }
    Pages currentPosition() const { return currentPosition_; }
    Pages centerPointOffset() const { return centerPointOffset_; }
    std::int32_t targetPageValue() const { return targetPageValue_; }

    /// -1 when absent.
    std::int32_t indexOf(const Item& item) const {
        const auto found = std::find(elements.begin(), elements.end(), item);
        return found == elements.end() ? -1 : static_cast<std::int32_t>(found - elements.begin());
    }

    /// Changes the items in place, then keeps the page within them.
    template <class Edit>
    void editElements(Edit&& edit, bool animate) {
        edit(elements);
        const std::int64_t last = std::int64_t{elementsCount()} - 1;
        const std::int32_t page =
            detail::saturate32(std::max<std::int64_t>(0, std::min<std::int64_t>(page_.value(), last)));
        if (animate) {
            setPageAnimated(page);
        } else {
            setPageInstantly(page);
        }
        updateCurrentElement();
    }

    void updateCurrentElement() {
        if (currentElementBuilt_) currentElement_.setValue(itemAt(page_.value()));
    }

    void nextPage() { movePagesByAnimated(1); }
    void prevPage() { movePagesByAnimated(-1); }

    void setPageInstantly(std::int32_t index) {
        currentPosition_ = static_cast<float>(index);
        targetPageValue_ = index;
        page_.setValue(index);
    }

    /// Without wrapping, straight there; with it, by the way round that keeps nearest the centre point.
    void setPageAnimated(std::int32_t targetPage) {
        const std::int64_t count = elementsCount();
        if (count == 0) return;
        const std::int64_t t = targetPage, p = page_.value();
        std::int64_t best = t - p;
        if (wrapCarouselAround) {
            const float offset = centerPointOffset_;
            for (const std::int64_t candidate : {t - p - count, t + count - p}) {
                if (std::abs(offset + static_cast<float>(candidate)) <= std::abs(offset + static_cast<float>(best))) {
                    best = candidate;
                }
            }
        }
        movePagesByAnimated(detail::saturate32(best));
    }

    void movePagesByAnimated(std::int32_t offset) {
        const std::int32_t count = elementsCount();
        if (count == 0) return;
        const std::int64_t moved = std::int64_t{targetPageValue_} + offset;
        if (loopable()) {
            targetPageValue_ = detail::saturate32(moved);
            page_.setValue(Utilities::MathUtils::modPositive(targetPageValue_, count));
            return;
        }
        const std::int64_t target = wrapCarouselAround
                                        ? ((moved % count) + count) % count
                                        : std::max<std::int64_t>(0, std::min<std::int64_t>(moved, count - 1));
        targetPageValue_ = static_cast<std::int32_t>(target);
        page_.setValue(targetPageValue_);
    }

    /// One step that reaches the target.
    void forceUpdate() { layoutStep(1); }

    void handleCarouselSwipe(SwipeDirection swipe) {
        const bool horizontal = direction_ == Direction::Horizontal;
        if (swipe == (horizontal ? SwipeDirection::Left : SwipeDirection::Up)) nextPage();
        if (swipe == (horizontal ? SwipeDirection::Right : SwipeDirection::Down)) prevPage();
    }

    /// Glides `amount` of the way to the target and places every item.
    void layoutStep(float amount) {
        const std::int32_t count = elementsCount();
        if (count == 0) return;
        const float d0 = std::abs(currentPosition_ - static_cast<float>(targetPageValue_));
        if (d0 < moveCompletedEventThreshold && isMoving_) movementComplete_.push();
        isMoving_ = d0 >= moveCompletedEventThreshold;

        const float old = currentPosition_;
        currentPosition_ = math::lerp(old, static_cast<float>(targetPageValue_), amount);
        const float delta = currentPosition_ - old;
        wrapPosition(count);

        float window = selectionWindowWidth / SpaceBetweenOtherPages;
        if (std::isnan(window)) {
            if (!spacingLogged_) detail::logCarouselSpacing(*this);
            spacingLogged_ = true;
            window = 0;
        }
        centerPointOffset_ = math::clamp(centerPointOffset_ + delta, -0.5f * window, 0.5f * window);
        if (std::isnan(centerPointOffset_)) centerPointOffset_ = 0;
        const float centre =
            freezeCarouselMovement ? currentPosition_ - static_cast<float>(count - 1) * 0.5f : centerPointOffset_;
        const float c = centre * SpaceBetweenSelectedAndAdjacentPages;

        for (std::int32_t i = 0; i < count; ++i) {
            const float index = static_cast<float>(i);
            float pos = currentPosition_;
            if (loopable()) {
                float nearest = std::abs(index - pos + centerPointOffset_);
                for (const float copy :
                     {currentPosition_ - static_cast<float>(count), currentPosition_ + static_cast<float>(count)}) {
                    const float distance = std::abs(index - copy + centerPointOffset_);
                    if (distance < nearest) {
                        nearest = distance;
                        pos = copy;
                    }
                }
            }
            const float d = std::abs(index - pos);
            float dist =
                math::clamp01(d) * SpaceBetweenSelectedAndAdjacentPages + std::max(0.f, d - 1) * SpaceBetweenOtherPages;
            const auto node = elements[i].sceneNode();
            if (!node) continue;
            float limit = 0;
            if (disableDistantElements.valueOut(limit)) node->setActive(dist < limit);
            dist *= math::sign(index - pos);

            Vector3 position = direction_ == Direction::Horizontal ? Vector3(dist + c, 0, 0) : Vector3(0, -dist - c, 0);
            Vector3 offset;
            if (selectedPageOffset.value().valueOut(offset)) position += Vector3::lerp(offset, Vector3(), d);
            node->transform().setLocalPosition(position);
            node->transform().setLocalScale(Vector3::one * scaleAt(d));
        }
    }

private:
    Option<Item> itemAt(std::int32_t page) const {
        return page >= 0 && page < elementsCount() ? some(elements[page]) : None;
    }

    float scaleAt(float d) const {
        if (d < 1) return math::lerp(SelectedPageItemsScale, OtherPagesItemsScale, d);
        std::int32_t n = 0;
        if (!maxElementsFromCenter.value().valueOut(n)) {
            return math::lerp(OtherPagesItemsScale, AdjacentToSelectedPageItemsScale, d - 1);
        }
        return math::lerp(AdjacentToSelectedPageItemsScale, 0, d - static_cast<float>(n));
    }

    /// Brings the position within 0..count together with the target, in 64 bits so that far targets end.
    void wrapPosition(std::int32_t count) {
        if (!std::isfinite(currentPosition_)) currentPosition_ = static_cast<float>(targetPageValue_);
        const float span = static_cast<float>(count);
        std::int64_t laps = 0;
        if (currentPosition_ > span) laps = -static_cast<std::int64_t>(std::ceil(currentPosition_ / span) - 1);
        if (currentPosition_ < 0) laps = static_cast<std::int64_t>(std::ceil(-currentPosition_ / span));
        if (laps != 0) {
            currentPosition_ = currentPosition_ + static_cast<float>(laps) * span;
            targetPageValue_ = detail::saturate32(std::int64_t{targetPageValue_} + laps * count);
        }
        // What rounding leaves over.
        while (currentPosition_ > span) {
            currentPosition_ = currentPosition_ - span;
            targetPageValue_ = detail::saturate32(std::int64_t{targetPageValue_} - count);
        }
        while (currentPosition_ < 0) {
            currentPosition_ = currentPosition_ + span;
            targetPageValue_ = detail::saturate32(std::int64_t{targetPageValue_} + count);
        }
    }

    void update() override { layoutStep(Time::deltaTime() * 5); }

    RxRef<std::int32_t> page_{0};
    RxRef<Option<Item>> currentElement_;
    bool currentElementBuilt_ = false;
    float currentPosition_ = 0, centerPointOffset_ = 0;
    std::int32_t targetPageValue_ = 0;
    bool isMoving_ = false;
    bool spacingLogged_ = false;
    Subject<Unit> movementComplete_;
};

} // namespace vrk
