#pragma once

namespace menus {

/// The widgets' components and the preview samples of their templates.
void registerWidgetTypes();

} // namespace menus
