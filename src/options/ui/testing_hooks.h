// What tests ask of the Options window and the program never does: whether its check has
// ended. No header the program includes declares it.
#pragma once

#include "options/ui/options_window.h"

namespace vornel {

// A friend of the Options window: the program reacts to the figures shown, the tests wait.
struct OptionsTesting
{
    // No check is waiting or running.
    static bool isIdle(const frmOptions &options) { return !options.m_checking; }
};

} // namespace vornel
