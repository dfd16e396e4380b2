#pragma once

#include "core/collections/views.h"

namespace qel::lib {

/// Pairs values one to one, for good, and looks them up from either side. The key's type picks the side; where A and
/// B are the same, `aToB` and `bToA` name it.
template <class A, class B>
class BiMap {
    static constexpr bool sidesDiffer = !std::is_same_v<A, B>;

public:
    BiMap() = default;
    BiMap(const BiMap&) = delete;
    BiMap& operator=(const BiMap&) = delete;

    /// False when both values are taken, by whomever; throws `ArgumentException` when only one is.
    bool Add(const A& a, const B& b) {
        const B* partnerOfA = a2b_->find(a);
        const A* partnerOfB = b2a_->find(b);
        if (partnerOfA && partnerOfB) return false;
        if (partnerOfA || partnerOfB) {
            fail<ArgumentException>("Trying to replace {0} -> {1} with {2} -> {3}!", partnerOfB ? *partnerOfB : a,
                                    partnerOfA ? *partnerOfA : b, a, b);
        }
        a2b_->add(a, b);
        b2a_->add(b, a);
        return true;
    }

    bool Add(const B& b, const A& a) requires sidesDiffer { return Add(a, b); }

    /// Never overwrites: it follows `Add`.
    void setItem(const A& key, const B& value) { Add(key, value); }
    void setItem(const B& key, const A& value) requires sidesDiffer { Add(value, key); }

    Option<B> get(const A& key) const { return a2b_->get(key); }
    Option<A> get(const B& key) const requires sidesDiffer { return b2a_->get(key); }
    const B& operator[](const A& key) const { return aToB()[key]; }
    const A& operator[](const B& key) const requires sidesDiffer { return bToA()[key]; }

    /// Live views.
    ReadOnlyDictionary<A, B> aToB() const { return ReadOnlyDictionary<A, B>(a2b_); }
    ReadOnlyDictionary<B, A> bToA() const { return ReadOnlyDictionary<B, A>(b2a_); }
    Sequence<A> AKeys() const { return aToB().Keys(); }
    Sequence<B> BKeys() const { return bToA().Keys(); }

    auto begin() const { return aToB().begin(); }
    auto end() const { return aToB().end(); }

private:
    std::shared_ptr<Dictionary<A, B>> a2b_ = std::make_shared<Dictionary<A, B>>();
    std::shared_ptr<Dictionary<B, A>> b2a_ = std::make_shared<Dictionary<B, A>>();
};

} // namespace qel::lib
