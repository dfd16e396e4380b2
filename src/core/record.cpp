#include "core/record.h"

namespace qel::lib::detail {

std::string fieldsText(std::string_view type, std::string_view names, std::initializer_list<FormatArg> values) {
    std::string text = std::string(type) + '(';
    for (const FormatArg& value : values) {
        if (&value != values.begin()) text += ", ";
        text += takeListedName(names);
        text += ": ";
        text += value.text({});
    }
    return text + ')';
}

} // namespace qel::lib::detail
