/*
 * Keeps a queue of tickets in order of arrival and plans matches from it. Each poll first joins
 * compatible tickets into online matches until no more can be formed, then gives the tickets that
 * have waited long enough a match of their own. A ticket leaves the queue when it is planned or
 * cancelled.
 */
#include "server/matchmaking/matchmaker.h"

#include <algorithm>
#include <limits>

namespace server {

std::size_t PlannedMatch::users() const {
    std::size_t count = 0;
    for (const MatchTicket& ticket : tickets) count += ticket.users.size();
    return count;
}

Matchmaker::Matchmaker(MatchmakingOptions options, std::vector<std::string> regions)
    : options_(options), regions_(std::move(regions)) {
    // `chooseRegion` starts from the first region, so the list must not be empty.
    if (regions_.empty()) fail<ArgumentException>("The matchmaker needs a region");
    options_.playersForOnlineMatch = std::max<std::size_t>(options_.playersForOnlineMatch, 2);
    options_.teamSize = std::max<std::size_t>(options_.teamSize, 1);
}

bool Matchmaker::enqueue(MatchTicket ticket) {
    // `poll` takes the first mode of a ticket, so one without modes must not enter the queue.
    if (ticket.modes.empty() || ticket.users.empty() || isQueued(ticket.owner)) return false;
    tickets_.push_back(std::move(ticket));
    return true;
}

bool Matchmaker::cancel(const std::string& owner) {
    return std::erase_if(tickets_, [&](const MatchTicket& ticket) { return ticket.owner == owner; }) > 0;
}

bool Matchmaker::isQueued(const std::string& owner) const {
    return std::ranges::any_of(tickets_, [&](const MatchTicket& ticket) { return ticket.owner == owner; });
}

// Tries each ticket in turn as the first of a match, and each of its modes in the ticket's order,
// gathering tickets of the same ranking, version and mode from there on.
Option<PlannedMatch> Matchmaker::formOnline() {
    const std::size_t seats = 2 * options_.teamSize;
    for (std::size_t first = 0; first < tickets_.size(); ++first) {
        for (const std::string& mode : tickets_[first].modes) {
            std::vector<std::size_t> chosen;
            std::size_t users = 0;
            for (std::size_t i = first; i < tickets_.size(); ++i) {
                const MatchTicket& ticket = tickets_[i];
                if (ticket.ranked != tickets_[first].ranked || ticket.version != tickets_[first].version ||
                    std::ranges::find(ticket.modes, mode) == ticket.modes.end())
                    continue;
                // A ticket too large for the seats left is passed over, not waited for: with 6
                // seats and tickets of 3, 2, 2 and 1, the second 2 is skipped and the 1 completes
                // the match.
                if (users + ticket.users.size() > seats) continue;
                chosen.push_back(i);
                users += ticket.users.size();
            }
            // A party that reaches the number of players by itself still needs a second ticket
            // here; alone it stays queued until its wait is over.
            if (users < options_.playersForOnlineMatch || chosen.size() < 2) continue;
            PlannedMatch match{mode, true, "", {}, tickets_[first].version};
            for (const std::size_t i : chosen) match.tickets.push_back(tickets_[i]);
            // The indexes ascend, so erasing from the back keeps the remaining ones valid.
            for (auto i = chosen.rbegin(); i != chosen.rend(); ++i)
                tickets_.erase(tickets_.begin() + std::ptrdiff_t(*i));
            match.region = chooseRegion(match.tickets);
            return some(std::move(match));
        }
    }
    return None;
}

// Forming online matches first lets a ticket whose wait is just over still join others.
std::vector<PlannedMatch> Matchmaker::poll(MatchClock::time_point now) {
    std::vector<PlannedMatch> matches;
    while (auto match = formOnline()) matches.push_back(std::move(match.unsafeGet()));
    for (auto ticket = tickets_.begin(); ticket != tickets_.end();) {
        if (now - ticket->since < options_.botMatchWait) {
            ++ticket;
            continue;
        }
        // A party shares no device, so it plays online even when it is alone with bots.
        PlannedMatch match{ticket->modes.front(), ticket->users.size() > 1, "", {*ticket}, ticket->version};
        if (match.online) match.region = chooseRegion(match.tickets);
        matches.push_back(std::move(match));
        // The match holds its own copy of the ticket, and `erase` returns the next one to look at.
        ticket = tickets_.erase(ticket);
    }
    return matches;
}

// Picks the region whose highest ping is lowest: with pings of 20 and 90 in one and 60 and 70 in
// another, the second wins, 70 against 90.
std::string Matchmaker::chooseRegion(const std::vector<MatchTicket>& tickets) const {
    const std::string* best = &regions_.front();
    std::int64_t bestWorst = std::numeric_limits<std::int64_t>::max();
    for (const std::string& region : regions_) {
        std::int64_t worst = 0;
        bool measuredByAll = true;
        for (const MatchTicket& ticket : tickets) {
            for (const auto& pings : ticket.pings) {
                const auto found = pings.find(region);
                if (found == pings.end()) {
                    // One missing measurement rules the region out; when every region is ruled
                    // out, the first configured one remains.
                    measuredByAll = false;
                } else {
                    worst = std::max(worst, found->second);
                }
            }
        }
        // The strict comparison leaves ties to the region listed earlier.
        if (measuredByAll && worst < bestWorst) {
            best = &region;
            bestWorst = worst;
        }
    }
    return *best;
}

} // namespace server
