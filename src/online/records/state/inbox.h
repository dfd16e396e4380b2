#pragma once

#include "core/collections/immutable_list.h"
#include "online/base.h"

namespace online {

struct InboxMessage;
struct InboxMessageId;

/// The player's inbox, newest first. Changed in place; every change replaces the list.
class InboxMessages {
public:
    InboxMessages();
    ~InboxMessages();

    const ImmutableList<InboxMessage>& list() const;
    void setList(ImmutableList<InboxMessage> messages);
    /// Then sorts the list newest first.
    void add(const InboxMessage& msg);
    void addAll(const std::vector<InboxMessage>& messages);
    /// Removes every message of that id.
    void delete_(const InboxMessageId& id);

    /// Newest first: by the negated creation time, ascending.
    static bool comparable(const InboxMessage& a, const InboxMessage& b);

    std::int32_t GetHashCode() const;
    std::string ToString() const;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

} // namespace online
