#include "core/pools/list_pool.h"

namespace qel::lib {

Pools::Pool<std::string>& StringBuilderPool::Instance() {
    static auto* const pool =
        new Pools::Pool<std::string>([] { return std::string(); }, [](std::string& text) { text.clear(); });
    return *pool;
}

} // namespace qel::lib
