/*
 * Steps the engine until a condition holds, and turns a refused login into an exception.
 */
#include "online/session/session_fixture.h"

namespace online {

LoggedInSessionPtr SessionFixture::loggedIn(Session& session) {
    const LoginOutcome outcome = logIn(session);
    if (!outcome.isC()) throw std::runtime_error("login failed: " + toText(outcome));
    return outcome.unsafeGetC();
}

void SessionFixture::stepUntil(const std::function<bool()>& done) {
    stepInRealTime(done, [] { step(); });
}

void SessionFixture::drain(LoggedInSession& session) {
    // Shared because the wait can end, on a halted queue or a timeout, before the callback has
    // run.
    const auto idle = std::make_shared<bool>(false);
    session.executeAfterPendingActionsDone([idle] { *idle = true; });
    stepUntil([&] { return *idle || session.actionQueue().halted(); });
}

} // namespace online
