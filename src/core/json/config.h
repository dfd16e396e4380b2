#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/json/parser.h"

namespace qel::lib {

class DateTime;
class Decimal;
class Guid;

/// A JSON object seen as a document that is read by dot paths, and the home of the ready parsers. Copies share the
/// object. Parsers of immutable collections and dictionaries need core/json/collection_parsers.h.
///
///     const ConfigParser<Server>& Server::parser() {
///         static const auto& parser = immortal(Config::configParser().flatMapTry([](const Config& c) {
///             return Server{c.getString("host"), c.get("net.port", Config::ushortParser())};
///         }));
///         return parser;
///     }
class Config {
public:
    template <class A, class From = JsonNode>
    using Parser = ConfigParser<A, From>;
    using ParserInput = lib::ParserInput;

    struct ParsingError {
        /// Empty for an empty text.
        Option<std::exception_ptr> exception;
        std::string jsonString;

        /// With tokens masked.
        std::string ToString() const;
    };

    /// The elements of a list by position, for `tpl`.
    class ParseFromList {
    public:
        ParseFromList(ConfigPath path, JsonListPtr list) : path_(std::move(path)), list_(std::move(list)) {}
        /// Throws for an index outside the list.
        ParserInput operator()(int index) const;

    private:
        ConfigPath path_;
        JsonListPtr list_;
    };

    /// Over an empty object.
    Config();
    explicit Config(JsonObjectPtr root, ConfigPath scope = {});
    /// Never throws.
    static Either<ParsingError, Config> parseJson(std::string_view text);

    const ConfigPath& scope() const { return scope_; }
    const JsonNode& root() const { return root_; }
    std::string ToString() const;

    /// Reads the whole object.
    template <class A>
    ConfigResult<A> eitherAs(const Parser<A>& parser) const {
        return parser(scope_, root_);
    }
    template <class A>
    Option<A> optAs(const Parser<A>& parser) const {
        return eitherAs(parser).rightValue();
    }
    /// Throws `ConfigFetchException`.
    template <class A>
    A as_(const Parser<A>& parser) const {
        return e2a(eitherAs(parser));
    }

    /// Reads the member at the dot path `key`.
    template <class A>
    ConfigResult<A> eitherGet(std::string_view key, const Parser<A>& parser) const {
        // The path is made only when a parser keeps it or an error names it.
        const auto path = ConfigPath::borrowing(scope_, key);
        const auto node = fetch(key, path);
        return node.isLeft() ? ConfigResult<A>::Left(node.unsafeGetLeft()) : parser(path, *node.unsafeGetRight());
    }
    /// Empty for any error, a wrong type included.
    template <class A>
    Option<A> optGet(std::string_view key, const Parser<A>& parser) const {
        // A missing member is simply absent: the error that would be dropped quotes the whole object.
        if (key.find('.') == std::string_view::npos && !root_.asObject()->find(key)) return None;
        return eitherGet(key, parser).rightValue();
    }
    /// Throws `ConfigFetchException`.
    template <class A>
    A get(std::string_view key, const Parser<A>& parser) const {
        return e2a(eitherGet(key, parser));
    }

    std::string getString(std::string_view key) const;
    std::int32_t getInt(std::string_view key) const;
    std::uint32_t getUInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    bool getBool(std::string_view key) const;
    Option<std::string> optString(std::string_view key) const;
    ConfigResult<JsonNode> eitherObject(std::string_view key) const;
    ConfigResult<std::string> eitherString(std::string_view key) const;

    /// The `WRONG_TYPE` error for a node, or any other value, that should have given an `A`.
    template <class A, class Node>
    static ConfigLookupError parseErrorFor(const ConfigPath& path, const Node& node, std::string_view extraInfo = {}) {
        return detail::parseErrorFor<A>(path, node, extraInfo);
    }
    template <class A, class Node>
    static ConfigResult<A> parseErrorEFor(const ConfigPath& path, const Node& node, std::string_view extraInfo = {}) {
        return ConfigResult<A>::Left(parseErrorFor<A>(path, node, extraInfo));
    }

    /// Any node, null included.
    static const Parser<JsonNode>& objectParser();
    static const Parser<JsonListPtr>& objectListParser();
    static const Parser<JsonObjectPtr>& jsClassParser();
    /// An object as a document whose errors name the path that led to it.
    static const Parser<Config>& configParser();
    static const Parser<std::vector<Config>>& configListParser();
    static const Parser<std::string>& stringParser();
    static const Parser<bool>& boolParser();
    // A number with a point or an exponent is never an integer.
    static const Parser<std::uint8_t>& byteParser();
    static const Parser<std::int16_t>& shortParser();
    static const Parser<std::uint16_t>& ushortParser();
    static const Parser<std::int32_t>& intParser();
    static const Parser<std::uint32_t>& uintParser();
    static const Parser<std::int64_t>& longParser();
    static const Parser<std::uint64_t>& ulongParser();
    static const Parser<float>& floatParser();
    static const Parser<double>& doubleParser();
    // These read texts.
    static const Parser<float>& floatFromStringParser();
    static const Parser<double>& doubleFromStringParser();
    static const Parser<Decimal>& decimalParser();
    static const Parser<DateTime>& dateTimeParser();
    static const Parser<Guid>& guidParser();
    static const Parser<Option<Guid>>& optGuidParser();

    /// Accepts a node that already is an `A`: a bool, a 64-bit integer, a double, a text, a list or an object.
    template <class A>
    static const Parser<A>& createCastParser();

    template <class A>
    static Parser<A, A> idParser() {
        return [](const ConfigPath&, const A& node) { return ConfigResult<A>::Right(node); };
    }
    template <class A, class From = JsonNode>
    static Parser<A, From> constantParser(A a) {
        return [a](const ConfigPath&, const From&) { return ConfigResult<A>::Right(a); };
    }
    template <class A, class From = JsonNode>
    static Parser<A, From> constantErrorParser(ConfigLookupError error) {
        return [error](const ConfigPath&, const From&) { return ConfigResult<A>::Left(error); };
    }

    /// A JSON null is none. A missing key is still an error.
    template <class A>
    static Parser<Option<A>> opt(Parser<A> parser) {
        return [parser](const ConfigPath& path, const JsonNode& node) {
            if (node.isNull()) return ConfigResult<Option<A>>::Right(Option<A>());
            return parser(path, node).mapRight([](A value) { return Option<A>(std::move(value)); });
        };
    }

    /// Looks the node up in a table, where the last of equal keys wins. A key without a minus must be unsigned.
    template <class A>
    static Parser<A> mappingParser(const std::vector<std::pair<JsonNode, A>>& mapping) {
        JsonList keys;
        for (const auto& pair : mapping) keys.push_back(pair.first);
        return positionParser(keys, typeid(A)).map([mapping](int position) { return mapping[position].second; });
    }

    /// Reads the member at the dot path `key` of an object.
    template <class A>
    static Parser<A> configPathedParser(std::string key, Parser<A> parser) {
        return configParser().flatMap([key, parser](const Config& config) { return config.eitherGet(key, parser); });
    }

    /// Reads the members "lower" and "upper".
    template <class A, class F>
    static auto rangeParser(const Parser<A>& parser, F lowerUpperToRange) {
        return configPathedParser("lower", parser).and_(configPathedParser("upper", parser), lowerUpperToRange);
    }

    /// Reads a list by position: `tpl([](const ParseFromList& at) { return Row{intParser().a(at(0))}; })`. Whatever
    /// `parse` throws becomes a `WRONG_TYPE` error of the whole list.
    template <class F, class R = HeldResult<F, ParseFromList>>
    static Parser<R> tpl(F parse) {
        return objectListParser().flatMap([parse](const ConfigPath& path, const JsonListPtr& list) {
            try {
                return ConfigResult<R>::Right(parse(ParseFromList(path, list)));
            } catch (...) {
                return ConfigResult<R>::Left(caughtInList(path, typeid(R), list));
            }
        });
    }
    template <class F>
    static auto tplObj(F parse) {
        return tpl(std::move(parse));
    }

    /// Folds a list: `create(count)`, then `builder = add(builder, index, element)`. The first error ends it.
    template <class A, class Create, class Add, class Builder = HeldResult<Create, int>>
    static Parser<Builder> collectionParser(Parser<A> parser, Create create, Add add) {
        return objectListParser().flatMap([=](const ConfigPath& path, const JsonListPtr& list) {
            const auto count = static_cast<int>(list->size());
            Builder builder = create(count);
            for (int i = 0; i < count; ++i) {
                auto element = parser(path.indexed(i), (*list)[i]);
                if (element.isLeft()) return ConfigResult<Builder>::Left(element.unsafeGetLeft());
                builder = add(std::move(builder), i, takeRight(element));
            }
            return ConfigResult<Builder>::Right(std::move(builder));
        });
    }

    template <class A>
    static Parser<std::vector<A>> listParser(Parser<A> parser) {
        const auto create = [](int count) {
            std::vector<A> list;
            list.reserve(count);
            return list;
        };
        return collectionParser(std::move(parser), create, [](std::vector<A> list, int, A element) {
            list.push_back(std::move(element));
            return list;
        });
    }
    template <class A>
    static Parser<std::vector<A>> arrayParser(Parser<A> parser) {
        return listParser(std::move(parser));
    }

    template <class A>
    static auto immutableArrayParser(Parser<A> parser);
    template <class A>
    static auto immutableArrayCParser(Parser<A> parser);
    template <class A>
    static auto immutableListParser(Parser<A> parser);
    template <class A>
    static auto immutableHashSetParser(Parser<A> parser);
    /// Reads an object. `keyParser` reads the member names, as a text or as a text node.
    template <class K, class KeyFrom, class V>
    static auto dictParser(Parser<K, KeyFrom> keyParser, Parser<V> valueParser);
    template <class K, class KeyFrom, class V>
    static auto immutableDictParser(Parser<K, KeyFrom> keyParser, Parser<V> valueParser);
    /// Reads a list of `[key, value]` lists; throws when a key comes again with another value.
    template <class K, class V>
    static auto listImmutableDictParser(Parser<K> keyParser, Parser<V> valueParser);

private:
    template <class A>
    static A e2a(ConfigResult<A> result) {
        if (result.isLeft()) detail::throwLookupError(result.unsafeGetLeft());
        return takeRight(result);
    }

    ConfigResult<const JsonNode*> fetch(std::string_view key, const ConfigPath& path) const;
    /// The member of a key without dots; null when there is none.
    const JsonNode* plainMember(std::string_view key) const;
    static Parser<int> positionParser(const JsonList& keys, const std::type_info& expected);
    static ConfigLookupError caughtInList(const ConfigPath& path, const std::type_info& expected,
                                          const JsonListPtr& list);

    ConfigPath scope_;
    JsonNode root_;
};

/// `Config` is the only kind of document.
using IConfig = Config;

} // namespace qel::lib
