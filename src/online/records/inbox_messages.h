#pragma once

#include <functional>
#include <memory>

#include "core/collections/immutable_list.h"
#include "core/data/forward.h"
#include "core/errors.h"
#include "core/time/unix_time.h"
#include "online/base.h"
#include "sim/values/qguid.h"

// Messages that the game server keeps for the player, and the feedback popup's texts.
namespace online {

struct InboxMessageId {
    QGuid id;

    /// The short form: Base64 of the 16 bytes without the trailing "==".
    static const ConfigParser<InboxMessageId>& parser();

    bool operator==(const InboxMessageId&) const = default;
    std::int32_t GetHashCode() const { return id.GetHashCode(); }
    std::string ToString() const { return format("InboxMessageId(id: {0})", id); }
};

/// What a message holds. Its one case is `InboxMessagePayload::UnclaimedDailyQuestReward`.
class IInboxMessagePayload {
public:
    virtual ~IInboxMessagePayload() = default;

    virtual bool Equals(const IInboxMessagePayload& other) const = 0;
    virtual std::int32_t GetHashCode() const = 0;
    virtual std::string ToString() const = 0;
};

using InboxMessagePayloadPtr = std::shared_ptr<const IInboxMessagePayload>;

namespace InboxMessagePayload {

/// Keys of daily-quest rewards that the player did not claim.
class UnclaimedDailyQuestReward final : public IInboxMessagePayload {
public:
    explicit UnclaimedDailyQuestReward(std::uint32_t reward) : reward(reward) {}

    const std::uint32_t reward;

    bool Equals(const IInboxMessagePayload& other) const override;
    std::int32_t GetHashCode() const override { return static_cast<std::int32_t>(reward); }
    std::string ToString() const override { return format("UnclaimedDailyQuestReward(reward: {0})", reward); }
};

/// [kind, value], both unsigned integers; kind 0 is the only one.
const ConfigParser<InboxMessagePayloadPtr>& parser();

} // namespace InboxMessagePayload

namespace IInboxMessagePayloadMatcher {

/// Runs the action of the payload's case; nothing for any other value.
void voidMatch(const IInboxMessagePayload* payload,
               const std::function<void(const InboxMessagePayload::UnclaimedDailyQuestReward&)>& unclaimedReward);

/// Any other value throws `ArgumentOutOfRangeException`.
template <class OnUnclaimedReward>
auto match(const IInboxMessagePayload* payload, OnUnclaimedReward unclaimedReward) {
    if (const auto* reward = dynamic_cast<const InboxMessagePayload::UnclaimedDailyQuestReward*>(payload))
        return unclaimedReward(*reward);
    throw ArgumentOutOfRangeException("Should never reach this", "obj", payload ? payload->ToString() : "null");
}

} // namespace IInboxMessagePayloadMatcher

struct InboxMessage {
    InboxMessageId id;
    UnixTime createdOn;
    /// Never null.
    InboxMessagePayloadPtr payload;

    static const ConfigParser<InboxMessage>& parser();
    /// JSON null gives none.
    static const ConfigParser<Option<InboxMessage>>& optParser();
    static const ConfigParser<ImmutableList<InboxMessage>>& listParser();

    bool operator==(const InboxMessage& other) const;
    std::int32_t GetHashCode() const;
    std::string ToString() const;
};

/// The feedback popup after a match.
struct Feedback {
    bool showFeedbackPopupAfterMatch = false;
    std::string title;
    std::string description;
    std::string fillFormDescription;
    std::string textGood;
    std::string textMeh;
    std::string textBad;
    std::string afterFeedbackTitle;
    /// Empty: the message after sending has no text.
    std::string afterFeedbackInfo;
    QEL_RECORD(Feedback, showFeedbackPopupAfterMatch, title, description, fillFormDescription, textGood, textMeh,
               textBad, afterFeedbackTitle, afterFeedbackInfo)

    static const ConfigParser<Feedback>& parser();
};

} // namespace online
