// The quota reading and the exact subtraction behind the remaining space: a number that is
// read is well formed, prints back to itself, and subtracts as arithmetic says.
#include "fuzz_support.h"
#include "options/decimal.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace vornel;
using namespace vornel::fuzz;

namespace {

QString Show(const Decimal &d)
{
    return (d.negative ? QStringLiteral("-") : QString()) + QString::fromLatin1(d.integerDigits) +
           u'.' + QString::fromLatin1(d.fractionDigits);
}

bool Same(const Decimal &a, const Decimal &b)
{
    return a.negative == b.negative && a.integerDigits == b.integerDigits &&
           a.fractionDigits == b.fractionDigits;
}

bool AllDigits(const QByteArray &digits)
{
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

void CheckWellFormed(const Decimal &d, const QString &input)
{
    if (!AllDigits(d.integerDigits) || !AllDigits(d.fractionDigits))
        Fail("a digit string holds something else", input, Show(d));
    if (d.integerDigits.startsWith('0'))
        Fail("leading zero kept", input, Show(d));
    if (d.fractionDigits.endsWith('0'))
        Fail("trailing fraction zero kept", input, Show(d));
    if (d.isZero() && d.negative)
        Fail("negative zero", input, Show(d));
}

long double ToLongDouble(const Decimal &d)
{
    return std::strtold(d.toString(u'.').toLatin1().constData(), nullptr);
}

const char *const Locales[] = {"C", "ja_JP", "de_DE", "fr_FR", "ar_EG", "hi_IN", "en_US"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9)
        return 0;
    const QLocale locale(QString::fromLatin1(Locales[data[0] % std::size(Locales)]));
    qint64 total;
    std::memcpy(&total, data + 1, sizeof total);
    const QString text = TextFrom(data + 9, size - 9);

    const std::optional<Decimal> quota = ParseQuota(text, locale);
    if (!quota)
        return 0;
    CheckWellFormed(*quota, text);

    // What the options window shows reads back as the same number.
    const QString point = locale.decimalPoint();
    const QChar shownPoint = point.size() == 1 ? point.front() : QChar(u'.');
    const QString shown = quota->toString(shownPoint);
    const std::optional<Decimal> again = ParseQuota(shown, locale);
    if (!again || !Same(*again, *quota))
        Fail("a shown quota does not read back", text, shown);

    const Decimal used = Decimal::FromInteger(total);
    if (used.toString() != QString::number(total))
        Fail("an integer prints otherwise", text, used.toString());
    const Decimal remaining = *quota - used;
    CheckWellFormed(remaining, text);
    if (!(*quota - *quota).isZero())
        Fail("x - x is not zero", text, Show(*quota - *quota));
    // Adding back what was subtracted: remaining - (0 - total) is the quota again.
    const Decimal negatedUsed = Decimal() - used;
    const Decimal back = remaining - negatedUsed;
    if (!Same(back, *quota))
        Fail("subtracting and adding back differs", text, Show(back));

    // On values a long double holds closely, the exact result agrees with it.
    if (quota->integerDigits.size() <= 15 && quota->fractionDigits.size() <= 6 &&
        std::llabs(total) < (qint64(1) << 53)) {
        const long double expected = ToLongDouble(*quota) - static_cast<long double>(total);
        const long double seen = ToLongDouble(remaining);
        if (std::fabs(seen - expected) > 1e-6L * std::max(1.0L, std::fabs(expected)))
            Fail("differs from long double arithmetic", text, remaining.toString());
    }
    return 0;
}
