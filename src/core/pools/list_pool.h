#pragma once

#include <string>
#include <vector>

#include "core/pools/pool.h"

namespace qel::lib {

/// Lends empty vectors that keep their capacity.
template <class T>
struct ListPool {
    static Pools::Pool<std::vector<T>>& Instance() {
        using List = std::vector<T>;
        static auto* const pool = new Pools::Pool<List>([] { return List(); }, [](List& list) { list.clear(); });
        return *pool;
    }
};

/// Lends empty strings that keep their capacity.
struct StringBuilderPool {
    static Pools::Pool<std::string>& Instance();
};

} // namespace qel::lib
