// The capacity check: a folder's file sizes summed by kind against the quota, as texts for the
// Options window.
#pragma once

#include "options/decimal.h"
#include "shared/folder_listing.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace vornel {

// The quota the options window starts with.
inline constexpr QStringView DefaultQuota = u"5000000";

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

// One sum of a capacity check, exact however large the files.
struct SizeSum
{
    QByteArray digits = QByteArrayLiteral("0"); // plain decimal digits
    bool seen = false;                          // whether any file went into it
};

// The figures a capacity check's texts are made from.
struct CapacityFigures
{
    SizeSum text;
    SizeSum jpeg;
    SizeSum gif;
    SizeSum other; // every other kind, pages included
    SizeSum total;
    // The quota less the total; none when the quota text is not a number.
    std::optional<Decimal> remaining;
};

// Sums the sizes of the folder's ordinary files by kind and subtracts the total from the
// quota, read by the rules of the user's locale. `onEntry`, when given, is called at each file
// summed. Throws PlatformError when the folder itself cannot be read.
CapacityFigures TallyFigures(const FolderAt &folder, const QString &quotaText,
                             const std::function<void()> &onEntry = {});

// The texts the options window shows for the figures: a sum no file went into has none, a
// fraction of the remainder takes the locale's decimal point.
TallyResult TallyTexts(const CapacityFigures &figures);

// TallyTexts(TallyFigures(folder, quotaText, onEntry)).
TallyResult TallyFolder(const FolderAt &folder, const QString &quotaText,
                        const std::function<void()> &onEntry = {});

} // namespace vornel
