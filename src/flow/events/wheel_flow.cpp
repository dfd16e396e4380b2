/*
 * Shows the wheel of fortune and runs a spin from the request to the claimed reward. spinWheel
 * puts the screen up at once, asks the server, and on the reply first charges the spin in the game
 * state, then goes to the screen again with the winning index. The reward is claimed when the
 * wheel's animation ends, so payment and reward are two separate edits of the state.
 */
#include "flow/events/event_stream_handling.h"
#include "online/records/state/game_state.h"

namespace flow {

void EventStreamHandling::goToSpinWheelScreen(Option<ISpinWheelScreen::SpinArgs> args) {
    ISpinWheelScreen* wheel = host_.spinWheelScreen();
    if (!available(wheel, "wheel of fortune")) return;
    replaceScreen(wheel->screen());
    if (args) wheel->spin(args.get());
}

void EventStreamHandling::spinWheel(bool fromAd) {
    goToSpinWheelScreen(None);
    if (ISpinWheelScreen* wheel = host_.spinWheelScreen()) wheel->setServerHandlingStarted();
    requestAndWaitForResponse<SpinWheelOfFortune::Response>([fromAd](ConnectedServerAPI& api) {
        return api.spinWheelOfFortune(fromAd);
    }).onComplete(whileAlive([this, fromAd](const SpinWheelOfFortune::Response& reply) {
        if (fromAd) session().analytics().logEvent(GameEvent::RewardedAd{"wofSpin", "SpinWheel"});
        const ServerGameConfig& config = session().serverGameConfig();
        ILog& log = host_.log();
        session().editState([&](GameState& state) {
            auto& user = *state.user();
            // A spin from an ad costs one ad spin and no keys, and the early return keeps it from
            // earning new ad spins.
            if (fromAd) {
                user.availableAdSpins -= 1;
                return;
            }
            const std::uint32_t keysToSpin = config.chests.keysToSpin.keys;
            // Capped so that the unsigned price fits the signed type and can be negated.
            const auto cost = static_cast<std::int32_t>(std::min<std::uint32_t>(keysToSpin, INT32_MAX));
            user.chestKeys = user.chestKeys.withSpinKeysAdded(-cost);
            // Ad spins are granted once the keys left cannot pay for another spin: at a price of
            // 10, going from 25 to 15 grants nothing, going from 15 to 5 does.
            if (user.chestKeys.spinKeys.keys < keysToSpin) {
                std::uint32_t given = config.adSpinsGivenAfterNormalSpin;
                if (given > static_cast<std::uint32_t>(INT32_MAX)) {
                    log.error(format("adSpinsGivenAfterNormalSpin {0} is out of range, using {1}", given, INT32_MAX));
                    given = INT32_MAX;
                }
                // Added in 64 bits, as the sum of two large 32-bit values would overflow before
                // the cap applied.
                user.availableAdSpins = static_cast<std::int32_t>(
                    std::min<std::int64_t>(std::int64_t{user.availableAdSpins} + given, INT32_MAX));
            }
        });
        const auto index = reply.index;
        goToSpinWheelScreen(
            some(ISpinWheelScreen::SpinArgs{.result = static_cast<std::uint8_t>(Same8<>::toInt(index)),
                                            .canBeDoubled = reply.doublingAllowed,
                                            .onAnimationDone = whileAlive([this, index](bool wasDoubled) {
                                                const ServerGameConfig& config = session().serverGameConfig();
                                                session().editState([&](GameState& state) {
                                                    state.claimWheelOfFortuneReward(index, config);
                                                    if (wasDoubled) state.claimWheelOfFortuneReward(index, config);
                                                });
                                            })}));
    }));
}

} // namespace flow
