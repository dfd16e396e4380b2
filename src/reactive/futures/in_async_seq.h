#pragma once

#include "reactive/futures/future.h"
#include "reactive/values/rx_ref.h"

namespace vrk::Futures {

/// Starts `asyncAction` for each element once the future of the one before has completed. The result holds the latest
/// value.
template <class Elements, class F>
auto inAsyncSeq(Elements elements, F asyncAction) {
    using B = typename callbacks::Result<F, Held<decltype(*elements.begin())>>::Value;

    struct Walk : std::enable_shared_from_this<Walk> {
        Walk(Elements all, F action) : elements(std::move(all)), asyncAction(std::move(action)) {}

        /// A loop, so that a long run of completed futures does not grow the stack.
        void run() {
            while (next != elements.end()) {
                const Future<B> future = asyncAction(*next);
                if (!future.isCompleted()) {
                    return future.onComplete([self = this->shared_from_this()](const B& value) {
                        self->take(value);
                        self->run();
                    });
                }
                take(future.value().get());
            }
        }

        void take(const B& value) {
            latest.setValue(Option<B>(value));
            ++next;
        }

        const Elements elements;
        F asyncAction;
        decltype(elements.begin()) next = elements.begin();
        RxRef<Option<B>> latest;
    };

    const auto walk = std::make_shared<Walk>(std::move(elements), std::move(asyncAction));
    walk->run();
    return walk->latest.asVal();
}

} // namespace vrk::Futures
