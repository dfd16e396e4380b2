/*
 * Keeps a list of shared factors and publishes their product through a callback, which sets either
 * a manager's cell or the engine's time scale. The list and the multiplier point to the same
 * float, so a new value needs a recompute but no change to the list.
 */
#include "toolkit/timing/multipliers.h"

#include "platform/engine/loop/time.h"
#include "toolkit/runtime.h"

namespace vrk {

struct ToggleableMultiplier::Product {
    std::function<void(float)> publish;
    std::vector<std::shared_ptr<float>> factors = {};

    void recompute() const {
        // Starting at 1 makes an empty list publish 1, and factors 2 and 0.5 give 1 as well.
        float total = 1;
        for (const auto& factor : factors) total *= *factor;
        publish(total);
    }
};

ToggleableMultiplier::Manager::Manager()
    : product_(std::make_shared<Product>([cell = totalMultiplier_](float total) { cell.setValue(total); })) {}

std::shared_ptr<ToggleableMultiplier> ToggleableMultiplier::Manager::createMultiplier(float multiplier,
                                                                                      bool active) const {
    const std::shared_ptr<ToggleableMultiplier> made(new ToggleableMultiplier(product_, multiplier));
    made->setActive(active);
    return made;
}

ToggleableMultiplier::ToggleableMultiplier(std::shared_ptr<Product> product, float multiplier)
    : product_(std::move(product)), multiplier_(std::make_shared<float>(multiplier)) {}

std::shared_ptr<ToggleableMultiplier::Product> ToggleableMultiplier::timeScaleProduct() {
    auto& product = untilReset<std::shared_ptr<Product>>();
    if (!product) product = std::make_shared<Product>(Time::setTimeScale);
    return product;
}

void ToggleableMultiplier::setActive(bool active) {
    // Stops a repeated activation from listing the factor twice.
    if (std::exchange(active_, active) == active) return;
    if (active) {
        product_->factors.push_back(multiplier_);
    } else {
        // Compares pointers, not values, so another multiplier of the same size stays in the list.
        std::erase(product_->factors, multiplier_);
    }
    product_->recompute();
}

void ToggleableMultiplier::setMultiplier(float multiplier) {
    *multiplier_ = multiplier;
    if (active_) product_->recompute();
}

std::shared_ptr<TimeScaleMultiplier> TimeScaleMultiplier::a(float multiplier, bool active) {
    const auto made = std::make_shared<TimeScaleMultiplier>(multiplier);
    made->setActive(active);
    return made;
}

} // namespace vrk
