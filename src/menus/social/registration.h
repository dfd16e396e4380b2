#pragma once

namespace menus {

/// The social screen, party invitations and chat, with their preview samples.
void registerSocialTypes();

} // namespace menus
