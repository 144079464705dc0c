#pragma once

#include <QString>

#include "shared/folder_listing.h"

#include <functional>

namespace vornel {

// The six texts of a capacity check, each ready for its control.
struct TallyResult
{
    QString textSum;
    QString jpegSum;
    QString gifSum;
    QString otherSum;
    QString total;
    QString remaining;
    // False when the quota text is not a number; `remaining` is then empty.
    bool quotaIsNumber = true;
};

// Sums the sizes of the folder's ordinary files by kind and subtracts the total from the
// quota. `onEntry`, when given, is called at each file summed. Throws PlatformError when the
// folder itself cannot be read.
TallyResult TallyFolder(const FolderAt &folder, const QString &quotaText,
                        const std::function<void()> &onEntry = {});

} // namespace vornel
