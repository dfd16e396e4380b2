/*
 * Turns counts into fill amounts and labels. The setProgress() overloads go through the virtual
 * setFillAmount(), so they serve image bars and stretched bars alike.
 */
#include "game/screens/rewards/progress_bars.h"

namespace game {
namespace {

// Only x changes; the anchor's y is read back and kept.
void stretch(RectTransform& rect, float amount) { rect.setAnchorMax({amount, rect.anchorMax().y}); }

} // namespace

void ProgressBarStretch::setFillAmount(float amount) { stretch(*progress, amount); }
void ProgressBarStretchWithText::setFillAmount(float amount) { stretch(*progress, amount); }

void ProgressBarWithText::setText(std::uint32_t current, std::uint32_t total) const {
    ProgressBarUtills::setProgressText(*text_, current, total);
}

void ProgressBarWithText::setProgress(std::uint32_t current, std::uint32_t total) {
    // Converted before dividing, since integer division would turn 3 of 4 into 0 instead of 0.75.
    setFillAmount(static_cast<float>(current) / static_cast<float>(total));
    ProgressBarUtills::setProgressText(*text_, current, total);
}

void ProgressBarWithText::setProgress(std::uint32_t current, std::uint32_t min, std::uint32_t max) {
    // Converted before subtracting, because unsigned values would wrap when `current` is below
    // `min`. From 10 to 20, 15 fills 0.5, while 5 gives -0.5 and is clamped to 0.
    const float span = static_cast<float>(max) - static_cast<float>(min);
    const float amount = min == max ? 0 : (static_cast<float>(current) - static_cast<float>(min)) / span;
    setFillAmount(std::clamp(amount, 0.f, 1.f));
    text_->setText(format("{0}", current));
}

void ProgressBarWithText::setProgress(std::string_view label, float amount) {
    setFillAmount(amount);
    text_->setText(label);
}

void ProgressBarUtills::setProgressText(Text& text, std::uint32_t current, std::uint32_t total) {
    text.setText(format("{0}/{1}", current, total));
}

void ProgressBarUtills::setProgressLevelText(Text& text, std::int32_t level) { text.setText(format("LVL {0}", level)); }

void ProgressBarUtills::setProgressLevelText(Text& text, Level level) {
    text.setText(format("LVL {0}", level.oneBased()));
}

} // namespace game
