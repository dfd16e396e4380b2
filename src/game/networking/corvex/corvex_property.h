#pragma once

#include "game/base.h"
#include "platform/relay/client/relay_client.h"

namespace game {

/// A typed view of some entries of a relay property table.
template <class A>
struct CorvexProperty {
    using Read = Either<std::string, A>;

    std::function<Read(const corvex::Properties&)> get;
    /// Throws when the table already holds one of its keys.
    std::function<void(corvex::Properties&, const A&)> addToHashTable;

    /// The one entry under `key`.
    static CorvexProperty a(const std::string& key) {
        const auto read = [key](const corvex::Properties& table) {
            const corvex::PropertyValue* stored = table.find(key);
            if (!stored) return Read::Left(format("Can't find '{0}'!", key));
            if (const A* value = std::get_if<A>(stored)) return Read::Right(*value);
            return Read::Left(std::visit(
                [](const auto& other) {
                    return format("Can't cast {0} (value='{1}') to {2}", typeid(other), other, typeid(A));
                },
                *stored));
        };
        const auto add = [key](corvex::Properties& table, const A& value) {
            if (table.find(key)) fail<ArgumentException>("The property '{0}' is already set.", key);
            table.set(key, value);
        };
        return {read, add};
    }

    /// A value kept in two parts. The first part that cannot be read gives the error.
    template <class A1, class A2>
    static CorvexProperty add(CorvexProperty<A1> p1, CorvexProperty<A2> p2, auto getB, auto getA1, auto getA2) {
        const auto read = [=](const corvex::Properties& table) {
            return p1.get(table).flatMapRight([&](const A1& first) {
                return p2.get(table).mapRight([&](const A2& second) { return getB(first, second); });
            });
        };
        const auto add = [=](corvex::Properties& table, const A& value) {
            p1.addToHashTable(table, std::invoke(getA1, value));
            p2.addToHashTable(table, std::invoke(getA2, value));
        };
        return {read, add};
    }

    Read of(const corvex::Player& player) const { return get(player.properties); }

    /// For the local player, together with what `table` holds.
    void set(corvex::RelayClient& relay, const A& value, corvex::Properties table = {}) const {
        addToHashTable(table, value);
        relay.setLocalProperties(table);
    }
};

} // namespace game
