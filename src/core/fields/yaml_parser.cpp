/*
 * Builds an `AssetNode` tree from YAML text by pulling libyaml events one at a time. `advance`
 * replaces the single current event, and `value` picks `scalar`, `list`, `map` or `alias` by its
 * type. Each of these starts with `event_` on the first event of its value and returns with it on
 * the last, so the caller has to advance before going on. Every node gets a place that links to
 * its parent's, which lets an error name the field and line.
 */
#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include <yaml.h>

#include "core/fields/asset_node.h"
#include "core/text/format.h"

namespace qel::lib {
namespace {

using Kind = AssetNode::Kind;
using PlacePtr = AssetNode::PlacePtr;

// Bounds the recursion through `value`, and with it the use of the stack; the root has depth 0.
constexpr int maxDepth = 200;
/// Aliases of aliases grow exponentially when they are read.
constexpr std::size_t maxAliasedValues = 200'000;

PlacePtr placeAt(PlacePtr parent, std::string label, int line) {
    return std::make_shared<const AssetNode::Place>(AssetNode::Place{std::move(parent), std::move(label), line});
}

std::string textOf(const yaml_char_t* text) { return reinterpret_cast<const char*>(text); }

class YamlParser {
public:
    YamlParser(std::string_view yaml, std::string file) : yaml_(yaml), file_(std::move(file)) {
        if (!yaml_parser_initialize(&parser_)) throw std::bad_alloc();
        // libyaml asserts that the input pointer is not null, which the data of an empty view may
        // be. It does not copy the text, so `yaml` has to outlive the parser.
        const char* start = yaml.empty() ? "" : yaml.data();
        yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(start), yaml.size());
    }
    // The libyaml structs own heap memory, which a copy would free a second time.
    YamlParser(const YamlParser&) = delete;
    YamlParser& operator=(const YamlParser&) = delete;
    ~YamlParser() {
        yaml_event_delete(&event_);
        yaml_parser_delete(&parser_);
    }

    AssetNode document() {
        const auto top = placeAt(nullptr, file_, 1);
        // Consumes the stream start. The next event is a document start or, when the text holds no
        // document, the stream end, which yields a null node.
        advance(top);
        if (advance(top) == YAML_STREAM_END_EVENT) return {top, Kind::Null};
        advance(top);
        auto root = value(placeAt(nullptr, file_, line()), 0);
        // Moves to the document end; after that only the stream end may follow.
        advance(top);
        if (advance(top) != YAML_STREAM_END_EVENT) failAt(top, line(), "a file holds only one document");
        return root;
    }

private:
    struct Anchor {
        AssetNode node;
        std::size_t values = 0;
    };

    // Keeps the field's parent and label but puts in the line of the fault, which can lie below
    // the line where the field began.
    [[noreturn]] static void failAt(const PlacePtr& field, int line, std::string_view problem) {
        AssetNode(placeAt(field->parent, field->label, line), Kind::Null).fail(problem);
    }

    // libyaml counts lines from 0.
    int line() const { return static_cast<int>(event_.start_mark.line) + 1; }

    int problemLine() const {
        // Encoding faults come with a byte offset only.
        if (parser_.error != YAML_READER_ERROR) return static_cast<int>(parser_.problem_mark.line) + 1;
        return static_cast<int>(std::ranges::count(yaml_.substr(0, parser_.problem_offset), '\n')) + 1;
    }

    yaml_event_type_t advance(const PlacePtr& field) {
        // Frees the strings of the previous event, so whatever is still needed from it has to be
        // copied before this call.
        yaml_event_delete(&event_);
        if (yaml_parser_parse(&parser_, &event_)) return event_.type;
        std::string problem = parser_.problem ? parser_.problem : "unreadable";
        if (parser_.context) problem += format(" {0} from line {1}", parser_.context, parser_.context_mark.line + 1);
        failAt(field, problemLine(), problem);
    }

    const yaml_char_t* anchorName() const {
        if (event_.type == YAML_SCALAR_EVENT) return event_.data.scalar.anchor;
        if (event_.type == YAML_SEQUENCE_START_EVENT) return event_.data.sequence_start.anchor;
        return event_.data.mapping_start.anchor;
    }

    AssetNode value(const PlacePtr& place, int depth) {
        if (depth > maxDepth) failAt(place, line(), "nested too deeply");
        if (event_.type == YAML_ALIAS_EVENT) return alias(place);
        // Copied now, because reading a list or map replaces the event that holds the name.
        const std::string anchor = anchorName() ? textOf(anchorName()) : "";
        // The difference at the end covers this value and all inside it: for `&a [x, y]` at the
        // start of a file `values_` goes from 0 to 3, and `a` is stored with 3.
        const auto valuesBefore = values_++;
        auto node = event_.type == YAML_SCALAR_EVENT           ? scalar(place)
                    : event_.type == YAML_SEQUENCE_START_EVENT ? list(place, depth)
                                                               : map(place, depth);
        // Stored only once the value is complete, so an alias inside it cannot refer to the value
        // itself and no cycle arises. A later anchor of the same name replaces the earlier one.
        if (!anchor.empty()) anchors_[anchor] = {node, values_ - valuesBefore};
        return node;
    }

    AssetNode alias(const PlacePtr& place) {
        const auto name = textOf(event_.data.alias.anchor);
        const auto found = anchors_.find(name);
        if (found == anchors_.end()) failAt(place, line(), format("unknown anchor '{0}'", name));
        // Counted here as well, so that an anchor around aliases has its expanded size: with `a`
        // at 3, `&b [*a, *a]` gets 1 + 3 + 3 = 7, and each `*b` then adds 7 to `aliasedValues_`.
        values_ += found->second.values;
        aliasedValues_ += found->second.values;
        if (aliasedValues_ > maxAliasedValues) failAt(place, line(), "aliases repeat too many values");
        // The node keeps the places it was built with, so an error in it points to the anchored
        // text and not to the alias.
        return found->second.node;
    }

    std::string scalarText() const {
        return {reinterpret_cast<const char*>(event_.data.scalar.value), event_.data.scalar.length};
    }

    AssetNode scalar(const PlacePtr& place) const {
        auto text = scalarText();
        // Quoting keeps a text a text: `"null"` and `""` stay scalars, while the same words
        // without quotes become null.
        const bool plain = event_.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
        if (plain && (text.empty() || text == "~" || text == "null")) return {place, Kind::Null};
        return {place, Kind::Scalar, std::move(text)};
    }

    AssetNode list(const PlacePtr& place, int depth) {
        std::vector<AssetNode> items;
        while (advance(place) != YAML_SEQUENCE_END_EVENT) {
            items.push_back(value(placeAt(place, '[' + std::to_string(items.size()) + ']', line()), depth + 1));
        }
        return AssetNode(place, Kind::Null).withItems(std::move(items));
    }

    AssetNode map(const PlacePtr& place, int depth) {
        std::vector<AssetEntry> entries;
        std::unordered_set<std::string> seen;
        while (advance(place) != YAML_MAPPING_END_EVENT) {
            if (event_.type != YAML_SCALAR_EVENT) failAt(place, line(), "a key must be a single value");
            // Takes the key out of the event before `advance` frees it. Keys are compared by this
            // text, so `a` and `"a"` count as the same key.
            const auto field = placeAt(place, scalarText(), line());
            if (!seen.insert(field->label).second) failAt(field, line(), "given twice");
            advance(field);
            entries.push_back({AssetNode(field, Kind::Scalar, field->label), value(field, depth + 1)});
        }
        const auto node = AssetNode(place, Kind::Null).withEntries(std::move(entries));
        // The map under `<<` serves as the base, with the remaining entries laid over it. This
        // happens before `value` stores an anchor, so an alias to this map gets the merged result.
        const auto* merged = node.find("<<");
        if (!merged) return node;
        if (!merged->isMap()) merged->failExpected("a map");
        return merged->overriddenBy(node.without("<<"));
    }

    std::string_view yaml_;
    std::string file_;
    yaml_parser_t parser_{};
    yaml_event_t event_{};
    std::unordered_map<std::string, Anchor> anchors_;
    std::size_t values_ = 0;
    std::size_t aliasedValues_ = 0;
};

} // namespace

AssetNode AssetNode::parse(std::string_view yaml, std::string file) {
    return YamlParser(yaml, std::move(file)).document();
}

} // namespace qel::lib
