#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fields/field_ref.h"

namespace qel::lib {

/// Checks loaded objects against the marks of their fields and their own `onObjectValidate`. Unique values are
/// compared across all the objects given to one validator.
class FieldValidator {
public:
    /// Without `isTag`, every tag passes.
    explicit FieldValidator(std::function<bool(std::string_view)> isTag = {}) : isTag_(std::move(isTag)) {}

    /// `origin` names the object in the problems, usually by its file.
    void check(FieldRef object, const std::string& origin);

    /// Each reads `origin: field: problem`.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    void checkValue(FieldRef value, const std::string& origin, const std::string& path);
    void checkMarks(const Field& field, const std::string& place);

    std::function<bool(std::string_view)> isTag_;
    /// The first place of each category and value.
    std::map<std::pair<std::string, std::string>, std::string> uniqueValues_;
    std::vector<std::string> problems_;
};

} // namespace qel::lib
