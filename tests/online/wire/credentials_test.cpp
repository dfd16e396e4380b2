/*
 * Checks that credential values are replaced by a fixed run of hashes, first in texts given
 * straight to `maskCredentials`, then in the errors that config lookup and parsing produce.
 */
#include "online/wire/credentials.h"

#include <gmock/gmock.h>

#include "core/json/config.h"

namespace online::wire {
namespace {

TEST(Credentials, MasksEveryCredentialMemberAndNothingElse) {
    // Pairs of input and exact output: only the value is replaced, so the space before a colon
    // stays, and a value cut short, `"abc`, comes out closed as `"#####"`.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"sessionToken":"s","ver":"1.0","cp":0})", R"({"sessionToken":"#####","ver":"1.0","cp":0})"},
        {R"({"loginToken": "l", "serverLoginToken" :"x"})", R"({"loginToken": "#####", "serverLoginToken" :"#####"})"},
        {R"({"steamSignInTicket":"0a0b","googleSignInIdToken":"eyJ"})",
         R"({"steamSignInTicket":"#####","googleSignInIdToken":"#####"})"},
        {R"({"error":"x","alreadyConnectedToken":"t","token":"u","nonce":"n"})",
         R"({"error":"x","alreadyConnectedToken":"#####","token":"#####","nonce":"#####"})"},
        // Numbers, objects and lists in a credential's place go whole.
        {R"({"nonce":12345,"token":{"a":"b"},"x":[1]})", R"({"nonce":"#####","token":"#####","x":[1]})"},
        // Names that only contain or end with a credential name, and credential names as values, stay.
        {R"({"pushToken":"p","tokenKind":"t","kind":"token","nonces":[1]})",
         R"({"pushToken":"p","tokenKind":"t","kind":"token","nonces":[1]})"},
        // A failure text quoting a reply cut short, and JSON quoted inside JSON.
        {"Error retrieving url: 'https://h:1/login' (500: InternalServerError)\n\nResponse:\n{\"loginToken\":\"abc",
         "Error retrieving url: 'https://h:1/login' (500: "
         "InternalServerError)\n\nResponse:\n{\"loginToken\":\"#####\""},
        {R"({"current":"{\"nonce\":\"n1\",\"id\":2}"})", R"({"current":"{\"nonce\":"#####",\"id\":2}"})"},
        {"", ""},
        {R"("token")", R"("token")"},
    };
    for (const auto& [text, masked] : cases) EXPECT_EQ(maskCredentials(text), masked) << text;
}

TEST(Credentials, LookupAndParseErrorsShowNoneOfThem) {
    const auto reply =
        qel::lib::Config::parseJson(R"({"user":{"nonce":"N0nce","token":"T0ken","serverLoginToken":"S"}})");
    // `user` has no `level`, so the lookup fails. Its text must contain the mask, which proves
    // that the masked reply is quoted there and that the searches below do not pass on an empty
    // message.
    const auto missing = reply.rightOrThrow().eitherGet("user.level", qel::lib::Config::intParser());
    const std::string lookupText = toText(missing.leftOrThrow());
    EXPECT_THAT(lookupText, testing::HasSubstr("#####"));
    // The text stops after a comma with its object still open, so this must fail to parse.
    const std::string parseText =
        toText(qel::lib::Config::parseJson(R"({"loginToken":"L0gin","nonce":"N0nce",)").leftOrThrow());
    // `S` is not searched for, since a single letter can occur in ordinary words.
    for (const char* secret : {"N0nce", "T0ken", "L0gin"}) {
        EXPECT_THAT(lookupText, testing::Not(testing::HasSubstr(secret)));
        EXPECT_THAT(parseText, testing::Not(testing::HasSubstr(secret)));
    }
}

} // namespace
} // namespace online::wire
