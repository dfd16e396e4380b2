#pragma once

#include "reactive/streams/observable.h"

namespace support {

/// A fixture's record of what happened in which order, as one text.
class Notes {
public:
    /// Subscribes so that the text of each event is noted, after `tag`.
    template <class A>
    vrk::SubscriptionPtr listen(const vrk::Observable<A>& source, std::string tag = "") {
        return source.subscribe(tracker, [this, tag](const A& event) { note(tag + vrk::toText(event)); });
    }

    void note(const std::string& text) { heard_ += (heard_.empty() ? "" : " ") + text; }

    /// The notes since the last call, separated by blanks.
    std::string heard() { return std::exchange(heard_, {}); }

    vrk::DisposableTracker tracker;

private:
    std::string heard_;
};

} // namespace support
