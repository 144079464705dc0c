// Tests of the exact decimal: made from integers, subtracted, written, read in other locales.

#include "options/decimal.h"

#include <QTest>

#include <limits>

using namespace vornel;
using namespace Qt::StringLiterals;

// Checks Decimal arithmetic and ParseQuota against values written out digit by digit. A Decimal is
// a sign and two strings of digits, one for each side of the point, and both strings are empty for
// zero. The tests compare these fields, the written form or whole values, and check that results
// come out normalised, because equality is expected to hold between equal numbers however they
// were typed. Tables feed the slots of the same name, apart from the equality test, which has its
// cases inline.
Q_DECLARE_METATYPE(vornel::Decimal)

namespace {

// A Decimal from its written form, built field by field so that the code under test does not
// make its own expected values.
Decimal Make(bool negative, const char *integerDigits, const char *fractionDigits = "")
{
    // Takes the digits as they are, without normalising, so callers pass them in normal form:
    // Make(true, "1", "25") is -1.25, and 0.001 has an empty integer part and "001" as its
    // fraction.
    Decimal d;
    d.negative = negative;
    d.integerDigits = integerDigits;
    d.fractionDigits = fractionDigits;
    return d;
}

} // namespace

namespace QTest {
// QCOMPARE uses this to print both values when they differ. The text has to be a copy from
// qstrdup, because Qt Test frees it with delete[] and the qPrintable buffer is gone once the
// statement ends.
template <> char *toString(const vornel::Decimal &d)
{
    return qstrdup(qPrintable(d.toString()));
}
} // namespace QTest

class TestDecimal : public QObject
{
    Q_OBJECT

private slots:
    void fromInteger_data();
    void fromInteger();
    void subtract_data();
    void subtract();
    void toStringWithPoint_data();
    void toStringWithPoint();
    void equality();
    void otherLocales_data();
    void otherLocales();
    void otherLocalesRefused_data();
    void otherLocalesRefused();
    void parsedIsNormalised_data();
    void parsedIsNormalised();
    void sameValueSameAnswer_data();
    void sameValueSameAnswer();
};

void TestDecimal::fromInteger_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<Decimal>("expected");
    // Zero has no digits at all, not a "0".
    QTest::newRow("zero") << qint64(0) << Make(false, "");
    QTest::newRow("one") << qint64(1) << Make(false, "1");
    QTest::newRow("minus one") << qint64(-1) << Make(true, "1");
    // Only leading zeros are dropped from the integer part; a trailing one carries value.
    QTest::newRow("ten keeps its zero") << qint64(10) << Make(false, "10");
    QTest::newRow("largest") << std::numeric_limits<qint64>::max()
                             << Make(false, "9223372036854775807");
    // Its magnitude does not fit in a qint64.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                              << Make(true, "9223372036854775808");
}

void TestDecimal::fromInteger()
{
    QFETCH(qint64, value);
    QFETCH(Decimal, expected);
    const Decimal d = Decimal::FromInteger(value);
    // The fields are compared one by one, so a failure names the wrong part and the test does not
    // depend on operator==.
    QCOMPARE(d.negative, expected.negative);
    QCOMPARE(d.integerDigits, expected.integerDigits);
    QCOMPARE(d.fractionDigits, expected.fractionDigits);
    QCOMPARE(d.isZero(), value == 0);
}

void TestDecimal::subtract_data()
{
    QTest::addColumn<Decimal>("a");
    QTest::addColumn<Decimal>("b");
    QTest::addColumn<QString>("expected");
    QTest::newRow("positive result") << Make(false, "10") << Make(false, "3") << u"7"_s;
    QTest::newRow("negative result") << Make(false, "3") << Make(false, "10") << u"-7"_s;
    // -5 minus -5 cancels, and the sign of the operands must not survive on the zero.
    QTest::newRow("equal gives plain zero") << Make(true, "5") << Make(true, "5") << u"0"_s;
    // Unlike signs turn the subtraction into an addition of magnitudes: 5 - (-7) is 5 + 7.
    QTest::newRow("minus a negative adds") << Make(false, "5") << Make(true, "7") << u"12"_s;
    QTest::newRow("negative minus positive") << Make(true, "5") << Make(false, "7") << u"-12"_s;
    QTest::newRow("negative minus larger negative") << Make(true, "5") << Make(true, "7") << u"2"_s;
    QTest::newRow("carry into a new digit") << Make(false, "999") << Make(true, "1") << u"1000"_s;
    // 1.000 - 0.001 borrows through three fraction digits and empties the integer part; the 0
    // before the point appears only in the written form.
    QTest::newRow("borrow across the point")
        << Make(false, "1") << Make(false, "", "001") << u"0.999"_s;
    // The fractions have to be lined up at the point first: 2.50 - 1.25 is 1.25, while taking 25
    // from 5 as they stand would go wrong.
    QTest::newRow("fractions of different length")
        << Make(false, "2", "5") << Make(false, "1", "25") << u"1.25"_s;
    QTest::newRow("fraction cancels") << Make(false, "1", "5") << Make(false, "", "5") << u"1"_s;
    QTest::newRow("zero minus zero") << Make(false, "") << Make(false, "") << u"0"_s;
    QTest::newRow("zero minus a value") << Make(false, "") << Make(false, "4", "2") << u"-4.2"_s;
    // Far more digits than a 64-bit integer or a double can hold exactly. The last three cancel,
    // 890 - 890, and the zeros they leave must stay.
    QTest::newRow("forty digits") << Make(false, "1234567890123456789012345678901234567890")
                                  << Make(false, "890")
                                  << u"1234567890123456789012345678901234567000"_s;
}

void TestDecimal::subtract()
{
    QFETCH(Decimal, a);
    QFETCH(Decimal, b);
    QFETCH(QString, expected);
    const Decimal d = a - b;
    QCOMPARE(d.toString(), expected);
    // The result is normalised: no leading integer zeros, no trailing fraction zeros, and no
    // minus sign on zero.
    QVERIFY(!d.integerDigits.startsWith('0'));
    // The fields are looked at directly, since the written form alone need not reveal a stray zero
    // or sign in them.
    QVERIFY(!d.fractionDigits.endsWith('0'));
    QVERIFY(!(d.isZero() && d.negative));
}

void TestDecimal::toStringWithPoint_data()
{
    QTest::addColumn<Decimal>("value");
    QTest::addColumn<QChar>("point");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << Make(false, "") << QChar(u'.') << u"0"_s;
    // The integer part is empty, so toString supplies the 0 in front of the point.
    QTest::newRow("fraction below one") << Make(false, "", "25") << QChar(u'.') << u"0.25"_s;
    QTest::newRow("negative fraction") << Make(true, "", "75") << QChar(u'.') << u"-0.75"_s;
    QTest::newRow("comma point") << Make(false, "500", "5") << QChar(u',') << u"500,5"_s;
    // With no fraction the point is left out, whichever character was asked for.
    QTest::newRow("integer shows no point") << Make(true, "12") << QChar(u',') << u"-12"_s;
}

void TestDecimal::toStringWithPoint()
{
    QFETCH(Decimal, value);
    QFETCH(QChar, point);
    QFETCH(QString, expected);
    QCOMPARE(value.toString(point), expected);
}

void TestDecimal::equality()
{
    QCOMPARE(Decimal::FromInteger(42), Make(false, "42"));
    QVERIFY(Decimal::FromInteger(42) != Decimal::FromInteger(-42));
    // 1.5 and 15 have the same digits in a row, so equality must also take account of where the
    // point stands.
    QVERIFY(Make(false, "1", "5") != Make(false, "15"));
    // A difference of zero has to equal a default-constructed Decimal.
    QCOMPARE(Decimal::FromInteger(7) - Decimal::FromInteger(7), Decimal());
}

void TestDecimal::otherLocales_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QString>("expected");
    QTest::newRow("de decimal comma") << u"de_DE"_s << u"500,5"_s << u"500.5"_s;
    // In German the dot separates groups of three, so this is five million.
    QTest::newRow("de grouping") << u"de_DE"_s << u"5.000.000"_s << u"5000000"_s;
    // "500.5" is not valid German grouping, as one digit follows the dot. It is then read by the C
    // locale's rules, where the dot is the decimal point.
    QTest::newRow("de falls back to C") << u"de_DE"_s << u"500.5"_s << u"500.5"_s;
    QTest::newRow("ja grouping") << u"ja_JP"_s << u"1,234.5"_s << u"1234.5"_s;
    // The wide spaces are trimmed and the full-width 7 is folded to its ASCII digit.
    QTest::newRow("ideographic spaces around") << u"ja_JP"_s << u"\u3000７\u3000"_s << u"7"_s;
    QTest::newRow("negative zero is zero") << u"C"_s << u"-0.0"_s << u"0"_s;
    QTest::newRow("full-width grouping") << u"ja_JP"_s << u"５，０００，０００"_s << u"5000000"_s;
    QTest::newRow("full-width minus") << u"ja_JP"_s << u"－１００"_s << u"-100"_s;
    QTest::newRow("full-width point") << u"ja_JP"_s << u"１０００．１"_s << u"1000.1"_s;
    // Sign, digits and the letter of the exponent are all folded before reading: +2E3 is 2000.
    QTest::newRow("full-width plus and exponent") << u"C"_s << u"＋２Ｅ３"_s << u"2000"_s;
    QTest::newRow("small hyphen-minus") << u"ja_JP"_s << u"\uFE63５"_s << u"-5"_s;
    QTest::newRow("fr grouping by narrow no-break spaces")
        << u"fr_FR"_s << u"5\u202F000\u202F000"_s << u"5000000"_s;
}

void TestDecimal::otherLocales()
{
    QFETCH(QString, locale);
    QFETCH(QString, quota);
    QFETCH(QString, expected);
    const auto parsed = ParseQuota(quota, QLocale(locale));
    // Has to come before the value is used; reading an empty optional is undefined.
    QVERIFY(parsed.has_value());
    QCOMPARE(parsed->toString(), expected);
}

void TestDecimal::otherLocalesRefused_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("quota");
    // Wrong in both readings: German groups need three digits, and the C locale allows only one
    // point.
    QTest::newRow("de groups of two") << u"de_DE"_s << u"5.00.000"_s;
    // In the C locale the comma separates groups, and a group separator may not follow the point.
    QTest::newRow("C group after the point") << u"C"_s << u"1.000,5"_s;
    QTest::newRow("point alone") << u"C"_s << u"."_s;
    QTest::newRow("exponent sign alone") << u"C"_s << u"1e+"_s;
    // Only width forms are folded: these stand for other numbers than their digits.
    QTest::newRow("superscript two") << u"C"_s << u"5\u00B2"_s;
    QTest::newRow("circled one") << u"ja_JP"_s << u"\u2460"_s;
    QTest::newRow("vulgar half") << u"C"_s << u"\u00BD"_s;
    // Folding turns these into "abc", which is still not a number.
    QTest::newRow("full-width letters") << u"ja_JP"_s << u"ａｂｃ"_s;
}

void TestDecimal::otherLocalesRefused()
{
    QFETCH(QString, locale);
    QFETCH(QString, quota);
    QVERIFY(!ParseQuota(quota, QLocale(locale)).has_value());
}

void TestDecimal::parsedIsNormalised_data()
{
    QTest::addColumn<QString>("quota");
    QTest::addColumn<Decimal>("expected");
    QTest::newRow("leading zeros") << u"007"_s << Make(false, "7");
    QTest::newRow("trailing fraction zeros") << u"1.500"_s << Make(false, "1", "5");
    // The point moves three places right but only two digits are there, so zeros fill up the rest:
    // 12e3 becomes 12000.
    QTest::newRow("exponent past the digits") << u"12e3"_s << Make(false, "12000");
    // The point moves two places left into 125, giving -1.25.
    QTest::newRow("exponent into the fraction") << u"-125e-2"_s << Make(true, "1", "25");
}

void TestDecimal::parsedIsNormalised()
{
    QFETCH(QString, quota);
    QFETCH(Decimal, expected);
    const auto parsed = ParseQuota(quota, QLocale::c());
    QVERIFY(parsed.has_value());
    QCOMPARE(*parsed, expected);
}

// Pairs one number in a short and a long spelling. Both must be read to the same value or both
// refused, so the limits depend on the number and not on how it is typed.
void TestDecimal::sameValueSameAnswer_data()
{
    QTest::addColumn<QString>("shortForm");
    QTest::addColumn<QString>("longForm");
    QTest::addColumn<bool>("read");
    const QString zeros308(308, u'0');
    // 2^1024 - 2^970: the least magnitude that rounds to an infinite double.
    const QString overflow = u"1797693134862315807937289714053034150799341327100378269361737789"
                             "8044496829276475094664901797758720709633028641669288791094655554"
                             "7851940402630657488671505820681908902000708383676273854845817711"
                             "5317644757302700698555713669596228429148198608349364752927190741"
                             "68444365510704342711559699508093042880177904174497792"_s;
    // The number ends in 2, so replacing that digit by 1 gives the integer just below it.
    const QString belowOverflow = overflow.chopped(1) + u'1';
    QTest::newRow("1e308") << u"1e308"_s << u"1"_s + zeros308 << true;
    QTest::newRow("-9e307") << u"-9e307"_s << u"-9"_s + zeros308.chopped(1) << true;
    QTest::newRow("2e308") << u"2e308"_s << u"2"_s + zeros308 << false;
    // The integer has 309 digits, so e309 moves the point from before the first digit to behind
    // the last, and both spellings are the same integer.
    QTest::newRow("just below the overflow")
        << u"0."_s + belowOverflow + u"e309"_s << belowOverflow << true;
    // The boundary itself is already refused, while one less, in the row above, is read.
    QTest::newRow("the overflow itself")
        << overflow.left(1) + u'.' + overflow.mid(1) + u"e308"_s << overflow << false;
    // Written out, this takes 1074 fraction digits, 1073 zeros and a 1, and is still read. The
    // next row needs one more and is refused.
    QTest::newRow("1e-1074") << u"1e-1074"_s << u"0."_s + QString(1073, u'0') + u'1' << true;
    QTest::newRow("1e-1075") << u"1e-1075"_s << u"0."_s + QString(1074, u'0') + u'1' << false;
    QTest::newRow("1e-40000") << u"1e-40000"_s << u"0."_s + QString(39999, u'0') + u'1' << false;
    // Exponents far past any cap still move the point exactly.
    QTest::newRow("long fraction moved far")
        << u"0."_s + QString(99999, u'0') + u"1e100001"_s << u"10"_s << true;
    // The exponent does not fit in 64 bits, but zero stays zero under any exponent and must not be
    // refused for it.
    QTest::newRow("zero with a huge exponent") << u"0e99999999999999999999"_s << u"0"_s << true;
    // The full number cannot practically be written out here, so another one that is too large
    // takes the place of the long form.
    QTest::newRow("huge exponent") << u"1e99999999999999999999"_s << u"1e999"_s << false;
    QTest::newRow("huge negative exponent")
        << u"1e-99999999999999999999"_s << u"1e-9999"_s << false;
}

void TestDecimal::sameValueSameAnswer()
{
    QFETCH(QString, shortForm);
    QFETCH(QString, longForm);
    QFETCH(bool, read);
    const auto a = ParseQuota(shortForm, QLocale::c());
    const auto b = ParseQuota(longForm, QLocale::c());
    // Both are compared with the expected outcome and not just with each other, so two equally
    // wrong answers do not pass.
    QCOMPARE(a.has_value(), read);
    QCOMPARE(b.has_value(), read);
    // Refused rows hold no value to compare.
    if (read)
        QCOMPARE(*a, *b);
}

QTEST_GUILESS_MAIN(TestDecimal)

#include "tst_decimal.moc"
