#pragma once

#include "core/data/ref.h"
#include "progression/base.h"
#include "reactive/values/rx_ref.h"

namespace game {

/// A flag that is on while any of its holders wants it. Copies share it.
class AtLeastOne {
public:
    AtLeastOne();

    const RxVal<bool>& activated() const { return activated_; }

    void increase() const { counter_.setValue(counter_.value() + 1); }
    void decrease() const { counter_.setValue(counter_.value() - 1); }
    /// A new holder's own switch, which starts off.
    Ref<bool> takeRef() const;

private:
    RxRef<std::int32_t> counter_{0};
    RxVal<bool> activated_;
};

} // namespace game
