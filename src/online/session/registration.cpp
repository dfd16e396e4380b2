/*
 * Registers this layer's four object types in one call; a new type must be added to the list.
 */
#include "online/session/registration.h"

#include "online/progress/skin_select.h"
#include "online/session/initializer.h"
#include "online/session/platform_sign_in.h"
#include "platform/engine/content/registration.h"

namespace online {

void registerOnlineTypes() { registerObjectTypes<GoogleSignInSpinner, SkinSelect, SkinSelectItem, InitializerData>(); }

} // namespace online
