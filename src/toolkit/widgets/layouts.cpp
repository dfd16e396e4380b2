/*
 * Holds independent UI components that place, skew or scale rectangles. The aspect ratio
 * components compare a measured rectangle or the screen with a wanted shape and write a scale,
 * some with a matching size, marking what they drive in a tracker. The safe area components turn
 * screen pixels into anchors or offsets and skip the work while the area is unchanged. Several of
 * them disable themselves after logging an error when a needed rectangle is missing.
 */
#include "toolkit/widgets/layouts.h"

#include "core/exts/number_exts.h"
#include "core/pools/list_pool.h"
#include "platform/engine/window/screen.h"
#include "reactive/log/log.h"

namespace vrk {

void SimpleLayout::setSpacing(float spacing) {
    spacing_ = spacing;
    recalculateLayout();
}

// Spacing is the step from one child to the next, not the gap between them, and the children's
// sizes are not read. With a front margin of 10 and spacing 50, three active children go to 10, 60
// and 110; inactive ones take no slot. Vertical positions are negated to run downwards.
void SimpleLayout::recalculateLayout() {
    int placed = 0;
    for (SceneNode* child : node().childPointers()) {
        if (!child->activeSelf()) continue;
        auto& rect = RectTransform::ensureOn(*child);
        const float p = marginFront_ + spacing_ * static_cast<float>(placed);
        rect.setAnchoredPosition(axis_ == Axis::Horizontal ? Vector2(p, 0) : Vector2(0, -p));
        ++placed;
    }
    if (resizeParent_) {
        // Three children with margins 10 and 5 give 5 + 10 + 2 × 50 = 115. The lower bound of 0
        // keeps an empty parent at its margins instead of one step less.
        rectTransform().setSizeWithCurrentAnchors(
            axis_, marginBack_ + marginFront_ + spacing_ * static_cast<float>(std::max(0, placed - 1)));
    }
}

void Skew::modifyMesh(MeshBuilder& mesh) {
    if (!isActiveAndEnabled()) return;
    if (Extensions::FloatExts::approx0(xSkew) && Extensions::FloatExts::approx0(ySkew)) return;
    auto& pool = ListPool<Vertex>::Instance();
    auto stream = pool.Borrow();
    mesh.getTriangleStream(stream);
    for (auto& vertex : stream) {
        // Both new coordinates need the old ones, hence the copy. With `xSkew` 0.5 and `ySkew`
        // 0.1, (10, 20) becomes (20, 21).
        const Vector3 p = vertex.position;
        vertex.position = {p.x + p.y * xSkew, p.y + p.x * ySkew, p.z};
    }
    mesh.clear();
    mesh.addTriangleStream(stream);
    pool.Release(std::move(stream));
}

// Without a target the component scales its own transform. The animation is looked up on the
// target's node and may be absent.
void UIDownScale::awake() {
    if (!target) target = transform();
    animation_ = target->node().getComponent<SinusoidScale>();
}

void UIDownScale::onPointerDown(PointerEventData& event) {
    if (event.button == PointerButton::Primary) pointerDown();
}

void UIDownScale::onPointerUp(PointerEventData& event) {
    if (event.button == PointerButton::Primary) pointerUp();
}

void UIDownScale::pointerDown() {
    // A second press without a release would store the already scaled value as the one to return
    // to.
    if (isDown_) return;
    isDown_ = true;
    previous_ = targetLocalScale();
    setTargetLocalScale(targetLocalScale() * scale);
    if (animation_) animation_->setEnabled(false);
}

void UIDownScale::pointerUp() {
    if (!isDown_) return;
    isDown_ = false;
    // The stored scale is put back rather than divided out, so a `scale` of 0 is undone as well.
    setTargetLocalScale(previous_);
    if (animation_) animation_->setEnabled(true);
    // Called last, when the flag, the scale and the animation are already back in their released
    // state.
    onPointerUp();
}

std::string CanvasAspectRatioExpander::humanReadable() const { return format("{0}:9", aspectRatio * 9); }

// Runs once per enabling: `rt_` is the mark, and `onDisable` resets it so that the parent is
// looked up again next time. The anchors span the parent, so a size delta of 0 means exactly the
// parent's size.
void CanvasAspectRatioExpander::init() {
    if (rt_) return;
    rt_ = rectTransform();
    parent_ = rt_->parentRect();
    rtTracker_.clear();
    rtTracker_.add(rt_,
                   DrivenRects::AnchoredPosition | DrivenRects::Anchors | DrivenRects::SizeDelta | DrivenRects::Scale);
    rt_->setAnchors({0, 0}, {1, 1});
    rt_->setAnchoredPosition({0, 0});
}

void CanvasAspectRatioExpander::onEnable() {
    LayoutBehaviour::onEnable();
    selfLayout();
}

void CanvasAspectRatioExpander::onDisable() {
    LayoutBehaviour::onDisable();
    rtTracker_.clear();
    rt_ = nullptr;
    parent_ = nullptr;
}

void CanvasAspectRatioExpander::selfLayout() {
    if (!isActiveAndEnabled()) return;
    init();
    if (!parent_) return;
    const Vector2 size = parent_->rect().size();
    const float a = size.x / size.y;
    // Written as a negation so that NaN sides are turned away too; `a` is not used in that case.
    if (!(size.x > 0 && size.y > 0)) return;
    if (aspectRatio < a) {
        rt_->setSizeDelta({0, 0});
        rt_->setLocalScale({1, 1, 1});
    } else {
        // The parent is narrower than wanted, so the rectangle is enlarged and scaled back by the
        // same factor. For a 1000 × 1000 parent and a ratio of 2, `k` is 2: the size becomes 2000
        // × 2000 at scale 0.5, which still covers the parent while the contents have twice the
        // room.
        const float k = aspectRatio / a;
        rt_->setSizeDelta(size * k - size);
        rt_->setLocalScale({1 / k, 1 / k, 1});
    }
}

// The larger ratio decides, so the whole design fits: 1000 × 500 in a 500 × 500 rectangle gives 1
// / max(2, 1) = 0.5. Before `awake` the stored transform is empty and the component's own is
// measured.
float CanvasAspectRatioScaler::calculatedScale() const {
    const Vector2 size = transform_ ? transform_->rect().size() : rectTransform().rect().size();
    return 1 / std::max(originalWidth / size.x, originalHeight / size.y);
}

void CanvasAspectRatioScaler::awake() {
    transform_ = rectTransform();
    // When target and self are one, stretching would resize the very rectangle that the scale is
    // measured from. It is only a warning; the layout still runs.
    if (transform_ == target && Log::d().isWarn()) {
        Log::d().warn(format("{0} == self on {1}!", "target", toText(static_cast<const Object&>(*this))));
    }
}

void CanvasAspectRatioScaler::onEnable() {
    LayoutBehaviour::onEnable();
    relayout();
}

void CanvasAspectRatioScaler::onDisable() {
    LayoutBehaviour::onDisable();
    rtTracker_.clear();
}

void CanvasAspectRatioScaler::relayout() {
    if (!isActiveAndEnabled()) return;
    if (!target) {
        Log::d().error(format("{0} has no target to scale.", toText(static_cast<const Object&>(*this))));
        // Switching off keeps later layouts from logging the same error again.
        setEnabled(false);
        return;
    }
    const float computed = calculatedScale();
    // A measured side of 0 or a design size of 0 gives no finite scale; the target keeps the last one.
    if (!std::isfinite(computed) || computed <= 0) return;
    scale_ = computed;
    target->setLocalScale(Vector3::one * scale_);
    // The stretched side is divided by the scale to cancel it: a measured width of 500 at scale
    // 0.5 is set to 1000 and shows as 500. The other side keeps its size.
    const Vector2 measured = transform_->rect().size();
    if (stretchMode == StretchMode::Horizontal)
        target->setSizeWithCurrentAnchors(Axis::Horizontal, measured.x / scale_);
    if (stretchMode == StretchMode::Vertical) target->setSizeWithCurrentAnchors(Axis::Vertical, measured.y / scale_);
    // Cleared first so that a side driven under an earlier `stretchMode` does not stay marked.
    rtTracker_.clear();
    const unsigned stretched = stretchMode == StretchMode::Horizontal ? DrivenRects::SizeDeltaX
                               : stretchMode == StretchMode::Vertical ? DrivenRects::SizeDeltaY
                                                                      : 0U;
    rtTracker_.add(target, DrivenRects::Scale | stretched);
}

void CanvasAspectRatioScalerDown::relayout() {
    CanvasAspectRatioScaler::relayout();
    // Acts only on a target that was scaled down: with a strength of 0.9, a scale of 0.5 becomes
    // 0.45, while 1.2 stays. `scale_` keeps the value without this factor.
    if (target && target->localScale().y < 1) target->setLocalScale(target->localScale() * scaleGradientStrength);
}

// A 4:3 screen with a 16:9 design gives 1.333 / 1.778 = 0.75; a screen wider than the design is
// capped at 1.
float ScreenAspectRatioScaler::calculateLocalScale(Vector2 designRatio, Vector2 currentSize) {
    return std::min(1.f, (currentSize.x / currentSize.y) / (designRatio.x / designRatio.y));
}

// Reacts to the screen size alone, so a new `originalAspectRatio` shows only after the next change
// of size.
void ScreenAspectRatioScaler::update() {
    const Vector2 size = Screen::size();
    if (size == lastKnownScreenSize_) return;
    lastKnownScreenSize_ = size;
    const float scale = calculateLocalScale(originalAspectRatio, size);
    if (std::isfinite(scale)) transform().setLocalScale(Vector3::one * scale);
}

void ResizeToSafeAreaAnchors::refresh() {
    const Rect area = Screen::safeArea();
    if (area == lastSafeArea_) return;
    lastSafeArea_ = area;
    if (!rt) {
        Log::d().error(
            format("{0} has no rectangle to fit to the safe area.", toText(static_cast<const Object&>(*this))));
        setEnabled(false);
        return;
    }
    const Vector2 screen = Screen::size();
    // Anchors are fractions of the parent, so the result matches the safe area when the parent
    // covers the screen. On 1000 × 2000 with 100 pixels cut off at top and bottom they are (0,
    // 0.05) and (1, 0.95).
    rt->setAnchors(area.position() / screen, (area.position() + area.size()) / screen);
}

void ResizeToSafeAreaOffsets::awake() {
    // The parent must be known before `refresh`, which treats a missing one as an error.
    if (rt) parent_ = rt->parentRect();
    refresh();
}

void ResizeToSafeAreaOffsets::addToNegativeOffsetLeft(Handle<RectTransform> rect) {
    negativeOffsetLeft.push_back(rect);
    // The safe area has not changed, so without this flag `refresh` would return early and the new
    // rectangle would get no offset.
    forceRefresh_ = true;
}

void ResizeToSafeAreaOffsets::addToNegativeOffsetRight(Handle<RectTransform> rect) {
    negativeOffsetRight.push_back(rect);
    forceRefresh_ = true;
}

void ResizeToSafeAreaOffsets::addToNegativeOffsetAll(Handle<RectTransform> rect) {
    negativeOffsetAll.push_back(rect);
    forceRefresh_ = true;
}

void ResizeToSafeAreaOffsets::refresh() {
    const Rect area = Screen::safeArea();
    if (!forceRefresh_ && area == lastSafeArea_) return;
    forceRefresh_ = false;
    lastSafeArea_ = area;
    if (!rt || !parent_) {
        Log::d().error(format("{0} has no rectangle with a parent to fit to the safe area.",
                              toText(static_cast<const Object&>(*this))));
        setEnabled(false);
        return;
    }
    apply(area, Screen::size());
}

void ResizeToSafeAreaOffsets::apply(Rect safeArea, Vector2 screenSize) {
    // Converts pixels to the parent's units, taking its size delta as its size, which holds when
    // its anchors coincide. For a parent of 500 × 1000 on a 1000 × 2000 screen, `k` is 0.5, and a
    // 100 pixel cut at the bottom becomes an offset of 50.
    const Vector2 k = parent_->sizeDelta() / screenSize;
    const Vector2 lo = safeArea.min() * k;
    const Vector2 hi = (screenSize - safeArea.max()) * k;
    rt->setOffsets(lo, -hi);
    // These offsets undo the inset: a rectangle stretched over `rt` reaches back out to the
    // parent's edge. The left and right lists change only x and keep their own y; the last list is
    // extended on all four sides.
    for (const auto& rect : negativeOffsetLeft) rect->setOffsetMin({-lo.x, rect->offsetMin().y});
    for (const auto& rect : negativeOffsetRight) rect->setOffsetMax({hi.x, rect->offsetMax().y});
    for (const auto& rect : negativeOffsetAll) rect->setOffsets(-lo, hi);
}

} // namespace vrk
