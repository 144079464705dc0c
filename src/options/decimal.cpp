// Reading, subtracting and writing exact decimal numbers, within what a double can hold.
#include "options/decimal.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// Values past what a double can hold are not numbers to the user either, however they are
// written: a magnitude reads as a finite double only below 2^1024 - 2^970 (above it, it rounds
// to infinity), and no double has a digit past the 1074th decimal place.
constexpr QByteArrayView DoubleOverflow =
    "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017"
    "977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273"
    "854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704"
    "342711559699508093042880177904174497792";
constexpr qsizetype MaxFractionDigits = 1074;
// Far past any exponent that leaves a number within those bounds, and far from overflowing.
constexpr qint64 ExponentCap = qint64(1) << 40;

void Normalise(Decimal &d)
{
    qsizetype lead = 0;
    while (lead < d.integerDigits.size() && d.integerDigits[lead] == '0')
        ++lead;
    d.integerDigits.remove(0, lead);
    qsizetype end = d.fractionDigits.size();
    while (end > 0 && d.fractionDigits[end - 1] == '0')
        --end;
    d.fractionDigits.truncate(end);
    if (d.isZero())
        d.negative = false;
}

// Both magnitudes as digit strings of the same length, the decimal point after `integerLength`.
struct Aligned
{
    QByteArray a;
    QByteArray b;
    qsizetype integerLength;
};

Aligned Align(const Decimal &x, const Decimal &y)
{
    const qsizetype intLen = std::max(x.integerDigits.size(), y.integerDigits.size());
    const qsizetype fracLen = std::max(x.fractionDigits.size(), y.fractionDigits.size());
    auto pad = [&](const Decimal &d) {
        return QByteArray(intLen - d.integerDigits.size(), '0') + d.integerDigits +
               d.fractionDigits + QByteArray(fracLen - d.fractionDigits.size(), '0');
    };
    return {pad(x), pad(y), intLen};
}

Decimal FromAligned(const QByteArray &digits, qsizetype integerLength, bool negative)
{
    Decimal d;
    d.negative = negative;
    d.integerDigits = digits.left(integerLength);
    d.fractionDigits = digits.mid(integerLength);
    Normalise(d);
    return d;
}

QByteArray AddDigits(const QByteArray &a, const QByteArray &b)
{
    QByteArray out(a.size() + 1, '0');
    int carry = 0;
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        const int sum = (a[i] - '0') + (b[i] - '0') + carry;
        out[i + 1] = static_cast<char>('0' + sum % 10);
        carry = sum / 10;
    }
    out[0] = static_cast<char>('0' + carry);
    return out;
}

// a - b for a >= b.
QByteArray SubtractDigits(const QByteArray &a, const QByteArray &b)
{
    QByteArray out(a.size(), '0');
    int borrow = 0;
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        int diff = (a[i] - '0') - (b[i] - '0') - borrow;
        borrow = diff < 0 ? 1 : 0;
        if (diff < 0)
            diff += 10;
        out[i] = static_cast<char>('0' + diff);
    }
    return out;
}

struct NumberSigns
{
    QString decimalPoint;
    QString group;
    QString minus;
    QString plus;
};

NumberSigns SignsOf(const QLocale &locale)
{
    return {locale.decimalPoint(), locale.groupSeparator(), locale.negativeSign(),
            locale.positiveSign()};
}

bool IsSpace(QChar c)
{
    return c.isSpace() || c == QChar(0x3000);
}

std::optional<Decimal> ParseWith(QStringView text, const NumberSigns &signs)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto startsWith = [&](const QString &token) {
        return !token.isEmpty() && text.mid(i).startsWith(token);
    };
    auto isDigit = [&](qsizetype at) { return at < n && text[at].isDigit(); };

    Decimal d;
    if (startsWith(signs.minus) || (signs.minus != u"-" && text.mid(i).startsWith(u'-'))) {
        d.negative = true;
        i += text.mid(i).startsWith(signs.minus) ? signs.minus.size() : 1;
    } else if (startsWith(signs.plus) || text.mid(i).startsWith(u'+')) {
        i += text.mid(i).startsWith(signs.plus) ? signs.plus.size() : 1;
    }

    // Integer part, grouped in threes when separators are used.
    int groupDigits = 0;
    bool grouped = false;
    bool anyDigit = false;
    while (i < n) {
        if (isDigit(i)) {
            d.integerDigits += static_cast<char>('0' + text[i].digitValue());
            ++groupDigits;
            anyDigit = true;
            ++i;
        } else if (anyDigit && startsWith(signs.group) && isDigit(i + signs.group.size())) {
            if ((grouped && groupDigits != 3) || (!grouped && groupDigits > 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
            i += signs.group.size();
        } else {
            break;
        }
    }
    if (grouped && groupDigits != 3)
        return std::nullopt;

    if (startsWith(signs.decimalPoint)) {
        i += signs.decimalPoint.size();
        while (isDigit(i)) {
            d.fractionDigits += static_cast<char>('0' + text[i].digitValue());
            anyDigit = true;
            ++i;
        }
    }
    if (!anyDigit)
        return std::nullopt;

    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == u'-' || text[i] == u'+')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        if (!isDigit(i))
            return std::nullopt;
        qint64 exponent = 0;
        while (isDigit(i)) {
            exponent = std::min(exponent * 10 + text[i].digitValue(), ExponentCap);
            ++i;
        }
        Normalise(d);
        if (!d.isZero()) {
            // Move the decimal point. The bounds are checked before any zero is added, so an
            // exponent can never make a long string of digits.
            QByteArray digits = d.integerDigits + d.fractionDigits;
            qint64 point = d.integerDigits.size() + (expNegative ? -exponent : exponent);
            qsizetype lead = 0;
            while (digits[lead] == '0')
                ++lead;
            digits.remove(0, lead);
            point -= lead;
            qsizetype end = digits.size();
            while (digits[end - 1] == '0')
                --end;
            digits.truncate(end);
            if (point > DoubleOverflow.size() || digits.size() - point > MaxFractionDigits)
                return std::nullopt;
            if (point < 0) {
                digits.prepend(QByteArray(-point, '0'));
                point = 0;
            }
            if (point > digits.size())
                digits.append(QByteArray(point - digits.size(), '0'));
            d.integerDigits = digits.left(point);
            d.fractionDigits = digits.mid(point);
        }
    }
    if (i != n)
        return std::nullopt;
    Normalise(d);
    const QByteArrayView integer = d.integerDigits;
    if (integer.size() > DoubleOverflow.size() ||
        (integer.size() == DoubleOverflow.size() && integer.compare(DoubleOverflow) >= 0) ||
        d.fractionDigits.size() > MaxFractionDigits)
        return std::nullopt;
    return d;
}

} // namespace

Decimal Decimal::FromInteger(qint64 value)
{
    Decimal d;
    d.negative = value < 0;
    // Digits of the magnitude; quint64 holds the magnitude of the smallest qint64.
    const quint64 magnitude =
        d.negative ? quint64(0) - static_cast<quint64>(value) : static_cast<quint64>(value);
    d.integerDigits = QByteArray::number(magnitude);
    Normalise(d);
    return d;
}

Decimal Decimal::operator-(const Decimal &other) const
{
    const Aligned al = Align(*this, other);
    const bool otherNegated = !other.negative;
    if (negative == otherNegated) // same sign after negating: magnitudes add
        return FromAligned(AddDigits(al.a, al.b), al.integerLength + 1, negative);
    if (al.a >= al.b)
        return FromAligned(SubtractDigits(al.a, al.b), al.integerLength, negative);
    return FromAligned(SubtractDigits(al.b, al.a), al.integerLength, otherNegated);
}

QString Decimal::toString(QChar decimalPoint) const
{
    QString out;
    if (negative)
        out += u'-';
    out += integerDigits.isEmpty() ? u"0"_s : QString::fromLatin1(integerDigits);
    if (!fractionDigits.isEmpty()) {
        out += decimalPoint;
        out += QString::fromLatin1(fractionDigits);
    }
    return out;
}

namespace {

// Full-width and half-width forms and small variants ("５", "，", "－", "．", "﹣") read as the
// characters they stand for, as NFKC folds them. Other compatibility characters are not
// folded: NFKC would read "5²" as 52 and "①" as 1, and would turn the narrow no-break space
// that some locales group digits with into a plain space that no longer groups.
QString FoldWidths(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Decomposition tag = c.decompositionTag();
        if (tag == QChar::Wide || tag == QChar::Narrow || tag == QChar::Small)
            out += QString(c).normalized(QString::NormalizationForm_KC);
        else
            out += c;
    }
    return out;
}

} // namespace

std::optional<Decimal> ParseQuota(QStringView typed, const QLocale &locale)
{
    const QString folded = FoldWidths(typed);
    const QStringView text = folded;
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && IsSpace(text[start]))
        ++start;
    while (end > start && IsSpace(text[end - 1]))
        --end;
    const QStringView core = text.mid(start, end - start);
    if (core.isEmpty())
        return std::nullopt;
    if (auto value = ParseWith(core, SignsOf(locale)))
        return value;
    return ParseWith(core, SignsOf(QLocale::c()));
}

} // namespace vornel
