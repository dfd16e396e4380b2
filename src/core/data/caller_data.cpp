/*
 * Formats, compares and hashes call sites by the contents of their texts, not by the addresses of
 * the literals.
 */
#include "core/data/caller_data.h"

#include "core/base.h"

namespace qel::lib {
namespace {

// With a null on either side the pointers are compared, so null equals only null and differs from
// "".
bool sameText(const char* a, const char* b) { return a && b ? std::string_view(a) == b : a == b; }

// Hashes contents to agree with `sameText`; null gives 0.
std::int32_t textHash(const char* text) { return text ? hashOf(std::string_view(text)) : 0; }

} // namespace

std::string CallerData::asString() const {
    return format("{0} @ {1}:{2}", callerMemberName, callerFilePath, callerLineNumber);
}

bool CallerData::operator==(const CallerData& other) const {
    return sameText(callerMemberName, other.callerMemberName) && sameText(callerFilePath, other.callerFilePath) &&
           callerLineNumber == other.callerLineNumber;
}

std::int32_t CallerData::GetHashCode() const {
    return combineHash(combineHash(textHash(callerMemberName), textHash(callerFilePath)), callerLineNumber);
}

} // namespace qel::lib
