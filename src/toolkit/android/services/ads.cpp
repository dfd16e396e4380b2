#include "toolkit/android/services/ads.h"

#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"

namespace vrk::android {
namespace {

constexpr const char* bannerFile = "Assets/Vendor/VRKLib/core/Android/Ads/StandardBanner";

RxVal<bool> anyHasAd(const std::vector<StandardBannerAggregator::Banner>& banners) {
    std::vector<RxVal<bool>> values;
    for (const auto& banner : banners) values.push_back(banner->hasAd());
    return RxValOps::anyOf(values);
}

} // namespace

std::shared_ptr<StandardBanner> StandardBanner::create(JavaObject java) {
    auto banner = std::make_shared<StandardBanner>(std::move(java));
    return banner->self_ = banner;
}

StandardBanner::StandardBanner(JavaObject java) : java_(std::move(java)), dt_(CallerData{"dt", bannerFile, 30}) {
    ASync::onAppPause().subscribe(
        dt_, [this](bool paused) { paused ? onPause() : onResume(); }, CallerData{"StandardBanner", bannerFile, 34});
    ASync::onAppQuit().subscribe(
        dt_, [this] { destroy(); }, CallerData{"StandardBanner", bannerFile, 38});
}

void StandardBanner::destroy() {
    const auto aliveUntilReturn = std::move(self_);
    dt_.Dispose();
    java_.call("destroy");
}

StandardBannerAggregator::StandardBannerAggregator(std::vector<Banner> banners)
    : banners_(std::move(banners)), hasAd_(anyHasAd(banners_)) {}

bool StandardBannerAggregator::play() {
    for (const Banner& banner : banners_) {
        if (!banner->hasAd().value()) continue;
        active_ = banner;
        banner->setVisibility(true);
        return true;
    }
    return false;
}

void StandardBannerAggregator::close() {
    if (active_) std::exchange(active_, nullptr)->setVisibility(false);
}

void StandardBannerAggregator::setVisibility(bool visible) {
    if (!visible) return close();
    play();
}

void StandardBannerAggregator::forEach(void (IStandardBanner::*operation)()) {
    for (const Banner& banner : banners_) std::invoke(operation, banner);
}

} // namespace vrk::android
