/*
 * Installs default comparers, asking the finder's registry for those not set by hand, and keeps
 * each one alive from then on.
 */
#include "core/comparers/defaults.h"

#include <mutex>
#include <vector>

#include "core/comparers/finder.h"
#include "core/errors.h"

namespace qel::lib {

std::string TypeId::fullName() const { return typeName(*info); }

namespace detail {
namespace {

void keepForGood(AnyComparer comparer) {
    struct Installed {
        std::mutex mutex;
        std::vector<AnyComparer> comparers;
    };
    static auto* const installed = new Installed;
    const std::lock_guard lock(installed->mutex);
    installed->comparers.push_back(std::move(comparer));
}

} // namespace

void failMissingComparer() { throw NullReferenceException("The comparer is missing."); }

const ComparerBase* DefaultSlot::set(AnyComparer comparer) {
    // Kept before it is published, because other threads may use the raw pointer as soon as it is
    // stored. Two threads may look up the same default at once and both install a comparer; the
    // later store wins and the other pointer stays valid.
    keepForGood(comparer);
    comparer_.store(comparer.get(), std::memory_order_release);
    return comparer.get();
}

const ComparerBase* DefaultSlot::findEquality(const ComparerQuery& query) {
    return set(Finder::registry().find(ComparerType::EqComparer, query));
}

const ComparerBase* DefaultSlot::findOrdering(const ComparerQuery& query) {
    return set(Finder::registry().find(ComparerType::Comparer, query));
}

} // namespace detail
} // namespace qel::lib
