// What tests and benchmarks ask of the open folder and the program never does: whether its
// work has ended. No header the program includes declares it.
#pragma once

#include "folder/open_folder.h"

namespace vornel {

// A friend of the open folder: the program reacts to its signals, the tests wait for the end.
struct OpenFolderTesting
{
    // No operation is waiting or running.
    static bool isIdle(const OpenFolder &folder)
    {
        return !folder.m_running && folder.m_queue.empty();
    }
};

} // namespace vornel
