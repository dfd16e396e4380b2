// The skill tree against the local server: a technology researched through the buttons, the roulette played to its
// end, the technology activated, and all of it still so after a new login.
#include "menus/registration.h"
#include "menus/skills/skill_tree_screen.h"
#include "online/session/session_fixture.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/ui/events/pointer_event.h"

namespace menus {
namespace {

// Plays the menu around the screen: handle() answers its events, the gate passes them on, and the
// frame counter moves only when a test presses something.
class SkillTreeServerTest : public online::SessionFixture {
protected:
    // Registers the menus' types before the test body instantiates a template that carries them.
    SkillTreeServerTest() { registerMenuTypes(); }

    void TearDown() override {
        // Released from user to used: the screen works on the logged-in session, which was made
        // from session, and the base tears down last. The test may have reset all three already,
        // in which case these calls do nothing.
        shown.reset();
        s.reset();
        session.reset();
        SessionFixture::TearDown();
    }

    /// The menu's part: a random research is paid once the server has picked; actions go to the queue.
    bool handle(const ScreenEventPtr& event) {
        handled.push_back(screenEventText(*event));
        if (const auto* run = dynamic_cast<const ScreenEvents::RunAction*>(event.get())) {
            run->action();
        } else if (const auto* research = dynamic_cast<const ScreenEvents::UnlockRandomTechnology*>(event.get())) {
            // Copied out of the event, together with the session pointer, because the reply
            // arrives later, when the event and even s may be gone.
            const auto cost = research->unlockCost;
            const auto onSuccess = research->onSuccess;
            const auto live = s;
            s->serverApi()
                ->unlockRandomTechnology({research->upgradable})
                .onComplete([live, cost, onSuccess](const auto& reply) {
                    if (reply.isLeft()) throw std::runtime_error("research refused: " + toText(reply.unsafeGetLeft()));
                    // The price is taken before onSuccess runs, so the screen's follow-up already
                    // sees the reduced tokens.
                    live->editState([cost](GameState& state) { state.useCurrency(IUnlockCostBase(cost)); });
                    onSuccess(reply.unsafeGetRight().technologyId);
                });
        } else if (const auto action = std::dynamic_pointer_cast<const SessionAction>(event)) {
            // Events travel as pointers to const, while the queue takes a mutable action, hence
            // the cast.
            s->queueAction(std::const_pointer_cast<SessionAction>(action));
        }
        return true;
    }

    static void click(Handle<SceneNode> node) {
        PointerEventData click;
        node->getComponent<UIClickForwarder>()->handlePointerClick(click);
    }
    // The gate reads frame through its lambda, so raising it first makes each press the event of a
    // new frame.
    void press(Handle<SceneNode> node) {
        ++frame;
        click(node);
    }

    std::unique_ptr<Session> session = makeSession();
    LoggedInSessionPtr s = loggedIn(*session);
    int frame = 1;
    std::vector<std::string> handled;
    ScreenEventGate gate{[this](const ScreenEventPtr& event) { return handle(event); }, AtLeastOne(),
                         RxVal<bool>::constant(false), [this] { return frame; }};
    std::shared_ptr<SkillTreeScreen::Init> shown;
};

TEST_F(SkillTreeServerTest, AResearchedTechnologyIsActiveAfterANewLogin) {
    const auto& state = *s->gameState();
    const auto weapon = state.getStartingWeapon(state.user()->characterGuid).rightOrThrow();
    const TechnologyFor owner{Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>::Right(weapon)};
    const std::int32_t tokensBefore = state.user()->researchTokens;
    // The price depends on how many of the weapon's technologies are already unlocked, so it is
    // read before the research changes that number.
    const auto price =
        s->serverGameConfig().technologyCostLadder.costFor(state.technologiesUnlockedFor(owner.technologies()));
    ASSERT_GE(tokensBefore, static_cast<std::int32_t>(price.tokens)) << "a new account can research once";

    const auto screen = instantiate(Resources::require<SceneNode>("templates/menus/skills/skill_tree_screen"))
                            ->getComponent<SkillTreeScreen>();
    shown = SkillTreeScreen::Init::applyWeapon(screen, gate.stream(), SkillTreeScreenSession::of(s), weapon, true,
                                               RxRef<bool>(false), RxVal<bool>::constant(false));
    const auto& tree = *shown->tree();
    ASSERT_TRUE(screen->skillTree->buyButton->activeSelf());
    press(screen->skillTree->buyButton);
    ASSERT_TRUE(shown->popupUnlockRandom()->isActive().value());
    press(screen->popupUnlockRandom->unlockButton);
    // The roulette starts only after the server's reply. Waiting just for it not to play would
    // succeed at once, before it had begun.
    stepUntil([&] { return tree.animationPlaying().value(); });
    stepUntil([&] { return !tree.animationPlaying().value(); });

    // The roulette ended on the server's pick, which the state now holds as active, and its popup is open.
    const auto& unlocked = s->gameState()->unlockedTechnologies();
    ASSERT_EQ(unlocked.size(), 1u);
    // Copied, since the state it comes from is dropped before the second login is compared with
    // it.
    const QGuid picked = unlocked.begin()->Key;
    EXPECT_EQ(s->gameState()->technologyStateWoDefaultTechs(picked), TechnologyStateKind::Active);
    EXPECT_EQ(s->gameState()->user()->researchTokens, tokensBefore - static_cast<std::int32_t>(price.tokens));
    EXPECT_TRUE(shown->popup()->isActive().value());
    // Stays false when no button carries the picked technology, so a missing button fails as well
    // as one still locked.
    bool flipped = false;
    for (const auto& data : tree.allButtons()) {
        if (data.slot.get().guid == picked) flipped = !data.button->isLocked();
    }
    EXPECT_TRUE(flipped);
    // The activation went through the action queue; it is emptied before the session is dropped,
    // or the new login could miss it.
    drain(*s);

    shown.reset();
    s.reset();
    session.reset();
    const auto again = makeSession();
    const auto next = loggedIn(*again);
    // This state comes from a second session, so the pick and the payment must have reached the
    // server and not just the first session's copy.
    EXPECT_EQ(next->gameState()->technologyStateWoDefaultTechs(picked), TechnologyStateKind::Active);
    EXPECT_EQ(next->gameState()->user()->researchTokens, tokensBefore - static_cast<std::int32_t>(price.tokens));
}

} // namespace
} // namespace menus
