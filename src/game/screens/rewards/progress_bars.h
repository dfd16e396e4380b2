#pragma once

#include "game/base.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "sim/data/match/match_values.h"

namespace game {

/// A fraction from 0 to 1 on screen. Nothing is clamped: the amount is written as it comes.
class ProgressBar : public SceneComponent {
public:
    virtual void setFillAmount(float amount) = 0;
    virtual float fillAmount() const = 0;

    float fill() const { return fillAmount(); }
    void setFill(float amount) { setFillAmount(amount); }
};

/// As the fill amount of an image.
class ProgressBarFill final : public ProgressBar {
public:
    Handle<Image> progress;
    QEL_FIELDS(storedAs(progress, "_progress"))

    void setFillAmount(float amount) override { progress->setFillAmount(amount); }
    float fillAmount() const override { return progress->fillAmount(); }
};

/// As the x of a rectangle's upper right anchor.
class ProgressBarStretch final : public ProgressBar {
public:
    Handle<RectTransform> progress;
    QEL_FIELDS(storedAs(progress, "_progress"))

    void setFillAmount(float amount) override;
    float fillAmount() const override { return progress->anchorMax().x; }
};

/// A bar with a label.
class ProgressBarWithText : public SceneComponent {
public:
    Handle<Text> text_;
    QEL_FIELDS(storedAs(text_, "_text"))

    virtual void setFillAmount(float amount) = 0;
    virtual float getFillAmount() const = 0;

    float fill() const { return getFillAmount(); }
    void setFill(float amount) { setFillAmount(amount); }
    Text& text() const { return *text_; }

    /// "current/total".
    void setText(std::uint32_t current, std::uint32_t total) const;
    /// Fills current / total and writes "current/total"; `total` must be above 0.
    void setProgress(std::uint32_t current, std::uint32_t total);
    /// Fills where `current` lies from `min` to `max` (0 when they are equal) and writes `current`.
    void setProgress(std::uint32_t current, std::uint32_t min, std::uint32_t max);
    void setProgress(std::string_view label, float amount);
};

class ProgressBarFillWithText final : public ProgressBarWithText {
public:
    Handle<Image> progress;
    QEL_DERIVED_FIELDS(ProgressBarWithText, storedAs(progress, "_progress"))

    void setFillAmount(float amount) override { progress->setFillAmount(amount); }
    float getFillAmount() const override { return progress->fillAmount(); }
};

class ProgressBarStretchWithText final : public ProgressBarWithText {
public:
    Handle<RectTransform> progress;
    QEL_DERIVED_FIELDS(ProgressBarWithText, storedAs(progress, "_progress"))

    void setFillAmount(float amount) override;
    float getFillAmount() const override { return progress->anchorMax().x; }
};

/// The labels of the bars.
namespace ProgressBarUtills {

/// "current/total".
void setProgressText(Text& text, std::uint32_t current, std::uint32_t total);
/// "LVL n" with `level` as it is: callers count from 1.
void setProgressLevelText(Text& text, std::int32_t level);
/// "LVL n" counted from 1.
void setProgressLevelText(Text& text, Level level);

} // namespace ProgressBarUtills
} // namespace game
