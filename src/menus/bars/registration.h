#pragma once

namespace menus {

/// The bars' components and their preview samples.
void registerBarTypes();

} // namespace menus
