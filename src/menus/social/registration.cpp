#include "menus/social/registration.h"

#include "menus/social/chat.h"
#include "menus/social/party_invitations.h"
#include "menus/social/social_screen.h"
#include "platform/engine/content/registration.h"

namespace menus {

void registerSocialTypes() {
    kestrum::registerObjectTypes<FriendStatusEntry, SocialScreenEntry, SocialScreen, InviteToPartyPopupEntry,
                                 InviteToPartyPopup, PartyNotification, ChatMessage, Chat, ChatPanel>();
}

} // namespace menus
