#include <thread>

#include "platform/engine/render/assets/texture.h"
#include "platform/engine/system/application.h"
#include "platform/net/loopback_server.h"
#include "toolkit/reporting/sentry_rest_api.h"
#include "toolkit/support/toolkit_test.h"
#include "toolkit/web/config_fetcher.h"
#include "toolkit/web/config_u.h"
#include "toolkit/web/downloads.h"
#include "toolkit/web/query_string.h"
#include "toolkit/web/web_fetch.h"
#include "toolkit/web/web_request.h"

namespace vrk {
namespace {

using net::HttpRequest;
using net::LoopbackServer;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

/// Answers with the status that the path names.
LoopbackServer::Reply answer(const LoopbackServer::Request& request) {
    return {.status = std::stoi(request.path.substr(1)), .body = "body", .headers = {{"X-Name", "value"}}};
}

std::string bodyOf(const net::HttpResponse& response) { return response.body; }

struct WebTest : ToolkitTest {
    template <class A>
    A await(const Future<A>& future) {
        EXPECT_FALSE(future.isCompleted());
        // A future that is never completed fails the test instead of stalling the run.
        for (int waited = 0; !future.isCompleted(); ++waited) {
            if (waited == 60'000) throw std::runtime_error("The future was not completed within a minute.");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step();
        }
        return future.value().get();
    }

    auto request(const std::string& url) {
        return await(ASync::toFutureSimple(HttpRequest::get(url), AcceptedResponseCodes::any20X(), bodyOf));
    }

    LoopbackServer server{answer};
};

TEST_F(WebTest, OnlyTheAcceptedCodesSucceed) {
    EXPECT_EQ(request(server.url("/226")).rightOrThrow(), "body");
    const auto anyway = ASync::toFuture(HttpRequest::get(server.url("/404")), AcceptedResponseCodes({404}), bodyOf);
    EXPECT_EQ(await(anyway).rightOrThrow(), "body");

    const LogEntry refusal = request(server.url("/209")).leftOrThrow();
    EXPECT_EQ(refusal.message,
              "Received response code 209 was not in "
              "AcceptedResponseCodes[200, 201, 202, 203, 204, 205, 206, 207, 208, 226]");
    EXPECT_THAT(refusal.extras, testing::Contains(LogFields::value_type{"X-Name", "value"}));
    EXPECT_EQ(toText(refusal.extras.back()), "(response-text,body)");
    EXPECT_TRUE(refusal.reportToErrorTracking);
    // A set is the same only as its copies, not as another of the same codes.
    EXPECT_EQ(AcceptedResponseCodes(AcceptedResponseCodes::any20X()), AcceptedResponseCodes::any20X());
    EXPECT_NE(AcceptedResponseCodes({404}), AcceptedResponseCodes({404}));
}

TEST_F(WebTest, OnlyAMissingConnectionIsKeptFromErrorTracking) {
    const std::string closed = LoopbackServer(answer).url();
    const LogEntry offline = request(closed).leftOrThrow();
    EXPECT_THAT(offline.message, testing::MatchesRegex("No internet: error: Couldn't connect to server \\(.*\\), "
                                                       "response code: 0"));
    EXPECT_FALSE(offline.reportToErrorTracking);
    EXPECT_TRUE(request("file:///etc/hostname").leftOrThrow().reportToErrorTracking);

    // A body too large to take fails even though its code was accepted.
    HttpRequest small = HttpRequest::get(server.url("/200"));
    small.maxBodyBytes = some(std::size_t{1});
    const LogEntry tooLarge =
        await(ASync::toFutureSimple(small, AcceptedResponseCodes::any20X(), bodyOf)).leftOrThrow();
    EXPECT_EQ(tooLarge.message, "error: The response is too large, response code: 200");
    EXPECT_TRUE(tooLarge.reportToErrorTracking);
}

TEST_F(WebTest, ADownloadKeepsItsHeadersAlsoWhenItFails) {
    const auto fetched = ASync::toFuture(WebFetch::start(server.url("/200")));
    EXPECT_EQ(await(fetched.asNonCancellable()).rightOrThrow()->text(), "body");
    EXPECT_FALSE(fetched.cancel());

    const auto error = await(ASync::toFuture(WebFetch::start(server.url("/404"))).asNonCancellable()).leftOrThrow();
    EXPECT_EQ(toText(error), "WebFetchError[HTTP status 404]");
    EXPECT_THAT(error.webFetch->responseHeaders(), testing::Contains(testing::Pair("X-NAME", "value")));
}

TEST_F(WebTest, ADownloadedPictureBecomesATexture) {
    const LoopbackServer pictures([png = Bitmap(3, 2).encodePng()](const auto&) {
        return LoopbackServer::Reply{200, png};
    });
    const auto textureAt = [&](const std::string& url) {
        return await(ASync::asTexture(ASync::toFuture(WebFetch::start(url))).asNonCancellable());
    };
    EXPECT_EQ(textureAt(pictures.url()).rightOrThrow()->width(), 3);
    EXPECT_EQ(textureAt(server.url("/200")).leftOrThrow().error, "WebFetch didn't produce a texture!");
}

TEST_F(WebTest, CancellingADownloadCompletesItsFutureOnce) {
    const auto fetching = ASync::toFuture(WebFetch::start(server.url("/200")));
    EXPECT_TRUE(fetching.cancel());
    EXPECT_TRUE(fetching.value().value().get().isLeft());
    EXPECT_FALSE(fetching.cancel());
    EXPECT_TRUE(httpClient().isIdle());

    // The picture of a download calls off the download itself.
    const auto picture = ASync::asTexture(ASync::toFuture(WebFetch::start(server.url("/200"))));
    EXPECT_TRUE(picture.cancel());
    EXPECT_TRUE(picture.value().value().get().isLeft());
    EXPECT_TRUE(httpClient().isIdle());
    step(2);
}

TEST_F(WebTest, APictureIsSharedEvenWhenItsFirstUserLetsGoAtOnce) {
    std::atomic<int> requests = 0;
    const LoopbackServer pictures([&, png = Bitmap(3, 2).encodePng()](const auto&) {
        return ++requests, LoopbackServer::Reply{200, png};
    });
    const auto load = [&] { return ImageDownloader::instance().loadImage(Url(pictures.url())); };
    load().onComplete([](const auto& first) { first.rightOrThrow()->Dispose(); });
    const auto second = await(load()).rightOrThrow();
    const Handle<Texture> texture = second->value();
    step();
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(requests, 1);

    second->Dispose();
    step();
    EXPECT_FALSE(texture);
    await(load()).rightOrThrow()->Dispose();
    EXPECT_EQ(requests, 2);

    // A failed download is not kept: the next caller tries again.
    const Url refused(server.url("/404"));
    EXPECT_TRUE(await(ImageDownloader::instance().loadImage(refused)).isLeft());
    EXPECT_TRUE(await(ImageDownloader::instance().loadImage(refused)).isLeft()) << "a new download, so still pending";
}

TEST_F(WebTest, ABodyIsDownloadedIntoMemoryAndARefusalIsOneEntry) {
    const auto text = [](const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
    HttpRequest elsewhere = HttpRequest::get(server.url("/200"));
    bool chunked = false;
    elsewhere.onChunk = [&](std::string_view) { return chunked = true; };
    const auto& codes = AcceptedResponseCodes::any20X();
    EXPECT_EQ(text(await(KestrumWebRequestExts::downloadToRam(elsewhere, codes)).rightOrThrow()), "body");
    EXPECT_FALSE(chunked) << "the request's own handler is replaced";

    const WebRequestError refused =
        await(KestrumWebRequestExts::downloadToRam(HttpRequest::get(server.url("/404")), codes)).leftOrThrow();
    EXPECT_EQ(refused.url, Url(server.url("/404")));
    EXPECT_THAT(refused.ToString(),
                testing::StartsWith("WebRequestError(url: " + server.url("/404") + ", message: Left("));
    const auto simple = [&](const std::string& path) {
        return await(KestrumWebRequestExts::downloadToRamSimpleError(HttpRequest::get(server.url(path)), codes));
    };
    EXPECT_EQ(simple("/404").leftOrThrow(), refused.simplify());
    EXPECT_THAT(simple("/404").leftOrThrow().message, testing::StartsWith("Received response code 404 was not in "));
    EXPECT_EQ(text(simple("/200").rightOrThrow()), "body");
}

TEST_F(WebTest, ASendsOutcomeIsLoggedAtInfoWithCredentialsMaskedAndASuccessOnlyInADevelopmentBuild) {
    std::vector<std::string> logged;
    Log::d().messageLogged().subscribe(tracker, [&](const LogEvent& event) {
        if (event.entry.message.starts_with("Probe")) logged.push_back(event.entry.message);
    });
    const net::HttpFields headers{
        {"Authorization", "Bearer s3cret"}, {"X-Proxy-Auth", "hunter2"}, {"X-Other", "plain"}};
    HttpRequest form = HttpRequest::post(server.url("/500"), "name=x");
    form.headers = headers;
    /// What the send of `path` logs once its download has finished.
    const auto logs = [&](const std::string& path, bool asForm) {
        logged.clear();
        const WebFetchPtr download = WebFetch::start(server.url(path));
        asForm ? WebFetchExts::trackWebFetchSend(download, "Probe", form)
               : WebFetchExts::trackWebFetchSend(download, "Probe", headers);
        for (int waited = 0; !download->isDone(); ++waited) {
            if (waited == 60'000) throw std::runtime_error("The download did not finish within a minute.");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step();
        }
        step(2);
        return logged;
    };

    Log::d().setLevel(LogLevel::INFO);
    const auto failed = logs("/500", false);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_THAT(failed[0], testing::StartsWith("Probe send to '" + server.url("/500") +
                                               "' failed with: HTTP status 500\nRequest headers="));
    EXPECT_THAT(failed[0], HasSubstr("plain"));
    EXPECT_THAT(failed[0], HasSubstr("\nResponse headers="));
    EXPECT_THAT(failed[0], HasSubstr("value")) << "the response's header";
    const auto posted = logs("/500", true);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_THAT(posted[0], testing::StartsWith("Probe POST send to '"));
    EXPECT_THAT(posted[0], HasSubstr("\nRequest body=name=x\nResponse headers="));
    for (const auto& line : {failed[0], posted[0]}) {
        EXPECT_THAT(line, Not(HasSubstr("s3cret")));
        EXPECT_THAT(line, Not(HasSubstr("hunter2")));
    }

    Application::flags().isDebugBuild = false;
    EXPECT_THAT(logs("/200", false), IsEmpty());
    Application::flags().isDebugBuild = true;
    EXPECT_THAT(logs("/200", false), ElementsAre(testing::StartsWith("Probe send succeeded with response headers=")));
    EXPECT_THAT(logs("/200", true), ElementsAre(testing::StartsWith("Probe POST send succeeded")));
    Log::d().setLevel(LogLevel::WARN);
    EXPECT_THAT(logs("/500", false), IsEmpty()) << "below its level";
}

TEST_F(WebTest, AConfigurationFetchNamesTheCheckThatFailed) {
    using namespace ConfigFetcher;
    const auto get = [&](const char* path) { return fetch({Uri(server.url(path))}); };
    const auto problem = [&](const Pipeline& tpl) { return await(tpl._2).leftOrThrow().message; };
    EXPECT_EQ(await(content(checkingServerHeader(get("/200"), "X-NAME", "value")._2)).rightOrThrow(), "body");
    EXPECT_EQ(problem(checkingServerHeader(get("/500"), "X-NAME", "value")), "WebFetch error: HTTP status 500");
    EXPECT_EQ(problem(checkingServerHeader(get("/500"), "X-NAME", "ours")),
              "Expected header 'X-NAME' to be 'ours', but it was Some(value)");
    EXPECT_EQ(problem(checkingServerHeader(get("/200"), "X-NAM", "value")),
              "Expected header 'X-NAM' to be 'value', but it was None");
    EXPECT_THAT(problem(checkingContentType(get("/200"))),
                testing::StartsWith("Expected header 'Content-Type' to be 'application/json'"));

    const LoopbackServer slow([](const auto&) {
        return std::this_thread::sleep_for(std::chrono::milliseconds(300)), LoopbackServer::Reply{};
    });
    EXPECT_THAT(problem(withTimeout(fetch({Uri(slow.url())}), Duration(10))), testing::StartsWith("Timed out: "));
}

TEST_F(WebTest, AnErrorIsReportedOnceAndTheSecretKeyReachesNoLog) {
    std::mutex lock;
    std::vector<std::string> bodies;
    std::string auth;
    const LoopbackServer service([&](const LoopbackServer::Request& request) {
        const std::scoped_lock held(lock);
        bodies.push_back(request.path + request.body);
        auth = net::findHeader(request.headers, "X-Sentry-Auth").getOrElse("");
        return LoopbackServer::Reply{500};
    });
    const auto dsn = SentryAPI::DSN::fromDSN(some("http://pub:hunter2@" + service.url("/7").substr(7))).rightOrThrow();
    const SentryAPI::SendOnErrorData data{.staticTags = SentryAPI::staticTags({})};
    ErrorReporter::registerDefault(SentryRESTAPI::createSendOnError(data, dsn.reportingUrl, dsn.keys, true), tracker,
                                   LogLevel::ERROR);
    Promise<std::string> logged;
    const auto outcome = Future<>::async(logged);
    Log::d().setLevel(LogLevel::INFO);
    Log::d().messageLogged().subscribe(tracker, [&](const LogEvent& event) {
        if (event.entry.message.starts_with("Sentry API")) logged.complete(event.entry.message);
    });

    for (int times = 0; times < 2; ++times) Debug::logError("boom");
    Debug::logWarning("mild");
    EXPECT_THAT(await(outcome) + toText(dsn), testing::Not(testing::HasSubstr("hunter2")));
    takeErrors();
    const std::scoped_lock held(lock);
    EXPECT_THAT(bodies, testing::ElementsAre(testing::StartsWith(R"(/api/7/store/{"message":"boom","level":"error")")));
    EXPECT_THAT(auth, testing::MatchesRegex("Sentry sentry_version=7, sentry_client=raven-kestrum-vrklib/HEAD, "
                                            "sentry_timestamp=[0-9]+, sentry_key=pub, sentry_secret=hunter2"));
}

TEST(SentryAPI, ADsnNamesItsStoreAndKeysOrSaysWhatIsMissing) {
    const auto dsn = SentryAPI::DSN::fromDSN(some(std::string(" https://pub:sec@errors.example/42 "))).rightOrThrow();
    EXPECT_EQ(dsn.projectId, "42");
    EXPECT_EQ(dsn.reportingUrl.host(), "errors.example");
    EXPECT_EQ(dsn.reportingUrl.port(), 443);
    EXPECT_EQ(dsn.reportingUrl.path(), "/api/42/store/");
    EXPECT_EQ(dsn.keys.publicKey + " " + dsn.keys.secretKey, "pub sec");
    const std::pair<Option<std::string>, std::string> refused[] = {
        {None, "dsn is null!"},
        {some(std::string(" ")), "dsn is empty!"},
        {some(std::string("https://errors.example/42")), "user info in dsn 'https://errors.example/42' is empty!"},
        {some(std::string("https://pub@errors.example/42")),
         "user info in dsn 'https://pub@errors.example/42' is does not have secret key!"},
    };
    for (const auto& [text, expected] : refused) EXPECT_EQ(SentryAPI::DSN::fromDSN(text).leftOrThrow(), expected);
}

TEST_F(WebTest, AReportCarriesItsLevelTagsExtrasAndFramesOutermostFirst) {
    const LogEntry entry{"m",
                         {{"empty", ""}, {"long", std::string(250, 'x')}},
                         {{"note", ""}},
                         true,
                         Backtrace::parseKestrumBacktrace("inner (at a.cpp:3)\nouter")};
    const auto report = [&](LogLevel level) {
        return SentryRESTAPI::message({"pub", "sec"}, {}, LogEvent{level, entry});
    };
    const auto member = [](const SentryRESTAPI::Message& message, std::string_view key) {
        return Json::Serialize(*message.jsonDict.find(key));
    };
    const auto debug = report(LogLevel::DEBUG);
    EXPECT_EQ(member(debug, "level"), R"("info")");
    EXPECT_EQ(member(report(LogLevel::WARN), "level"), R"("warning")");
    EXPECT_EQ(Json::Serialize(*debug.jsonDict.find("tags")->asObject()->find("empty")), R"("-")");
    EXPECT_EQ(Json::Serialize(*debug.jsonDict.find("tags")->asObject()->find("long")),
              '"' + std::string(200, 'x') + '"');
    EXPECT_EQ(member(debug, "extra"), R"({"note":"-"})");
    EXPECT_EQ(member(debug, "fingerprint"), R"(["{{ default }}","m"])");
    EXPECT_EQ(member(debug, "stacktrace"), R"({"frames":[{"function":"outer","in_app":true},)"
                                           R"({"function":"inner","in_app":true,"lineno":3,"filename":"a.cpp"}]})");
    EXPECT_THAT(debug.json(),
                testing::MatchesRegex(R"(\{"message":"m",.*,"event_id":"[0-9a-f]{32}",)"
                                      R"("timestamp":"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"\})"));
    EXPECT_EQ(debug.jsonWithoutTimestamps(), report(LogLevel::DEBUG).jsonWithoutTimestamps());
}

TEST_F(WebTest, ReportsTakeTrackedEntriesAtTheirLevelAndTheCollectorKeepsEachTextOnce) {
    ErrorReporter::registerDefault([&](const LogEvent& event) { note(event.entry.message); }, tracker, LogLevel::WARN);
    LogEventCollector collector(2);
    ErrorReporter::registerDefault([&](const LogEvent& event) { collector.onEvent(event); }, tracker, LogLevel::WARN);
    Log::d().setLevel(LogLevel::INFO);
    Log::d().info("low");
    Log::d().error(LogEntry::simple("unreported", false));
    for (int times = 0; times < 2; ++times) Log::d().warn("kept");
    Log::d().error("third");
    Log::d().error("fourth");
    takeErrors();
    EXPECT_EQ(heard(), "kept kept third fourth");
    ASSERT_EQ(collector.events().size(), 2u);
    EXPECT_THAT(collector.events()[0], testing::EndsWith(" LogEvent(level: WARN, entry: kept)"));
    EXPECT_THAT(collector.events()[1], testing::EndsWith(" LogEvent(level: ERROR, entry: third)"));
}

TEST_F(WebTest, TheEnginesOwnLinesAreReportedOnceAfterTheNextDrainWithTheirStackFromWarningsUp) {
    std::vector<std::string> warnings, everything;
    const auto noted = [](std::vector<std::string>& into) {
        return [&into](const LogEvent& event) {
            into.push_back(format("{0} {1} {2}", event.level, event.entry.message, event.entry.backtrace.isSome()));
        };
    };
    ErrorReporter::registerDefault(noted(warnings), tracker, LogLevel::WARN);
    ErrorReporter::registerDefault(noted(everything), tracker, LogLevel::VERBOSE);
    Log::d().setLevel(LogLevel::INFO);
    Log::d().warn("loud");
    Debug::logError("from the engine");
    Debug::log("an engine line");
    Debug::logWarning("an engine warning");
    EXPECT_THAT(warnings, ElementsAre("WARN loud False")) << "the engine's lines wait for the main thread's queue";
    step();
    EXPECT_THAT(warnings, ElementsAre("WARN loud False", "ERROR from the engine True", "WARN an engine warning True"));
    EXPECT_THAT(everything, ElementsAre("WARN loud False", "ERROR from the engine True", "INFO an engine line False",
                                        "WARN an engine warning True"));
    EXPECT_THAT(takeErrors(), ElementsAre("from the engine"));
    EXPECT_THAT(takeWarnings(), ElementsAre(HasSubstr("loud"), "an engine warning"));
}

TEST(QueryString, SurvivesARoundTripAndBrokenEscapes) {
    const LogFields pairs{{"a b", "ü&="}, {"", "+"}};
    EXPECT_EQ(QueryString::build(pairs).queryString(), "a%20b=%C3%BC%26%3D&=%2B");
    EXPECT_THAT(QueryString::parseKV(QueryString::build(pairs).queryString()).items(),
                testing::ElementsAreArray(pairs));
    EXPECT_THAT(QueryString::parseKV("a+%zz&b=%4").items(),
                testing::ElementsAreArray(LogFields{{"a+%zz", ""}, {"b", "%4"}}));
    EXPECT_THAT(QueryString::parseKV("a=1&&k=v=w").items(),
                testing::ElementsAreArray(LogFields{{"a", "1"}, {"", ""}, {"k", "v=w"}}));
}

TEST(ConfigU, ReadsRangesAndColours) {
    const Config cfg =
        Config::parseJson(
            R"({"r": {"lower": 5, "upper": 1}, "u": {"lower": 1, "upper": 2}, "half": {"upper": 1}, "c": "#ff0000", "bad": "#f"})")
            .rightOrThrow();
    EXPECT_EQ(IConfigExtsU::getIRange(cfg, "r"), Range(5, 1));
    EXPECT_EQ(IConfigExtsU::getURange(cfg, "u"), URange(1, 2));
    const auto missing = IConfigExtsU::eitherFRange(cfg, "half").leftOrThrow();
    ASSERT_FALSE(missing.extras.empty());
    const LogEntry entry = ConfigLookupErrorExts::toLogEntry(missing, "No range", {{"from", "test"}});
    EXPECT_EQ(entry.message, "No range: KEY_NOT_FOUND");
    LogFields expected;
    for (const auto& [key, value] : missing.extras) expected.push_back({key, value});
    expected.push_back({"from", "test"});
    EXPECT_EQ(entry.extras, expected);
    EXPECT_EQ(cfg.get("c", ConfigU::colorParser()), Color(1, 0, 0, 1));
    EXPECT_FALSE(cfg.optGet("bad", ConfigU::colorParser()));
}

} // namespace
} // namespace vrk
