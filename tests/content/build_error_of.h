#pragma once

// The message of the builder's error that a step throws; empty when it
// throws none.

#include "tools/resbuild/Error.h"

#include <functional>
#include <string>

namespace resbuildtest {

inline std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const resbuild::BuildError& e) {
        return e.what();
    }
    return "";
}

} // namespace resbuildtest
