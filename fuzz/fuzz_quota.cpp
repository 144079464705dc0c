// The quota reading and the exact subtraction behind the remaining space: a number that is
// read is well formed, prints back to itself, subtracts as arithmetic says, and agrees with the
// C library's strtod wherever both can read the text.
#include "fuzz_support.h"
#include "options/decimal.h"

#include <QLocale>

#include <algorithm>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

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

// The decimal places up to the last digit that is not zero (0 for zero), when the text is the
// plain form that strtod reads: an ASCII sign, digits with at most one point, and an optional
// exponent. Exponents are capped far beyond any place that matters.
std::optional<qint64> PlainFormPlaces(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digitAt = [&](qsizetype at) { return at < n && text[at] >= u'0' && text[at] <= u'9'; };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qint64 digits = 0;
    qint64 beforePoint = -1;
    qint64 lastNonZero = -1;
    while (digitAt(i) || (beforePoint < 0 && i < n && text[i] == u'.')) {
        if (text[i] == u'.') {
            beforePoint = digits;
        } else {
            if (text[i] != u'0')
                lastNonZero = digits;
            ++digits;
        }
        ++i;
    }
    if (digits == 0)
        return std::nullopt;
    if (beforePoint < 0)
        beforePoint = digits;
    qint64 exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            negative = text[i++] == u'-';
        if (!digitAt(i))
            return std::nullopt;
        while (digitAt(i))
            exponent = std::min<qint64>(exponent * 10 + (text[i++].unicode() - u'0'), 1 << 30);
        if (negative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    return lastNonZero < 0 ? 0 : lastNonZero + 1 - beforePoint - exponent;
}

void CompareWithStrtod(const QString &text, const QLocale &locale,
                       const std::optional<Decimal> &quota)
{
    // A locale that groups with "." reads "1.500" as 1500, where strtod reads 1.5.
    if (locale.groupSeparator() == u".")
        return;
    const QString core = text.trimmed();
    const std::optional<qint64> places = PlainFormPlaces(core);
    if (!places)
        return;
    const QByteArray ascii = core.toLatin1();
    errno = 0;
    char *end = nullptr;
    const double value = std::strtod(ascii.constData(), &end);
    const bool overflow = errno == ERANGE && std::isinf(value);
    const bool underflow = errno == ERANGE && !overflow;
    if (end != ascii.constData() + ascii.size())
        Fail("strtod does not read the whole plain form", text, QString::number(value, 'g', 17));
    if (overflow && quota)
        Fail("read a value too large for a double", text, quota->toString());
    // A digit past the last place of the smallest double is refused, though strtod rounds it.
    if (!overflow && !underflow && !quota && *places <= 1074)
        Fail("refused a value strtod reads", text, QString::number(value, 'g', 17));
    if (quota && !underflow) {
        const double ours = std::strtod(quota->toString(u'.').toLatin1().constData(), nullptr);
        if (ours != value)
            Fail("reads another value than strtod", text, quota->toString());
    }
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
    CompareWithStrtod(text, locale, quota);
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
