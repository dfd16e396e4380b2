#pragma once

#include <string>
#include <vector>

#include "core/json/json_node.h"
#include "menus/base.h"
#include "menus/social/sample_friends.h"

namespace menus::testing {

/// The sample friend service, keeping what it is sent.
class AnsweringFriendLink final : public SampleFriends::Link {
public:
    using Link::Link;

    void sendThreadSafe(const online::IOutMsg& msg) override {
        sent.push_back(msg);
        Link::sendThreadSafe(msg);
    }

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
};

} // namespace menus::testing
