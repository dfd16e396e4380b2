#pragma once

#include "core/data/ref.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/base.h"

namespace vrk {

/// One factor of a product that several parties have a say in. It counts while it is active, also after its holder has
/// let go of it: deactivate it, or give it to a tracker.
class ToggleableMultiplier : public IDisposable<> {
    struct Product;

public:
    class Manager {
    public:
        Manager();

        /// 1 while no multiplier is active.
        RxVal<float> totalMultiplier() const { return totalMultiplier_; }
        std::shared_ptr<ToggleableMultiplier> createMultiplier(float multiplier, bool active = true) const;

    private:
        RxRef<float> totalMultiplier_{1};
        std::shared_ptr<Product> product_;
    };

    ToggleableMultiplier(const ToggleableMultiplier&) = delete;

    bool active() const { return active_; }
    void setActive(bool active);
    float multiplier() const { return *multiplier_; }
    void setMultiplier(float multiplier);
    void Dispose() override { setActive(false); }

private:
    friend class TimeScaleMultiplier;
    ToggleableMultiplier(std::shared_ptr<Product> product, float multiplier);
    static std::shared_ptr<Product> timeScaleProduct();

    std::shared_ptr<Product> product_;
    std::shared_ptr<float> multiplier_;
    bool active_ = false;
};

/// A factor of the engine's time scale. Each change overwrites what others have set there.
class TimeScaleMultiplier final : public ToggleableMultiplier {
public:
    /// Inactive.
    explicit TimeScaleMultiplier(float multiplier) : ToggleableMultiplier(timeScaleProduct(), multiplier) {}
    static std::shared_ptr<TimeScaleMultiplier> a(float multiplier, bool active = true);
};

/// Holds a cell at a value until it is disposed or its scope ends.
template <class A>
class [[nodiscard]] WithValue {
public:
    WithValue(Ref<A> ref, A value) : ref_(std::move(ref)), oldValue_(ref_.value()) { ref_.setValue(std::move(value)); }
    WithValue(const WithValue&) = delete;
    ~WithValue() { Dispose(); }

    void Dispose() {
        for (const A& old : std::exchange(oldValue_, None)) ref_.setValue(old);
    }

private:
    Ref<A> ref_;
    Option<A> oldValue_;
};

} // namespace vrk
