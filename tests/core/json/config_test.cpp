/*
 * Checks how JSON is read into typed values through parsers that return either a value or an error
 * naming the path. Most tests run a parser on a small text at the path p and compare a short
 * outcome text, so one table covers successes and failures alike. The rest go through a Config
 * document, whose getters throw, return the error or return an option. Nested documents carry
 * their outer path along, shown in parentheses, which keeps errors traceable after the lookup.
 */
#include <gmock/gmock.h>

#include "core/exts/string_exts.h"
#include "core/json/collection_parsers.h"
#include "core/json/json.h"
#include "core/time/date_time.h"
#include "core/time/unix_time.h"
#include "core/values/decimal.h"
#include "core/values/guid.h"

namespace qel::lib {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

Config document(std::string_view text) { return Config::parseJson(text).rightOrThrow(); }

// Reads at the fixed path p, so an expected error names p or something below it, such as p.[1].
template <class A>
ConfigResult<A> run(const ConfigParser<A>& parser, std::string_view json) {
    return parser(ConfigPath::root() / "p", Json::Deserialize(json));
}

/// The value's text, or the error's kind, path and extra information.
template <class A>
std::string outcome(const ConfigResult<A>& result) {
    if (result.isRight()) return toText(result.unsafeGetRight());
    const auto& error = result.unsafeGetLeft();
    // An extra that is missing or empty leaves no separator behind: "WRONG_TYPE p" without
    // details, "WRONG_TYPE p: no" with them, and "EXCEPTION " with its trailing space when there
    // is neither.
    return format("{0} {1}", error.kind,
                  Extensions::StringExts::joinOpt(error.extra("path"), error.extra("extraInfo")));
}

template <class A>
void expectOutcomes(const ConfigParser<A>& parser, std::initializer_list<std::pair<const char*, const char*>> cases) {
    for (const auto& [json, expected] : cases) EXPECT_EQ(outcome(run(parser, json)), expected) << json;
}

// The outcome of a value of the wrong kind or range when the parser adds no details.
constexpr auto refused = "WRONG_TYPE p";

TEST(Config, RefusesTextsThatAreNoObject) {
    EXPECT_EQ(Config::parseJson("  ").leftOrThrow().ToString(),
              "ParsingError[exception: None, jsonString: <empty>('  ')]");
    EXPECT_THAT(Config::parseJson("null").leftOrThrow().ToString(),
                HasSubstr("must be a JSON object, but: Can't cast"));
    EXPECT_THAT(Config::parseJson("null").leftOrThrow().ToString(), HasSubstr("(value='<null>') to "));
    EXPECT_EQ(Config::parseJson("{\"a\":").leftOrThrow().jsonString, "{\"a\":");
    // Reading stops at the end of the object, so the text after it is ignored.
    EXPECT_EQ(document(R"({"a":1} tail)").ToString(), R"(Config(scope: "ConfigPath[]", root: {"a":1}))");
}

TEST(Config, LookupsNameThePath) {
    // A key is split at its dots. "a..x" goes through a, the empty key and x to reach 1, while the
    // top-level key "a.c" cannot be reached, since the search looks for c inside a. A key that is
    // there but null is a wrong type, not a missing key.
    const auto config = document(R"({"a":{"b":5,"n":null,"":{"x":1}},"l":[1],"a.c":2})");
    const std::pair<const char*, const char*> cases[] = {
        {"a.b", "5"},
        {"a..x", "1"},
        {"a.c", "KEY_NOT_FOUND a.c"},
        {"x.y", "KEY_NOT_FOUND x.y"},
        {"a.n", "WRONG_TYPE a.n"},
        {"a.n.t", "WRONG_TYPE a.n.t"},
        {"l.0", "WRONG_TYPE l.0"},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(outcome(config.eitherGet(key, Config::intParser())), expected);
    // The option forms drop the error, so a number read as a string is simply None.
    EXPECT_TRUE(config.optString("a.b").isNone());
    EXPECT_EQ(config.optGet("a.b", Config::intParser()), some(5));
    EXPECT_TRUE(config.get("a.n", Config::opt(Config::intParser())).isNone());

    // Each nested document wraps the path so far in parentheses: a gives (a), and the empty key
    // below it gives ((a).). In the error, part is the piece that was not found, whereas path
    // shows the whole request.
    const auto inner = config.get("a", Config::configParser()).get("", Config::configParser());
    EXPECT_THAT(
        [&] { inner.getInt("y.z"); },
        testing::ThrowsMessage<ConfigFetchException>(testing::StrEq(
            "ConfigLookupError[KEY_NOT_FOUND, [[part, y], [path, ((a).).y.z], [current, JsonObject[\n  [x, 1]\n]], "
            "[scope, ((a).).]]]")));
    // The path is split at dots again, so a key with a dot in it comes back as two pieces.
    EXPECT_THAT(ConfigPath::root().keyed("a.b").indexed(2).path(), ElementsAre("[key=a", "b]", "[2]"));
    const ConfigPath based({"c", "d"}, some(std::string("(x).a")));
    EXPECT_EQ(based.basedFrom(), some(std::string("(x).a")));
    EXPECT_EQ(based.ToString(), "ConfigPath[((x).a).c.d]");
}

TEST(Config, TypedGettersTakeWhatFitsAndReportTheRest) {
    // The numbers sit on the edges: 4294967295 is the largest unsigned 32-bit value, and
    // 4294967296 is one too many.
    const auto config = document(R"({"u":4294967295,"i":-3,"big":4294967296,"f":1.5,"b":true,"s":"t","n":null})");
    EXPECT_EQ(config.getUInt("u"), UINT32_MAX);
    EXPECT_EQ(config.getInt("i"), -3);
    EXPECT_EQ(config.getFloat("i"), -3.f);
    EXPECT_EQ(config.getFloat("f"), 1.5f);
    EXPECT_TRUE(config.getBool("b"));
    EXPECT_EQ(config.getString("s"), "t");
    // Turns a thrown lookup error into the same short text as the other tests use. A getter that
    // does not throw gives "none", which matches no expected text.
    const auto failure = [&](auto get) {
        try {
            get();
        } catch (const ConfigFetchException& e) {
            return outcome(ConfigResult<int>::Left(e.error));
        }
        return std::string("none");
    };
    EXPECT_EQ(failure([&] { config.getUInt("big"); }), "WRONG_TYPE big");
    EXPECT_EQ(failure([&] { config.getUInt("i"); }), "WRONG_TYPE i");
    EXPECT_EQ(failure([&] { config.getInt("u"); }), "WRONG_TYPE u");
    EXPECT_EQ(failure([&] { config.getBool("n"); }), "WRONG_TYPE n");
    EXPECT_EQ(failure([&] { config.getString("missing"); }), "KEY_NOT_FOUND missing");
    EXPECT_TRUE(config.optGet("missing", Config::intParser()).isNone());
    EXPECT_EQ(config.optGet("i", Config::intParser()), some(-3));
}

TEST(Config, ANestedDocumentKeepsItsPathAfterTheLookup) {
    // Declared outside the block so that it outlives the outer document; its lookups and error
    // paths must go on working.
    Option<Config> kept;
    {
        const auto outer = document(R"({"a":{"b":{"c":1}}})");
        kept = some(outer.get("a", Config::configParser()).get("b", Config::configParser()));
    }
    EXPECT_EQ(outcome(kept.get().eitherGet("d", Config::intParser())), "KEY_NOT_FOUND ((a).b).d");
    // Reading the document itself adds no key, so the path ends in the dot after its base.
    EXPECT_EQ(outcome(kept.get().eitherAs(Config::intParser())), "WRONG_TYPE ((a).b).");
    EXPECT_EQ(kept.get().getInt("c"), 1);
}

TEST(Config, ErrorsNeverShowTokens) {
    const std::string reply = R"({"loginToken":"SECRET","user":{"sessionToken":"SECRET"}})";
    const auto config = document(reply);
    // Covers a missing key, a wrong type, a refused root and a broken text. The last one is cut at
    // 21 characters, right after SECRET and before its closing quote, so masking cannot count on a
    // complete string.
    for (const auto& text : {
             config.eitherString("missing").leftOrThrow().ToString(),
             config.eitherAs(Config::intParser()).leftOrThrow().ToString(),
             config.eitherGet("loginToken", Config::intParser()).leftOrThrow().ToString(),
             run(Config::intParser(), "[" + reply + "]").leftOrThrow().ToString(),
             Config::parseJson("[" + reply + "]").leftOrThrow().ToString(),
             Config::parseJson(reply.substr(0, 21)).leftOrThrow().ToString(),
         }) {
        EXPECT_THAT(text, testing::AllOf(HasSubstr("#####"), Not(HasSubstr("SECRET"))));
    }
    // Masking concerns error texts; the value itself can still be read.
    EXPECT_EQ(config.getString("user.sessionToken"), "SECRET");
}

TEST(Config, ReadsPrimitives) {
    // 2147483648 is one above the largest int. A number written with a point or an exponent is
    // refused even when its value is whole.
    expectOutcomes(Config::intParser(), {{"-2147483648", "-2147483648"},
                                         {"2147483648", refused},
                                         {"5.0", refused},
                                         {"1e2", refused},
                                         {"\"5\"", refused},
                                         {"12abc", refused}});
    expectOutcomes(Config::ulongParser(), {{"18446744073709551615", "18446744073709551615"}, {"-1", refused}});
    expectOutcomes(Config::byteParser(), {{"255", "255"}, {"256", refused}});
    expectOutcomes(Config::floatParser(), {{"-7", "-7"}, {"1.5", "1.5"}, {"\"1.5\"", refused}});
    expectOutcomes(Config::boolParser(), {{"true", "True"}, {"1", refused}});
    // Commas are dropped as group separators, so "1,5" is 15 and not one and a half. 1e39 is
    // beyond the range of a float, though the double parser below takes it.
    expectOutcomes(Config::floatFromStringParser(), {{"\" 1,5 \"", "15"}, {"\"+1e3\"", "1000"}, {"\"1e39\"", refused}});
    expectOutcomes(Config::doubleParser(), {{"1", "1"}, {"-0.1", "-0.1"}, {"\"1\"", refused}});
    expectOutcomes(Config::doubleFromStringParser(),
                   {{"\"0.1\"", "0.1"}, {"\"1e39\"", "1E+39"}, {"\"1e309\"", refused}});
    // Unlike the float parser this one refuses commas. Trailing zeros are kept, as in -1.250. 8e28
    // is too large, while zero stays 0 under a huge exponent. The last case is rounded at 28
    // places: 1.5e-28 becomes 2e-28.
    expectOutcomes(Config::decimalParser(), {{"\"-1.250\"", "-1.250"},
                                             {"\"12e2\"", "1200"},
                                             {"\" +2.5e1 \"", "25"},
                                             {"\"1,5\"", refused},
                                             {"\"8e28\"", refused},
                                             {"\"0e999999999\"", "0"},
                                             {"\"15e-29\"", "0.0000000000000000000000000002"}});
    // Accepts null, surrounding space and 32 digits without dashes, and prints them in lower case
    // with dashes. A malformed text is an EXCEPTION without a path, but a number is a wrong type.
    expectOutcomes(Config::optGuidParser(),
                   {{"null", "None"},
                    {"\"xyz\"", "EXCEPTION "},
                    {"1", refused},
                    {"\" A0B1C2D3E4F5A6B7C8D9EAFBFCFDFEFF\"", "Some(a0b1c2d3-e4f5-a6b7-c8d9-eafbfcfdfeff)"}});
    expectOutcomes(
        UnixTime::parserOpt(),
        {{"null", "None"}, {"4294967295", "Some(UnixTime(4294967295))"}, {"4294967296", refused}, {"-1", refused}});
    expectOutcomes(Config::dateTimeParser(), {{"\"soon\"", "WRONG_TYPE p: can't parse 'soon' as datetime"}});
    EXPECT_EQ(run(Config::dateTimeParser(), "\"2020-03-04T05:06:07\"").rightOrThrow().day(), 4);

    // A quoted "true" is a string and is not converted. The comparison also fixes the order of the
    // extras.
    const auto error = run(Config::boolParser(), "\"true\"").leftOrThrow();
    EXPECT_EQ(error.extras, (ConfigLookupError::Extras{{"path", "p"},
                                                       {"expected-type", typeName<bool>()},
                                                       {"actual-type", typeName<std::string>()},
                                                       {"extraInfo", ""},
                                                       {"node-contents", "'true'"}}));
}

TEST(Config, CombinesParsers) {
    const auto& number = Config::intParser();
    const auto sum = [](auto... values) { return (values + ...); };
    expectOutcomes(number.filter([](int n) { return n > 0; }),
                   {{"1", "1"}, {"0", "WRONG_TYPE p: didn't pass predicate"}});
    // When the first parser fails, the second one is tried, and if that fails too its error is the
    // one reported. That is why a lone wrong element is named as p.[1].
    expectOutcomes(number.or_(number.tpl(number, sum)), {{"1", "1"},
                                                         {"[1,2]", "3"},
                                                         {"[1,true]", "WRONG_TYPE p.[1]"},
                                                         {"[1]", "WRONG_TYPE p: expected list of 2, got 1"},
                                                         {"[1,2,3]", "WRONG_TYPE p: expected list of 2, got 3"}});
    // The digits show that the elements arrive in list order: 1 * 100 + 2 * 10 + 3 = 123.
    expectOutcomes(number.tpl(number, number, [](int a, int b, int c) { return a * 100 + b * 10 + c; }),
                   {{"[1,2,3]", "123"}, {"{}", refused}});
    // Subtraction shows which bound comes first: 1 - 5 = -4.
    expectOutcomes(Config::rangeParser(number, std::minus()), {{R"({"lower":1,"upper":5})", "-4"},
                                                               {"{}", "KEY_NOT_FOUND (p).lower"},
                                                               {R"({"lower":1})", "KEY_NOT_FOUND (p).upper"}});
    // The later entry for "a" wins, giving 3. The unsigned key 2 matches a written 2 but not 2.0.
    expectOutcomes(Config::mappingParser<int>({{"a", 1}, {2u, 2}, {"a", 3}}),
                   {{"\"a\"", "3"}, {"2", "2"}, {"2.0", refused}, {"null", refused}});
    // A lookup error thrown inside the function keeps its kind and path, whereas the get() on the
    // emptied option becomes a plain EXCEPTION.
    expectOutcomes(Config::configParser().flatMapTry(
                       [](const Config& c) { return some(c.getInt("n")).filter(c.getBool("ok")).get(); }),
                   {{R"({"n":1,"ok":true})", "1"},
                    {R"({"n":1})", "KEY_NOT_FOUND (p).ok"},
                    {R"({"n":1,"ok":false})", "EXCEPTION "}});
    expectOutcomes(number.flatMapParser([](const ConfigPath& path, int n) {
        return n == 1 ? Config::constantParser<bool, int>(true)
                      : Config::constantErrorParser<bool, int>(Config::parseErrorFor<bool>(path, n, "no"));
    }),
                   {{"1", "True"}, {"2", "WRONG_TYPE p: no"}});
    // The chosen parser reads at the same path.
    expectOutcomes(
        number.flatMapParser([](int) { return Config::idParser<int>().filter([](int n) { return n > 5; }); }),
        {{"9", "9"}, {"3", "WRONG_TYPE p: didn't pass predicate"}});

    // The function picks elements by index, so [0,8,9] gives 8 and the others are not looked at.
    // An index past the end is reported at p, but a bad element at its own path, p.[1].
    const auto second = Config::tplObj([](const Config::ParseFromList& at) { return Config::intParser().a(at(1)); });
    expectOutcomes(second, {{"[0,8,9]", "8"}, {"1", refused}});
    EXPECT_THAT(outcome(run(second, "[0]")), testing::ContainsRegex("p: .0. failed with .*Index invalid.*count=1.: 1"));
    EXPECT_THAT(outcome(run(second, "[0,null]")), HasSubstr("[path, p.[1]]"));
}

TEST(Config, ReadsCollections) {
    const auto& number = Config::intParser();
    EXPECT_THAT(run(Config::immutableArrayCParser(number), "[3,1,3]").rightOrThrow().items(), ElementsAre(3, 1, 3));
    const auto set = run(Config::immutableHashSetParser(number), "[3,1,3,2]").rightOrThrow();
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.contains(1) && set.contains(2) && set.contains(3));
    const auto documents = run(Config::configListParser(), R"([{},{"x":1}])").rightOrThrow();
    ASSERT_EQ(documents.size(), 2u);
    // The second document remembers its place in the list, so its errors start with (p.[1]).
    EXPECT_EQ(outcome(documents[1].eitherGet("y", number)), "KEY_NOT_FOUND (p.[1]).y");
    // Reading stops at the first bad element: index 1 of the second list is named, not the null
    // after it.
    expectOutcomes(Config::immutableListParser(Config::immutableArrayParser(number)),
                   {{"[[],[1,null,null]]", "WRONG_TYPE p.[1].[1]"}, {"{}", refused}});

    // Builds keys from texts; one that is no integer gives None, which makes the parser refuse it.
    const auto key = Config::idParser<std::string>().flatMap(
        [](const std::string& name) { return Extensions::StringExts::parseInt(name).rightValue(); });
    const auto map = Config::immutableDictParser(key, number);
    // Entries keep the order of the document, so 20 comes before 10.
    EXPECT_THAT(run(map, R"({"2":20,"1":10})").rightOrThrow().values(), ElementsAre(20, 10));
    // Both "01" and "1" become the key 1. The key is parsed and checked for repeats before its
    // value is read, so the clash is reported and not the null; the message shows the value
    // already stored.
    expectOutcomes(map, {{R"({"01":10,"1":null})", "WRONG_TYPE p: key already exists as '10'"},
                         {R"({"x":null})", refused},
                         {R"({"1":null})", "WRONG_TYPE p.1"}});
    EXPECT_EQ(run(Config::dictParser(Config::stringParser(), number), R"({"a":1})").rightOrThrow().at("a"), 1);

    const auto pairs = Config::listImmutableDictParser(number, number);
    EXPECT_EQ(run(pairs, "[[1,10],[1,10]]").rightOrThrow().size(), 1u);
    // A repeated pair with the same value is accepted, but a different value for the same key
    // throws out of the parser instead of coming back as an error.
    EXPECT_THROW((void)run(pairs, "[[1,10],[1,20]]"), ArgumentException);
}

} // namespace
} // namespace qel::lib
