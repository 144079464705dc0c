// An exact decimal number for the capacity check's figures, read from the user's quota text.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace vornel {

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
    // Equal values compare equal once normalised, as every Decimal made here is.
    bool operator==(const Decimal &other) const = default;
};

// Reads a number as the user types it: the given locale's signs and grouping first, then the
// C locale's. Full-width forms read as the characters they stand for; surrounding spaces are
// ignored. A value a double cannot hold, too large or with a digit past the 1074th decimal
// place, is no number, whether it is written with an exponent or in full.
std::optional<Decimal> ParseQuota(QStringView text, const QLocale &locale = QLocale::system());

} // namespace vornel
