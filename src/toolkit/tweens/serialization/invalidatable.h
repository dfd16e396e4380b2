#pragma once

namespace vrk {

/// Something built from editable values: `invalidate` drops what was built, so that the next use builds it again
/// from the current values.
class Invalidatable {
public:
    virtual void invalidate() = 0;

protected:
    ~Invalidatable() = default;
};

} // namespace vrk
