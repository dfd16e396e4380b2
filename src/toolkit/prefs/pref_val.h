#pragma once

#include <any>

#include "core/values/cast.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/prefs/pref_val_rw.h"
#include "toolkit/storage/cached_blob.h"

namespace vrk {

/// For tools that edit a preference without knowing its type.
class InspectablePrefVal {
public:
    virtual ~InspectablePrefVal() = default;

    virtual std::any valueUntyped() const = 0;
    /// Throws for a value of another type.
    virtual void setValueUntyped(const std::any& value) const = 0;
    /// Has the backend write to disk. Nothing calls it by itself.
    virtual void save() const = 0;
};

/// A reactive value that is written to a backend when it is made and at every change, for as long as a copy of this
/// handle lives. A handle sliced to `RxRef` does not count.
template <class A>
class PrefVal final : public RxRef<A>, public ICachedBlob<A>, public InspectablePrefVal {
public:
    PrefVal(const std::string& key, const IPrefValueRW<A>& rw, const A& defaultVal, const PrefBackendPtr& backend)
        : RxRef<A>(rw.read(*backend, key, defaultVal)), persistence_(std::make_shared<Persistence>(key, backend)) {
        rw.write(*backend, key, this->value());
        persistence_->persistSubscription = this->subscribeWithoutEmit(
            NoOpDisposableTracker::instance(),
            [write = rw.write, backend, key](const A& changed) { write(*backend, key, changed); },
            CallerData{"persistSubscription", "PrefVal", 0});
    }

    bool cached() const override { return true; }
    Option<Try<A>> read() const override { return some(Try<A>(this->value())); }
    Try<Unit> store(const A& value) const override {
        this->setValue(value);
        return {};
    }
    /// Deletes the key; the value in memory stays.
    Try<Unit> clear() const override {
        persistence_->backend->delete_(persistence_->key);
        return {};
    }

    std::any valueUntyped() const override { return this->value(); }
    void setValueUntyped(const std::any& value) const override {
        const A* typed = std::any_cast<A>(&value);
        if (!typed)
            fail<ArgumentException>("Can't assign {0} (of type {1}) to {2} (of type {3}!",
                                    value.has_value() ? exts::AnyExts::cast(value).valueText() : "null", value.type(),
                                    ToString(), typeid(A));
        this->setValue(*typed);
    }
    void save() const override { persistence_->backend->save(); }

    std::string ToString() const override { return format("{0}({1})", "PrefVal", this->value()); }
    bool operator==(const PrefVal& other) const { return persistence_ == other.persistence_; }
    std::int32_t GetHashCode() const { return hashOf(persistence_); }

private:
    struct Persistence {
        Persistence(std::string key, PrefBackendPtr backend) : key(std::move(key)), backend(std::move(backend)) {}
        Persistence(const Persistence&) = delete;
        // A subscription to the value holds only its cell, which must stop writing when the last handle goes.
        ~Persistence() {
            if (persistSubscription) persistSubscription->unsubscribe();
        }

        std::string key;
        PrefBackendPtr backend;
        SubscriptionPtr persistSubscription;
    };

    std::shared_ptr<Persistence> persistence_;
};

/// An optional preference seen as a blob. Clearing it stores an empty option.
template <class A>
class PrefValOptCachedBlob final : public ICachedBlob<A> {
public:
    explicit PrefValOptCachedBlob(PrefVal<Option<A>> backing) : backing_(std::move(backing)) {}

    bool cached() const override { return backing_.value().isSome(); }
    Option<Try<A>> read() const override {
        return backing_.value().map([](const A& value) { return Try<A>(value); });
    }
    Try<Unit> store(const A& value) const override { return backing_.store(some(value)); }
    Try<Unit> clear() const override { return backing_.store(None); }

    std::string ToString() const override { return format("PrefValOptCachedBlob(backing: {0})", backing_.ToString()); }
    bool operator==(const PrefValOptCachedBlob& other) const { return backing_ == other.backing_; }
    std::int32_t GetHashCode() const { return backing_.GetHashCode(); }

private:
    PrefVal<Option<A>> backing_;
};

namespace PrefValExts {

template <class A>
CachedBlobPtr<A> optToCachedBlob(PrefVal<Option<A>> pref) {
    return std::make_shared<PrefValOptCachedBlob<A>>(std::move(pref));
}

} // namespace PrefValExts
} // namespace vrk
