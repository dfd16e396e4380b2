#include "core/fields/field_ref.h"

#include <algorithm>

#include "core/text/format.h"

namespace qel::lib {
namespace {

/// Takes the first argument off a macro's argument text.
std::string_view takeArgument(std::string_view& arguments) {
    int depth = 0;
    bool quoted = false;
    std::size_t end = 0;
    for (; end < arguments.size(); ++end) {
        const char c = arguments[end];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == ',' && depth == 0) break;
        depth += (c == '(') - (c == ')');
    }
    const auto argument = arguments.substr(0, end);
    arguments.remove_prefix(std::min(end + 1, arguments.size()));
    return argument;
}

/// `radius` of `required(storedAs(radius_, "r"))`.
std::string_view memberName(std::string_view argument) {
    auto name = argument.substr(0, argument.find_first_of(",)"));
    name = name.substr(0, name.find_last_not_of(" _") + 1);
    return name.substr(name.find_last_of("( .>:") + 1);
}

[[noreturn]] void failUnknownField(const std::vector<Field>& fields, const AssetNode& key) {
    std::string names;
    for (const auto& field : fields) names += (names.empty() ? "" : ", ") + field.name;
    key.fail(names.empty() ? "unknown field; there are none" : "unknown field; known are " + names);
}

/// Reads the field from `node`, and holds it to its range.
void readField(const Field& field, const AssetNode& node, const FieldContext& context) {
    field.value.read(node, context);
    const FieldMarks& marks = field.marks;
    if (!marks.isWithin || marks.isWithin(field.value.address(), marks.least, marks.most)) return;
    const std::string found = node.isScalar() ? format("{0} is ", node.scalar()) : std::string();
    node.fail(format("{0}out of range: allowed are {1} to {2}", found, marks.least, marks.most));
}

void readByName(const std::vector<Field>& fields, const AssetNode& map, const FieldContext& context) {
    for (const auto& entry : map.entries()) {
        const auto field = std::ranges::find(fields, entry.name(), &Field::name);
        if (field == fields.end()) failUnknownField(fields, entry.key);
        readField(*field, entry.value, context);
    }
    for (const auto& field : fields) {
        if (field.marks.required) map.at(field.name);
    }
}

void readInOrder(const std::vector<Field>& fields, const AssetNode& list, const FieldContext& context) {
    const auto items = list.items();
    if (items.size() > fields.size()) list.fail(format("expected at most {0} values", fields.size()));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i < items.size()) {
            readField(fields[i], items[i], context);
        } else if (fields[i].marks.required) {
            list.fail(format("the field '{0}' is missing", fields[i].name));
        }
    }
}

void walkBelow(FieldRef value, const std::string& path,
               const std::function<void(const std::string&, const Field&)>& visit) {
    for (const auto& field : value.parts()) {
        const auto fieldPath = value.partPath(path, field);
        visit(fieldPath, field);
        walkBelow(field.value, fieldPath, visit);
    }
}

} // namespace

void* FieldContext::find(const std::type_info& type) const {
    for (auto service = services_.rbegin(); service != services_.rend(); ++service) {
        if (*service->first == type) return service->second;
    }
    return nullptr;
}

void FieldContext::failMissing(const std::type_info& type) {
    fail<InvalidOperationException>("this field needs a {0}, which the reader was not given", typeName(type));
}

void FieldRef::read(const AssetNode& node, const FieldContext& context) const {
    try {
        type_->read(value_, node, context);
    } catch (const AssetException&) {
        throw;
    } catch (const Exception& error) {
        node.fail(error.message());
    }
}

void FieldRef::copyFrom(FieldRef source, const FieldContext& context) const {
    if (source.type() != type()) {
        fail<InvalidCastException>("Cannot copy a {0} into a {1}", typeName(source.type()), typeName(type()));
    }
    type_->copy(source.value_, value_, context);
}

std::vector<Field> FieldRef::parts() const {
    FieldList list;
    type_->parts(value_, list);
    return std::move(list.fields);
}

FieldRef FieldRef::part(std::string_view name) const {
    for (const auto& field : parts()) {
        if (field.name == name) return field.value;
    }
    fail<KeyNotFoundException>("{0} has no field '{1}'", typeName(type()), name);
}

std::string FieldRef::partPath(const std::string& ownPath, const Field& part) const {
    if (kind() == FieldKind::List) return ownPath + '[' + part.name + ']';
    return ownPath.empty() || part.name.empty() ? ownPath + part.name : ownPath + '.' + part.name;
}

void FieldRef::walk(const std::function<void(const std::string&, const Field&)>& visit) const {
    walkBelow(*this, "", visit);
}

std::string FieldRef::text() const { return type_->text(value_); }

std::vector<std::string> FieldRef::ownProblems() const {
    std::vector<std::string> problems;
    type_->validate(value_, problems);
    return problems;
}

void FieldList::addItems(void* first, std::size_t count, std::size_t stride, const FieldType& type) {
    fields.reserve(fields.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        fields.push_back({std::to_string(i), FieldRef(static_cast<char*>(first) + i * stride, type)});
    }
}

void FieldList::skipValidationOf(const std::vector<std::string>& names) {
    for (auto& field : fields) field.skipsValidation = std::ranges::find(names, field.name) != names.end();
}

void FieldList::addDeclared(std::string_view declaration, std::initializer_list<Declared> members) {
    fields.reserve(fields.size() + members.size());
    for (const auto& member : members) {
        const auto argument = takeArgument(declaration);
        const auto marks = member.marks ? *member.marks : FieldMarks{};
        const auto name = marks.storedName.empty() ? memberName(argument) : marks.storedName;
        fields.push_back({std::string(name), member.value, marks});
    }
}

void readRecord(const std::vector<Field>& fields, const AssetNode& node, const FieldContext& context) {
    if (node.isMap() || node.isNull()) return readByName(fields, node, context);
    if (fields.size() == 1) return readField(fields.front(), node, context);
    if (!node.isList()) node.failExpected("a map");
    readInOrder(fields, node, context);
}

void readInOrder(FieldRef value, const AssetNode& list, const FieldContext& context) {
    readInOrder(value.parts(), list, context);
}

void copyRecord(FieldRef from, FieldRef to, const FieldContext& context) {
    const auto sources = from.parts();
    const auto targets = to.parts();
    for (std::size_t i = 0; i < sources.size(); ++i) targets.at(i).value.copyFrom(sources[i].value, context);
}

} // namespace qel::lib
