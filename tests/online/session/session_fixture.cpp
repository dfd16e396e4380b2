#include "online/session/session_fixture.h"

namespace online {

LoggedInSessionPtr SessionFixture::loggedIn(Session& session) {
    const LoginOutcome outcome = logIn(session);
    if (!outcome.isC()) throw std::runtime_error("login failed: " + toText(outcome));
    return outcome.unsafeGetC();
}

void SessionFixture::stepUntil(const std::function<bool()>& done) {
    for (int waited = 0; !done(); ++waited) {
        if (waited == 10'000) throw std::runtime_error("Not done within 10 s.");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        step();
    }
}

void SessionFixture::drain(LoggedInSession& session) {
    const auto idle = std::make_shared<bool>(false);
    session.executeAfterPendingActionsDone([idle] { *idle = true; });
    stepUntil([&] { return *idle || session.actionQueue().halted(); });
}

} // namespace online
