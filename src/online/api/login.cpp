/*
 * Posts the login and sorts the answer into a request error, a version mismatch or a session. A
 * transport failure never reaches readLoginReply, which tells parsed replies apart by their
 * content.
 */
#include "online/api/login.h"

namespace online {

LoginResponse readLoginReply(const Config& reply) {
    using Error = ServerAPI::RequestError;
    if (const auto expected = ServerAPI::parseExpectedErrors(reply)) return Error{expected.get()};
    // Without both keys the reader can only fail, and its error would quote the whole reply.
    const auto* root = reply.root().asObject();
    if (root->find("requiredVersion") && root->find("updateLink")) {
        if (auto mismatch = reply.optAs(VersionMismatch::parser())) return std::move(mismatch).get();
    }
    // Also reached when both version keys are there but do not parse as a mismatch; the error is
    // then that of the login result.
    auto result = reply.eitherAs(LoginResult::parser());
    if (result.isLeft()) return Error{result.unsafeGetLeft()};
    return takeRight(result);
}

Future<LoginResponse> login(ServerAPI& api, const LoginRequest& request) {
    return api.post("login", request.toJson()).map([](const Either<WebRequestError, Config>& reply) {
        if (reply.isLeft()) return LoginResponse(ServerAPI::RequestError{reply.unsafeGetLeft()});
        return readLoginReply(reply.unsafeGetRight());
    });
}

} // namespace online
