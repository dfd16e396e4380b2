/*
 * Runs MainScreenReminders against an in-memory notification platform and reads back what it has
 * scheduled. The fixture holds the reactive sources and the reminders are built over them; a test
 * then changes a source and looks at the platform's list again, with no call in between. The
 * platform sits behind the global GameNotifications, so the fixture installs its own before a test
 * and resets it afterwards. The second test checks the time-to-full arithmetic on its own.
 */
#include "menus/main/reminders.h"

#include "../../online/records/login_reply.h"
#include "game/support/game_test.h"
#include "online/records/state/game_state.h"

namespace menus {
namespace {

class RemindersTest : public game::GameTest {
protected:
    RemindersTest() {
        GameNotifications::resetForTests();
        GameNotifications::platform() = local;
        const auto login = Config::parseJson(online::fixtures::loginReply()).rightOrThrow();
        state.setValue(login.get("state", GameState::parser(MMR{1300})));
    }
    ~RemindersTest() override { GameNotifications::resetForTests(); }

    std::unique_ptr<MainScreenReminders> make() {
        // The clock lambda captures the fixture, so the reminders must not outlive it.
        return std::make_unique<MainScreenReminders>(tracker,
                                                     MainScreenReminders::Sources{pool, max, rate, state, free},
                                                     GameNotifications::instance(), [this] { return now; });
    }
    // Edits the shared GameState in place and sets the same pointer again. That counts as a change
    // because state is built with a comparison that is always false; with pointer equality the new
    // times could go unnoticed.
    void refreshes(std::int64_t dailyQuest, std::int64_t offers) {
        state.value()->user()->dailyQuestRefresh = UnixTime(dailyQuest);
        state.value()->user()->nextOffersRefresh = UnixTime(offers);
        const auto current = state.value();
        state.setValue(current);
    }
    /// The ids scheduled, with the seconds from now and the channel of each.
    std::vector<std::tuple<std::int32_t, std::int64_t, std::string>> scheduled() const {
        std::vector<std::tuple<std::int32_t, std::int64_t, std::string>> all;
        for (const auto& s : local->scheduled) {
            // Rounding to whole seconds absorbs the short time between scheduling and this
            // reading.
            const auto in = std::llround((s.notification.fireTime - DateTime::now()).totalSeconds());
            all.emplace_back(s.id, in, s.channelId);
        }
        std::sort(all.begin(), all.end());
        return all;
    }

    std::shared_ptr<InMemoryLocalNotifications> local = std::make_shared<InMemoryLocalNotifications>();
    UnixTime now{1'800'000'000};
    RxRef<ChestKeys> pool{ChestKeys{4}};
    RxRef<MaxChestKeys> max{MaxChestKeys{10}};
    RxRef<PassiveIncomeChestKeysPerSecond> rate{PassiveIncomeChestKeysPerSecond{0.25}};
    RxRef<std::shared_ptr<GameState>> state{nullptr, [](const auto&, const auto&) { return false; }};
    RxRef<bool> free{true};
};

TEST_F(RemindersTest, EachReminderIsReplacedByIdAndPastOnesAreOnlyCancelled) {
    refreshes(1'800'000'000 + 3600, 1'800'000'000 + 5 * 3600);
    const auto reminders = make();
    using Row = std::tuple<std::int32_t, std::int64_t, std::string>;
    // 6 keys at a quarter a second; missions in an hour; offers in five hours and the last call two hours before.
    EXPECT_EQ(scheduled(), (std::vector<Row>{{1, 24, "chest_Refresh"},
                                             {2, 3600, "dailyQuestRefresh"},
                                             {3, 5 * 3600, "freeOffer"},
                                             {4, 3 * 3600, "freeOffer"}}));
    // No free offers: reminder 4 is only cancelled; a refresh already past schedules nothing.
    free.setValue(false);
    // Ten seconds before now, so reminder 2 leaves the list while 3 keeps its five hours.
    refreshes(1'800'000'000 - 10, 1'800'000'000 + 5 * 3600);
    EXPECT_EQ(scheduled(), (std::vector<Row>{{1, 24, "chest_Refresh"}, {3, 5 * 3600, "freeOffer"}}));
    // A pool at its maximum keeps reminder 1, due at once: (10 - 10) / 0.25 = 0 seconds.
    pool.setValue(ChestKeys{10});
    EXPECT_EQ(std::get<1>(scheduled()[0]), 0);
    EXPECT_EQ(local->scheduled.size(), 2u);
}

TEST_F(RemindersTest, APoolThatNeverFillsSchedulesNothing) {
    struct Case {
        std::uint32_t current, max;
        double rate;
        Option<std::int64_t> seconds;
    };
    // Exactly full gives 0, and a part of a second is rounded up: 10 / 3.0 = 3.33 becomes 4. No
    // rate, or a pool above its maximum, gives None.
    for (const auto& c : std::vector<Case>{{10, 10, 0.5, some<std::int64_t>(0)},
                                           {0, 10, 3.0, some<std::int64_t>(4)},
                                           {3, 10, 0, None},
                                           {12, 10, 1, None}}) {
        EXPECT_EQ(MainScreenReminders::secondsUntilPoolFull(ChestKeys{c.current}, MaxChestKeys{c.max},
                                                            PassiveIncomeChestKeysPerSecond{c.rate}),
                  c.seconds)
            << c.current << "/" << c.max << " at " << c.rate;
    }
}

} // namespace
} // namespace menus
