/*
 * Halves a copy of the source picture, blurs its bytes on a worker while the caller waits, and
 * shows the result on the node's raw image.
 */
#include "game/rendering/blurred_image.h"

#include "game/rendering/linear_blur.h"

namespace game {

void BlurredImage::refresh() {
    if (!source) return;
    auto picture = source->texture()->bitmap();
    for (std::int32_t i = 0; i < halvings && picture.width > 1 && picture.height > 1; ++i) picture = picture.halved();
    texture_ = create<Texture>(std::move(picture));
    auto bytes = texture_->getRgb24();
    // The job works on `bytes` itself, so they must outlive it and be loaded back.
    LinearBlur::NativeRGB24Job job(LinearBlur::asRgb24(bytes), texture_->width(), texture_->height(), radius,
                                   iterations);
    LinearBlur::runOnWorker(job);
    job.Close();
    texture_->loadRgb24(bytes);
    if (const auto image = getComponent<RawImage>()) image->setTexture(texture_);
}

} // namespace game
