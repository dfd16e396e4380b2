/*
 * Pins which request texts count as exactly one JSON value, and that readJsonBody throws on a text
 * which the check refuses.
 */
#include "server/content/json_body.h"

#include <gtest/gtest.h>

namespace server::testing {
namespace {

// White space may surround the value, and a bare number or text is a value too, but anything else
// after it is refused, even a second complete value.
TEST(JsonBody, TakesExactlyOneStandardValue) {
    const struct {
        std::string_view text;
        bool one;
    } cases[] = {
        {R"({"a":[1,-0.5e+3,true,false,null,"\u00e9\n"],"b":{}})", true},
        {" \t\r\n[]\n", true},
        {"0", true},
        {R"("")", true},
        {R"({"a":1} ]]]}}})", false},
        {"{}{}", false},
        {"[] x", false},
        {"", false},
        {"  ", false},
        {"{", false},
        {R"({"a":1,})", false},
        {"[1,]", false},
        {R"({"a" 1})", false},
        {R"({"a":1 "b":2})", false},
        {"{a:1}", false},
        {"[01]", false},
        {"[1.]", false},
        {"[+1]", false},
        {"[nul]", false},
        {"[\"\\x\"]", false},
        {"[\"\\u12\"]", false},
        {"[\"a\nb\"]", false},
        {"\xEF\xBB\xBF{}", false},
    };
    for (const auto& [text, one] : cases) EXPECT_EQ(isOneJsonValue(text), one) << text;
}

TEST(JsonBody, RefusesNestingBeyondTheReadersDepth) {
    // The limit is inclusive: 512 open lists pass, one more does not.
    EXPECT_TRUE(isOneJsonValue(std::string(512, '[') + std::string(512, ']')));
    EXPECT_FALSE(isOneJsonValue(std::string(513, '[') + std::string(513, ']')));
    EXPECT_THROW(readJsonBody(R"({"a":1} ]]]}}})"), FormatException);
    EXPECT_EQ(readJsonBody(R"({"a":1} )").asObject()->size(), 1u);
}

} // namespace
} // namespace server::testing
