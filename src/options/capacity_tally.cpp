// The capacity check: the folder's sizes summed by kind, the remainder of the quota, and the
// texts the options window shows for them.
#include "options/capacity_tally.h"

#include "shared/folder_listing.h"
#include "shared/messages.h"

#include <QLocale>

#include <limits>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// Sizes are summed in 128 bits: a sparse file may claim nearly 2^63 bytes by itself, so a few
// of them overflow any 64-bit sum.
__extension__ using WideSum = unsigned __int128;

QByteArray DigitsOf(WideSum value)
{
    if (value <= WideSum(std::numeric_limits<quint64>::max()))
        return QByteArray::number(static_cast<quint64>(value));
    QByteArray digits;
    for (; value != 0; value /= 10)
        digits.prepend(static_cast<char>('0' + static_cast<int>(value % 10)));
    return digits;
}

struct Summing
{
    WideSum value = 0;
    bool seen = false;

    void add(qint64 size)
    {
        value += static_cast<quint64>(size);
        seen = true;
    }
    SizeSum figure() const { return {DigitsOf(value), seen}; }
};

QString SumText(const SizeSum &sum, const QString &unit)
{
    return sum.seen ? QString::fromLatin1(sum.digits) + unit : QString();
}

} // namespace

CapacityFigures TallyFigures(const FolderAt &folder, const QString &quotaText,
                             const std::function<void()> &onEntry)
{
    Summing text, jpeg, gif, other, total;
    ForEachFolderFile(folder, EntryFacts::SizeAndTime, [&](const FolderEntry &entry) {
        if (onEntry)
            onEntry();
        switch (KindOf(entry.name)) {
        case FileKind::Text:
            text.add(entry.size);
            break;
        case FileKind::JpegPicture:
            jpeg.add(entry.size);
            break;
        case FileKind::GifPicture:
            gif.add(entry.size);
            break;
        case FileKind::HtmlPage:
        case FileKind::Other:
            other.add(entry.size);
            break;
        }
        total.add(entry.size);
    });

    CapacityFigures figures{text.figure(),  jpeg.figure(),  gif.figure(),
                            other.figure(), total.figure(), std::nullopt};
    if (const auto quota = ParseQuota(quotaText, QLocale::system())) {
        Decimal used;
        used.integerDigits = total.value == 0 ? QByteArray() : figures.total.digits;
        figures.remaining = *quota - used;
    }
    return figures;
}

TallyResult TallyTexts(const CapacityFigures &figures)
{
    TallyResult result;
    result.textSum = SumText(figures.text, Messages::OptionsWindow::TextSumUnit());
    result.jpegSum = SumText(figures.jpeg, Messages::OptionsWindow::JpegSumUnit());
    result.gifSum = SumText(figures.gif, Messages::OptionsWindow::GifSumUnit());
    result.otherSum = SumText(figures.other, Messages::OptionsWindow::OtherSumUnit());
    // The total of a folder without files is no figure at all, only its unit.
    result.total = (figures.total.seen ? QString::fromLatin1(figures.total.digits) : QString()) +
                   Messages::OptionsWindow::BytesUnit();
    if (figures.remaining) {
        const QString point = QLocale::system().decimalPoint();
        result.remaining =
            figures.remaining->toString(point.size() == 1 ? point.front() : QChar(u'.')) +
            Messages::OptionsWindow::BytesUnit();
    } else {
        result.quotaIsNumber = false;
    }
    return result;
}

TallyResult TallyFolder(const FolderAt &folder, const QString &quotaText,
                        const std::function<void()> &onEntry)
{
    return TallyTexts(TallyFigures(folder, quotaText, onEntry));
}

} // namespace vornel
