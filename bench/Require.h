// A benchmark whose set-up fails ends with the reason: figures measured on a half-made device
// would mislead.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/base/Result.h"

inline void Require(const platform::Status& done) {
    if (!done) {
        std::fprintf(stderr, "%s\n", done.message().c_str());
        std::exit(1);
    }
}
