/*
 * Counts the holders that want the flag and derives its state from that count.
 */
#include "progression/metagame/at_least_one.h"

namespace game {

// `counter_` is declared before `activated_`, so it is ready to be mapped here.
AtLeastOne::AtLeastOne() : activated_(counter_.map([](std::int32_t count) { return count > 0; })) {}

Ref<bool> AtLeastOne::takeRef() const {
    const auto held = std::make_shared<bool>(false);
    return {[held] { return *held; },
            [held, flag = *this](bool wanted) {
                // Setting the same value again changes nothing, so a holder counts at most once.
                if (std::exchange(*held, wanted) == wanted) return;
                wanted ? flag.increase() : flag.decrease();
            }};
}

} // namespace game
