/*
 * Keeps the throw out of line, so delegate.h needs no errors.h.
 */
#include "core/functional/delegate.h"

#include "core/errors.h"

namespace qel::lib::detail {

void failEmptyDelegate() { throw NullReferenceException("An empty function was called."); }

} // namespace qel::lib::detail
