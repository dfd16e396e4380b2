#pragma once

namespace flow {

/// Every component of the flow and of the layers below it, for scenes and templates.
void registerFlowTypes();

} // namespace flow
