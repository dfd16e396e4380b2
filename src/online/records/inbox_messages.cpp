/*
 * Parses the messages kept for a player and the texts of the feedback popup, and gives messages
 * equality, hash and text by value. A message's payload arrives as a positional list whose first
 * element selects the concrete class; from then on it is handled through a shared pointer to its
 * interface. Message equality, hash and text therefore go through the payload's virtual methods.
 */
#include "online/records/inbox_messages.h"

#include "core/json/collection_parsers.h"
#include "core/text/sequence_text.h"
#include "online/wire/parsers_u.h"
#include "progression/metagame/parsing.h"

namespace online {
namespace {

// Wire value of a payload's first element; it must agree with what the server sends.
constexpr std::uint64_t unclaimedDailyQuestRewardKind = 0;

/// Element `index` of a payload list through `parser`; a short list or a bad element ends the read.
template <class A>
A element(const ConfigPath& path, const JsonList& list, std::size_t index, const ConfigParser<A>& parser) {
    // Checked before `list[index]` is touched. For the payload [0], index 1 is not below size 1,
    // so the read fails with both numbers in the message.
    if (index >= list.size())
        fail<IndexOutOfRangeException>("Index {0} is outside a payload of {1}", index, list.size());
    // The path is extended by the index so that an error names the element and not just the list.
    auto value = parser(path.indexed(static_cast<int>(index)), list[index]);
    if (value.isLeft()) throw ConfigFetchException(value.unsafeGetLeft());
    return takeRight(value);
}

} // namespace

const ConfigParser<InboxMessageId>& InboxMessageId::parser() {
    // The function hands out a reference, so the parser has to outlive the call; it is built on
    // the first call and kept.
    static const auto& parser = immortal(ParsersU::qGuidShort().map([](QGuid id) { return InboxMessageId{id}; }));
    return parser;
}

bool InboxMessagePayload::UnclaimedDailyQuestReward::Equals(const IInboxMessagePayload& other) const {
    // The pointer form of the cast gives null for another payload class, which makes the two
    // unequal instead of throwing.
    const auto* same = dynamic_cast<const UnclaimedDailyQuestReward*>(&other);
    return same && same->reward == reward;
}

const ConfigParser<InboxMessagePayloadPtr>& InboxMessagePayload::parser() {
    static const auto& parser =
        immortal(Config::objectListParser().flatMapTry([](const ConfigPath& path, const JsonListPtr& list) {
            // The kind is read before the value because it decides what the value means. [0, 5]
            // becomes a reward of 5 keys, while [1, 5] is rejected with the whole list in the
            // message. Elements after index 1 are not looked at.
            const std::uint64_t kind = element(path, *list, 0, Config::ulongParser());
            if (kind != unclaimedDailyQuestRewardKind)
                fail<FormatException>("Unknown payload {0}", exts::AnyExts::asDebugString(*list));
            const std::uint64_t keys = element(path, *list, 1, Config::ulongParser());
            return InboxMessagePayloadPtr(
                std::make_shared<const UnclaimedDailyQuestReward>(static_cast<std::uint32_t>(keys)));
        }));
    return parser;
}

void IInboxMessagePayloadMatcher::voidMatch(
    const IInboxMessagePayload* payload,
    const std::function<void(const InboxMessagePayload::UnclaimedDailyQuestReward&)>& unclaimedReward) {
    // A null payload also fails the cast and runs nothing.
    if (const auto* reward = dynamic_cast<const InboxMessagePayload::UnclaimedDailyQuestReward*>(payload))
        unclaimedReward(*reward);
}

const ConfigParser<InboxMessage>& InboxMessage::parser() {
    return objectParser([](const Config& c) {
        auto id = c.get("id", InboxMessageId::parser());
        auto createdOn = c.get("createdOn", UnixTime::parser());
        return InboxMessage{id, createdOn, c.get("payload", InboxMessagePayload::parser())};
    });
}

const ConfigParser<Option<InboxMessage>>& InboxMessage::optParser() {
    static const auto& parser = immortal(Config::opt(InboxMessage::parser()));
    return parser;
}

const ConfigParser<ImmutableList<InboxMessage>>& InboxMessage::listParser() {
    static const auto& parser = immortal(Config::immutableListParser(InboxMessage::parser()));
    return parser;
}

bool InboxMessage::operator==(const InboxMessage& other) const {
    // Payloads are compared by content, since comparing the shared pointers would only tell
    // whether both messages hold the same object. Both pointers are dereferenced, so neither
    // payload may be null once the ids and times agree.
    return id == other.id && createdOn == other.createdOn && payload->Equals(*other.payload);
}

std::int32_t InboxMessage::GetHashCode() const {
    // Built from the same three parts that equality compares, so equal messages hash alike.
    return combineHash(combineHash(id.GetHashCode(), createdOn.GetHashCode()), payload->GetHashCode());
}

std::string InboxMessage::ToString() const {
    return format("InboxMessage(id: {0}, createdOn: {1}, payload: {2})", id, createdOn.secondsSinceEpoch,
                  payload->ToString());
}

const ConfigParser<Feedback>& Feedback::parser() {
    // Each key is spelled like the field it fills. A field added to the struct needs a line here
    // too, or it keeps its default.
    return objectParser([](const Config& c) {
        Feedback feedback;
        feedback.showFeedbackPopupAfterMatch = c.getBool("showFeedbackPopupAfterMatch");
        feedback.title = c.getString("title");
        feedback.description = c.getString("description");
        feedback.fillFormDescription = c.getString("fillFormDescription");
        feedback.textGood = c.getString("textGood");
        feedback.textMeh = c.getString("textMeh");
        feedback.textBad = c.getString("textBad");
        feedback.afterFeedbackTitle = c.getString("afterFeedbackTitle");
        feedback.afterFeedbackInfo = c.getString("afterFeedbackInfo");
        return feedback;
    });
}

} // namespace online
