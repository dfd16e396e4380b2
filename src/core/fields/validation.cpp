/*
 * Walks an object's fields depth first and collects problems as text instead of throwing.
 * `checkValue` recurses and `checkMarks` tests one field at a time; the unique values seen stay in
 * the validator, so a later `check` is compared with the earlier ones.
 */
#include "core/fields/validation.h"

#include "core/text/format.h"

namespace qel::lib {
namespace {

std::string placeOf(const std::string& origin, const std::string& path) {
    return path.empty() ? origin : origin + ": " + path;
}

// Joins the value's own text with that of the parts that `walk` visits, to give one key for
// comparing structured values.
std::string allText(FieldRef value) {
    auto text = value.text();
    value.walk([&](const std::string&, const Field& part) { text += ' ' + part.value.text(); });
    return text;
}

} // namespace

void FieldValidator::check(FieldRef object, const std::string& origin) { checkValue(object, origin, ""); }

void FieldValidator::checkValue(FieldRef value, const std::string& origin, const std::string& path) {
    for (const auto& problem : value.ownProblems()) problems_.push_back(placeOf(origin, path) + ": " + problem);
    for (const auto& field : value.parts()) {
        // Leaves out everything below the field too, since the recursion is skipped with it.
        if (field.skipsValidation) continue;
        const auto fieldPath = value.partPath(path, field);
        checkMarks(field, placeOf(origin, fieldPath));
        checkValue(field.value, origin, fieldPath);
    }
}

void FieldValidator::checkMarks(const Field& field, const std::string& place) {
    const auto& value = field.value;
    if (field.marks.nonEmpty && value.text().empty() && value.parts().empty()) {
        problems_.push_back(place + ": must not be empty");
    }
    if (field.marks.kestrumTag && isTag_ && !isTag_(value.text())) {
        problems_.push_back(format("{0}: there is no tag '{1}'", place, value.text()));
    }
    if (field.marks.uniqueCategory.empty()) return;
    // `try_emplace` leaves a known place untouched, so a third duplicate is also reported against
    // the first.
    const auto [first, isNew] =
        uniqueValues_.try_emplace({std::string(field.marks.uniqueCategory), allText(value)}, place);
    if (!isNew) problems_.push_back(format("{0}: has the same {1} as {2}", place, first->first.first, first->second));
}

} // namespace qel::lib
