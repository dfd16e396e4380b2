#pragma once

#include <string>
#include <vector>

#include "core/json/json_node.h"
#include "menus/base.h"
#include "online/friends/friend_service_manager.h"

namespace menus::testing {

/// A friend service that logs in with a list of friends, answers a search from that list and confirms every request,
/// keeping what it is sent.
class AnsweringFriendLink final : public online::FriendServiceLink {
public:
    explicit AnsweringFriendLink(online::InMsg::Login login) : friends_(login.friends) {
        incoming_.push_back(online::IInMsg(std::move(login)));
    }
    explicit AnsweringFriendLink(online::IInMsg login) { incoming_.push_back(std::move(login)); }

    void sendThreadSafe(const online::IOutMsg& msg) override {
        sent.push_back(msg);
        std::visit(
            [&](const auto& m) {
                using Sent = std::decay_t<decltype(m)>;
                if constexpr (std::is_same_v<Sent, online::OutMsg::FindFriend>) {
                    std::vector<online::FindFriendUser> users;
                    // Each friend found, and a stranger of the same name with an "x" after it.
                    for (const auto& f : friends_) {
                        if (!f.friend_.name.isSome() || !f.friend_.name.get().starts_with(m.nameStartsWith)) continue;
                        const auto& name = f.friend_.name.get();
                        users.push_back({f.friend_.id, name, f.friend_.level, f.friend_.character, f.friend_.mmr});
                        users.push_back({UserId{QGuid(f.friend_.id.id.mostSigBits + 1, f.friend_.id.id.leastSigBits)},
                                         name + "x", f.friend_.level, f.friend_.character, f.friend_.mmr});
                    }
                    incoming_.push_back(online::IInMsg(
                        online::InMsg::FindFriendResult{ImmutableArray<online::FindFriendUser>(std::move(users))}));
                } else if constexpr (std::is_same_v<Sent, online::OutMsg::SearchingForOpenParty>) {
                    incoming_.push_back(online::IInMsg(online::InMsg::ConfirmationWithSuccess{m.msgId, true}));
                } else if constexpr (requires { m.msgId; }) {
                    incoming_.push_back(online::IInMsg(online::InMsg::Confirmation{m.msgId}));
                }
            },
            msg.v);
    }
    bool tryPopMessage(Option<online::IInMsg>& msg) override {
        if (incoming_.empty()) {
            msg = None;
            return false;
        }
        msg = some(incoming_.front());
        incoming_.erase(incoming_.begin());
        return true;
    }
    bool closed() const override { return false; }
    void Dispose() override {}

    /// The kind and data of each request, without the id that the service confirms.
    std::vector<std::string> sentTexts(std::size_t from) const {
        std::vector<std::string> texts;
        for (std::size_t i = from; i < sent.size(); ++i) {
            JsonObject data;
            for (const auto& member : sent[i].dataJsonObj())
                if (member.Key != "msgId") data.set(member.Key, member.Value);
            texts.push_back(format("sent {0} {1}", sent[i].type(), JsonNode(std::move(data)).ToString()));
        }
        return texts;
    }

    std::vector<online::IOutMsg> sent;

private:
    ImmutableList<online::FriendWithStatus> friends_;
    std::vector<online::IInMsg> incoming_;
};

} // namespace menus::testing
