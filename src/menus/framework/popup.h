#pragma once

#include "menus/base.h"

namespace menus {

/// A menu popup. The menu keeps at most one active; to close it, it forgets it first and then calls `close`.
class IPopup {
public:
    virtual ~IPopup() = default;
    virtual void close() = 0;
};

} // namespace menus
