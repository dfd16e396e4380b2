#pragma once

#include "platform/engine/ui/layout/rect_transform.h"

namespace kestrum {

/// A component that is listed in its rectangle's `parts` while it is enabled.
template <class Self, Self* RectTransform::Parts::*slot, class Base = UIBehaviour>
class RectPart : public Base {
protected:
    void onEnable() override {
        Base::onEnable();
        this->rectTransform().parts.*slot = static_cast<Self*>(this);
    }
    void onDisable() override {
        Base::onDisable();
        auto& listed = this->rectTransform().parts.*slot;
        if (listed == this) listed = nullptr;
    }
};

/// Fades its subtree and keeps the pointer from it. Groups inside groups multiply.
class CanvasGroup final : public RectPart<CanvasGroup, &RectTransform::Parts::group> {
    float alpha_ = 1;
    bool interactable_ = true, blocksRaycasts_ = true;

public:
    QEL_FIELDS(alpha_, interactable_, blocksRaycasts_)

    float alpha() const { return alpha_; }
    void setAlpha(float alpha) { alpha_ = math::clamp01(alpha); }
    /// Off, the controls inside still block the pointer but do nothing.
    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable) { interactable_ = interactable; }
    /// Off, the pointer passes through the subtree.
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }

    static bool allowsInteraction(const RectTransform& rect) {
        if (rect.parts.group && !rect.parts.group->interactable_) return false;
        return !rect.parentRect() || allowsInteraction(*rect.parentRect());
    }
};

/// Hides whatever of its subtree lies outside the upright box around its rectangle, from the pointer too.
class RectClip final : public RectPart<RectClip, &RectTransform::Parts::clip> {};

/// Shows its descendants only where the sprite of its own node's graphic, stretched over it, is not transparent.
class ImageMask final : public RectPart<ImageMask, &RectTransform::Parts::mask> {
public:
    bool showGraphic = true;
    QEL_FIELDS(showGraphic)
};

} // namespace kestrum
