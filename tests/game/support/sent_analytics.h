#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/text/format.h"
#include "game/analytics/game_analytics.h"

namespace game {

/// The engine's analytics service of a test: each event it is sent, as its name and its parameters' text.
struct SentAnalytics final : analytics_services::IKestrumAnalytics {
    std::vector<std::string> events;

    void setUserId(std::string_view) override {}
    analytics_services::AnalyticsResult customEvent(std::string_view name,
                                                    const GameAnalyticsDict& parameters) override {
        events.push_back(format("{0} {1}", name, parameters));
        return analytics_services::AnalyticsResult::Ok;
    }
};

} // namespace game
