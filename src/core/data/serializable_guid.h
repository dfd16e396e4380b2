#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/fields/fields.h"
#include "core/values/guid.h"

namespace qel::lib {

/// A GUID as the two little-endian halves of its stored form. Asset files hold the halves or the GUID's text.
class SerializableGUID {
public:
    constexpr SerializableGUID() = default;
    constexpr SerializableGUID(std::uint64_t long1, std::uint64_t long2) : long1_(long1), long2_(long2) {}
    explicit SerializableGUID(const Guid& guid);
    static SerializableGUID fromFieldText(std::string_view text) { return SerializableGUID(Guid::parseOrThrow(text)); }

    constexpr std::uint64_t long1() const { return long1_; }
    constexpr std::uint64_t long2() const { return long2_; }
    constexpr bool isZero() const { return long1_ == 0 && long2_ == 0; }

    Guid guid() const;
    void setGuid(const Guid& guid) { *this = SerializableGUID(guid); }
    std::string GUID() const { return guid().ToString(); }
    /// Throws `FormatException`, and then changes nothing.
    void setGUID(std::string_view text) { *this = fromFieldText(text); }
    void generate() { setGuid(Guid::NewGuid()); }

    constexpr bool operator==(const SerializableGUID&) const = default;
    constexpr int GetHashCode() const { return combineHash(hashOf(long1_), hashOf(long2_)); }
    std::string ToString() const { return GUID(); }
    QEL_FIELDS(storedAs(long1_, "_long1"), storedAs(long2_, "_long2"))

private:
    std::uint64_t long1_ = 0;
    std::uint64_t long2_ = 0;
};

} // namespace qel::lib
