#include "options/capacity_tally.h"

#include "options/decimal.h"
#include "shared/folder_listing.h"

#include <QLocale>

#include <limits>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// Sizes are summed in 128 bits: a sparse file may claim nearly 2^63 bytes by itself, so a few
// of them overflow any 64-bit sum.
__extension__ using SizeSum = unsigned __int128;

QByteArray DigitsOf(SizeSum value)
{
    if (value <= SizeSum(std::numeric_limits<quint64>::max()))
        return QByteArray::number(static_cast<quint64>(value));
    QByteArray digits;
    for (; value != 0; value /= 10)
        digits.prepend(static_cast<char>('0' + static_cast<int>(value % 10)));
    return digits;
}

QString SumText(SizeSum value)
{
    return QString::fromLatin1(DigitsOf(value));
}

} // namespace

TallyResult TallyFolder(const FolderAt &folder, const QString &quotaText,
                        const std::function<void()> &onEntry)
{
    SizeSum textSum = 0, jpegSum = 0, gifSum = 0, otherSum = 0, total = 0;
    bool anyText = false, anyJpeg = false, anyGif = false, anyOther = false;
    TallyResult result;
    bool anyFile = false;

    ForEachFolderFile(folder, EntryFacts::SizeAndTime, [&](const FolderEntry &entry) {
        if (onEntry)
            onEntry();
        switch (KindOf(entry.name)) {
        case FileKind::Text:
            textSum += entry.size;
            anyText = true;
            break;
        case FileKind::JpegPicture:
            jpegSum += entry.size;
            anyJpeg = true;
            break;
        case FileKind::GifPicture:
            gifSum += entry.size;
            anyGif = true;
            break;
        case FileKind::HtmlPage:
        case FileKind::Other:
            otherSum += entry.size;
            anyOther = true;
            break;
        }
        total += entry.size;
        anyFile = true;
    });

    // A category's text shows its final sum, so it is made once, after the pass.
    if (anyText)
        result.textSum = SumText(textSum) + u" bite TXT"_s;
    if (anyJpeg)
        result.jpegSum = SumText(jpegSum) + u" bite JPG"_s;
    if (anyGif)
        result.gifSum = SumText(gifSum) + u" bite GIF"_s;
    if (anyOther)
        result.otherSum = SumText(otherSum) + u" bite etc"_s;
    result.total = (anyFile ? SumText(total) : QString()) + u" bite"_s;

    const QLocale locale = QLocale::system();
    if (const auto quota = ParseQuota(quotaText, locale)) {
        Decimal used;
        used.integerDigits = total == 0 ? QByteArray() : DigitsOf(total);
        const Decimal remaining = *quota - used;
        const QString point = locale.decimalPoint();
        result.remaining =
            remaining.toString(point.size() == 1 ? point.front() : QChar(u'.')) + u" bite"_s;
    } else {
        result.quotaIsNumber = false;
    }
    return result;
}

} // namespace vornel
