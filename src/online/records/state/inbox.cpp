/*
 * Keeps the inbox as one immutable list behind a private struct. Additions, single or many, take
 * one path that copies, appends and sorts, whereas `setList` stores the list in the order given.
 */
#include "online/records/state/inbox.h"

#include <algorithm>

#include "online/records/inbox_messages.h"

namespace online {

// The header only forward-declares `InboxMessage`, so the list lives here, and the destructor must
// be defined after this struct is complete.
struct InboxMessages::Held {
    ImmutableList<InboxMessage> list;
};

InboxMessages::InboxMessages() : held_(std::make_unique<Held>()) {}

InboxMessages::~InboxMessages() = default;

const ImmutableList<InboxMessage>& InboxMessages::list() const { return held_->list; }

void InboxMessages::setList(ImmutableList<InboxMessage> messages) { held_->list = std::move(messages); }

void InboxMessages::add(const InboxMessage& msg) { addAll({msg}); }

void InboxMessages::addAll(const std::vector<InboxMessage>& messages) {
    std::vector<InboxMessage> all(held_->list.begin(), held_->list.end());
    all.insert(all.end(), messages.begin(), messages.end());
    // Stable: messages with equal creation times keep their order, those already held before the
    // added ones.
    std::stable_sort(all.begin(), all.end(), comparable);
    held_->list = ImmutableList<InboxMessage>(std::move(all));
}

void InboxMessages::delete_(const InboxMessageId& id) {
    std::vector<InboxMessage> kept(held_->list.begin(), held_->list.end());
    // With no match the held list object stays as it is.
    if (std::erase_if(kept, [&](const InboxMessage& msg) { return msg.id == id; }) > 0) {
        held_->list = ImmutableList<InboxMessage>(std::move(kept));
    }
}

bool InboxMessages::comparable(const InboxMessage& a, const InboxMessage& b) {
    // Creation times 200 and 100 compare as -200 < -100, so 200 comes first.
    return -a.createdOn.secondsSinceEpoch < -b.createdOn.secondsSinceEpoch;
}

std::int32_t InboxMessages::GetHashCode() const { return hashOf(held_->list); }

std::string InboxMessages::ToString() const {
    std::string text;
    for (const auto& msg : held_->list) text.append(text.empty() ? "" : ", ").append(msg.ToString());
    return "InboxMessages(list: [" + text + "])";
}

} // namespace online
