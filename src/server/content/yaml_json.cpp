/*
 * Builds a JSON tree from the events of the libyaml parser. `EventReader` owns the parser and the
 * one current event; `readValue` takes an event, calls itself for the members of lists and maps,
 * and leaves the reader on the last event of the value. Each call of `next` frees the event before
 * it, so whatever is needed from an event must be copied out first. Faults end the read with a
 * `ContentException` that gives the file and line.
 */
#include "server/content/yaml_json.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <yaml.h>

#include "core/json/json.h"

namespace server {
namespace {

class EventReader {
public:
    EventReader(std::string_view yaml, std::string_view file) : file_(file) {
        yaml_parser_initialize(&parser_);
        // The parser keeps a pointer to the input instead of copying it, so the text must outlive
        // the reader.
        yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(yaml.data()), yaml.size());
    }
    ~EventReader() {
        if (holding_) yaml_event_delete(&event_);
        yaml_parser_delete(&parser_);
    }

    const yaml_event_t& next() {
        if (holding_) yaml_event_delete(&event_);
        // Cleared before parsing, so that a failure here does not make the destructor free the
        // same event twice.
        holding_ = false;
        if (!yaml_parser_parse(&parser_, &event_))
            fail<ContentException>("{0}:{1}: {2}", file_, parser_.problem_mark.line + 1,
                                   parser_.problem ? parser_.problem : "malformed YAML");
        holding_ = true;
        return event_;
    }

    [[noreturn]] void failHere(std::string_view problem) const {
        // The line is that of the current event, and libyaml counts lines from 0. It needs a
        // successful `next` beforehand.
        fail<ContentException>("{0}:{1}: {2}", file_, event_.start_mark.line + 1, problem);
    }

private:
    std::string file_;
    yaml_parser_t parser_;
    yaml_event_t event_;
    bool holding_ = false;
};

bool isPlainNull(std::string_view text) { return text.empty() || text == "~" || text == "null" || text == "Null"; }

JsonNode plainScalar(std::string_view text) {
    // Also takes out the empty text, which `front` below could not handle.
    if (isPlainNull(text)) return nullptr;
    if (text == "true") return true;
    if (text == "false") return false;
    const char* end = text.data() + text.size();
    if (text.front() == '-') {
        std::int64_t value = 0;
        const auto [at, error] = std::from_chars(text.data(), end, value);
        // A number must use up the whole text; `2024-01-01` stops at the first dash and stays a
        // text.
        if (error == std::errc() && at == end) return value;
    } else {
        std::uint64_t value = 0;
        // `from_chars` accepts no plus sign, so a leading one is stepped over.
        const auto [at, error] = std::from_chars(text.data() + (text.front() == '+'), end, value);
        if (error == std::errc() && at == end) return value;
    }
    // `from_chars` would also read `inf` and `nan` as reals; asking for a point or an exponent
    // first keeps such words texts. `1e3` becomes a real, `1.2.3` stays a text.
    if (text.find_first_of(".eE") != std::string_view::npos) {
        double value = 0;
        const auto [at, error] = std::from_chars(text.data(), end, value);
        if (error == std::errc() && at == end) return value;
    }
    return std::string(text);
}

JsonNode readValue(EventReader& reader, const yaml_event_t& start, int depth);

JsonNode readFrom(EventReader& reader, int depth) { return readValue(reader, reader.next(), depth); }

JsonNode readValue(EventReader& reader, const yaml_event_t& start, int depth) {
    if (depth > Json::maxDepth) reader.failHere("nested too deeply");
    switch (start.type) {
        case YAML_ALIAS_EVENT: reader.failHere("aliases are not allowed");
        case YAML_SCALAR_EVENT: {
            if (start.data.scalar.tag) reader.failHere("tags are not allowed");
            const std::string text(reinterpret_cast<const char*>(start.data.scalar.value), start.data.scalar.length);
            // Quotes settle the type: `"5"` and `"null"` stay texts, and only plain scalars are
            // interpreted.
            if (start.data.scalar.style != YAML_PLAIN_SCALAR_STYLE) return text;
            return plainScalar(text);
        }
        case YAML_SEQUENCE_START_EVENT: {
            if (start.data.sequence_start.anchor) reader.failHere("anchors are not allowed");
            JsonList list;
            for (;;) {
                const yaml_event_t& event = reader.next();
                if (event.type == YAML_SEQUENCE_END_EVENT) return list;
                // `event` refers to the reader's single event, which this call may replace, so it
                // is not used afterwards.
                list.push_back(readValue(reader, event, depth + 1));
            }
        }
        case YAML_MAPPING_START_EVENT: {
            if (start.data.mapping_start.anchor) reader.failHere("anchors are not allowed");
            JsonObject object;
            for (;;) {
                const yaml_event_t& event = reader.next();
                if (event.type == YAML_MAPPING_END_EVENT) return object;
                if (event.type != YAML_SCALAR_EVENT) reader.failHere("a key must be a text");
                // Copied before the value is read, since that frees the key's event. Keys are not
                // interpreted: `5:` gives the key "5".
                std::string key(reinterpret_cast<const char*>(event.data.scalar.value), event.data.scalar.length);
                // Checked while the key is still the current event, so the message points to the
                // second occurrence.
                if (object.find(key)) reader.failHere("the key '" + key + "' is given twice");
                object.set(std::move(key), readFrom(reader, depth + 1));
            }
        }
        default: reader.failHere("unexpected YAML");
    }
}

} // namespace

JsonNode yamlToJson(std::string_view yaml, std::string_view file) {
    EventReader reader(yaml, file);
    if (reader.next().type != YAML_STREAM_START_EVENT) reader.failHere("no YAML stream");
    const yaml_event_t& first = reader.next();
    // An empty text, or one of comments alone, has no document and reads as null.
    if (first.type == YAML_STREAM_END_EVENT) return nullptr;
    if (first.type != YAML_DOCUMENT_START_EVENT) reader.failHere("no YAML document");
    JsonNode root = readFrom(reader, 0);
    if (reader.next().type != YAML_DOCUMENT_END_EVENT) reader.failHere("only one document is allowed");
    return root;
}

JsonNode readYamlFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail<ContentException>("Could not read {0}", file.string());
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary text lives until the call returns, as long as the parser needs it.
    return yamlToJson(text.str(), file.string());
}

} // namespace server
