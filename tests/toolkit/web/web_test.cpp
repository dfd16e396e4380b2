#include <thread>

#include "platform/engine/render/assets/texture.h"
#include "platform/net/loopback_server.h"
#include "toolkit/support/toolkit_test.h"
#include "toolkit/web/web_fetch.h"
#include "toolkit/web/web_request.h"

namespace vrk {
namespace {

using net::HttpRequest;
using net::LoopbackServer;

/// Answers with the status that the path names.
LoopbackServer::Reply answer(const LoopbackServer::Request& request) {
    return {.status = std::stoi(request.path.substr(1)), .body = "body", .headers = {{"X-Name", "value"}}};
}

std::string bodyOf(const net::HttpResponse& response) { return response.body; }

struct WebTest : ToolkitTest {
    template <class A>
    A await(const Future<A>& future) {
        EXPECT_FALSE(future.isCompleted());
        while (!future.isCompleted()) {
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
}

TEST_F(WebTest, OnlyAMissingConnectionIsKeptFromErrorTracking) {
    const std::string closed = LoopbackServer(answer).url();
    const LogEntry offline = request(closed).leftOrThrow();
    EXPECT_EQ(offline.message, "No internet: error: Unknown Error, response code: 0");
    EXPECT_FALSE(offline.reportToErrorTracking);
    EXPECT_TRUE(request("file:///etc/hostname").leftOrThrow().reportToErrorTracking);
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
    step(2);
}

} // namespace
} // namespace vrk
