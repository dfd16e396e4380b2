#pragma once

// What nearly every file needs. Keep it light: everything in the tree includes it.

#include "core/equality.h"
#include "core/errors.h"
#include "core/log_hook.h"
#include "core/numbers.h"
#include "core/record.h"
#include "core/text/format.h"
#include "core/values/either.h"
#include "core/values/option.h"
#include "core/values/unit.h"
