#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <optional>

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

// An exact decimal number: sign, integer digits and fraction digits, as ASCII digit strings.
struct Decimal
{
    bool negative = false;
    QByteArray integerDigits;  // no leading zeros; empty for zero
    QByteArray fractionDigits; // no trailing zeros

    static Decimal FromInteger(qint64 value);
    Decimal operator-(const Decimal &other) const;
    QString toString(QChar decimalPoint = u'.') const;
    bool isZero() const { return integerDigits.isEmpty() && fractionDigits.isEmpty(); }
};

// Reads a number as the user types it: the given locale's signs and grouping first, then the
// C locale's. Full-width digits count as digits; surrounding spaces are ignored.
std::optional<Decimal> ParseQuota(QStringView text, const QLocale &locale = QLocale::system());

// Sums the sizes of the folder's ordinary files by kind and subtracts the total from the
// quota. Throws PlatformError when the folder itself cannot be read.
TallyResult TallyFolder(const QString &folder, const QString &quotaText);

} // namespace vornel
