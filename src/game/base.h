#pragma once

#include "progression/base.h"

// The client sees every layer: progression, whose namespace it shares, brings in those below.
