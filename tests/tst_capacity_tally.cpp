// Tests of the capacity tally: sums by kind, the remainder, the quota's text, and folders with
// hidden, special, vanishing or unreadable entries.

#include "hostile_support.h"
#include "options/capacity_tally.h"
#include "shared/platform_error.h"
#include "test_support.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>

using namespace vornel;
using namespace vornel::test;
using namespace Qt::StringLiterals;

namespace {

bool MakeSparse(const QString &path, qint64 size)
{
    QFile file(path);
    // False where the file system cannot hold a file of this length. hugeTotals uses that answer
    // as its probe.
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// Decimal digits of a - b for digit strings with a >= b, computed apart from the code under
// test, for totals that no 64-bit integer holds.
QString Difference(const QString &a, const QString &b)
{
    QString out;
    int borrow = 0;
    // Digits are taken from the right, as on paper, and b counts as padded with zeros on its left
    // once its digits run out.
    for (qsizetype i = 0; i < a.size(); ++i) {
        const int x = a[a.size() - 1 - i].digitValue();
        const int y = i < b.size() ? b[b.size() - 1 - i].digitValue() : 0;
        // For 1000 - 1 the last digit gives 0 - 1 - 0 = -1: digit 9 is written and 1 borrowed. The
        // next gives 0 - 0 - 1 = -1 again, and so on until 1 - 0 - 1 = 0, which makes 0999.
        int d = x - y - borrow;
        borrow = d < 0;
        // d lies between -10 and 9, so adding 10 before the remainder yields a proper digit in
        // every case.
        out.prepend(QChar(u'0' + (d + 10) % 10));
    }
    // Leading zeros go, but one digit is kept, so equal operands give 0 and not an empty string.
    while (out.size() > 1 && out.front() == u'0')
        out.remove(0, 1);
    return out;
}

} // namespace

// QTest runs the private slots in the order of their declaration, except that initTestCase runs
// once before all of them and cleanup after each test or data row.
class TestCapacityTally : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sumsByKind();
    void emptyFolder();
    void hiddenFilesAndSubfoldersNotCounted();
    void remaining_data();
    void remaining();
    void quotaNotANumber_data();
    void quotaNotANumber();
    void totalsPastFourGibibytes();
    void missingFolderThrows();
    void cleanup();
    void specialEntriesNotCounted();
    void namesThatAreNotUtf8AreCounted();
    void fileVanishingDuringTally();
    void unreadableEntries_data();
    void unreadableEntries();
    void hugeTotals_data();
    void hugeTotals();
};

void TestCapacityTally::initTestCase()
{
    // Stops the run at the start if the locale set in main did not take effect, since the quota
    // tests depend on how numbers are read.
    QCOMPARE(QLocale::system().name(), u"ja_JP"_s);
}

void TestCapacityTally::sumsByKind()
{
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u"/a.txt"_s, 100));
    QVERIFY(WriteSized(dir.path() + u"/b.jpg"_s, 200));
    QVERIFY(WriteSized(dir.path() + u"/c.jpeg"_s, 300));
    QVERIFY(WriteSized(dir.path() + u"/d.gif"_s, 40));
    QVERIFY(WriteSized(dir.path() + u"/e.htm"_s, 5));
    // .jpg and .jpeg share one sum, 200 + 300 = 500, and .htm falls under the rest. The remainder
    // is 5000000 - 645 = 4999355.
    const TallyResult r = TallyFolder(dir.path(), u"5000000"_s);
    QCOMPARE(r.textSum, u"100 bite TXT"_s);
    QCOMPARE(r.jpegSum, u"500 bite JPG"_s);
    QCOMPARE(r.gifSum, u"40 bite GIF"_s);
    QCOMPARE(r.otherSum, u"5 bite etc"_s);
    QCOMPARE(r.total, u"645 bite"_s);
    QCOMPARE(r.remaining, u"4999355 bite"_s);
    QVERIFY(r.quotaIsNumber);
}

void TestCapacityTally::emptyFolder()
{
    QTemporaryDir dir;
    const TallyResult r = TallyFolder(dir.path(), u"5000000"_s);
    QCOMPARE(r.textSum, QString());
    QCOMPARE(r.jpegSum, QString());
    QCOMPARE(r.gifSum, QString());
    QCOMPARE(r.otherSum, QString());
    // Without any file the total has no number in front of its unit, while the remainder is the
    // full quota. A folder with just an empty file shows "0 bite" instead, as the next test
    // expects.
    QCOMPARE(r.total, u" bite"_s);
    QCOMPARE(r.remaining, u"5000000 bite"_s);
}

void TestCapacityTally::hiddenFilesAndSubfoldersNotCounted()
{
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u"/.hidden.txt"_s, 1000));
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
    QVERIFY(WriteSized(dir.path() + u"/sub/inner.jpg"_s, 1000));
    QVERIFY(WriteSized(dir.path() + u"/empty.jpg"_s, 0));
    // A link whose target does not exist has no size to add and must not set the GIF text either.
    QVERIFY(QFile::link(dir.path() + u"/nowhere"_s, dir.path() + u"/broken.gif"_s));
    const TallyResult r = TallyFolder(dir.path(), u"10"_s);
    // A zero-byte file still sets its category's text.
    QCOMPARE(r.jpegSum, u"0 bite JPG"_s);
    QCOMPARE(r.textSum, QString());
    QCOMPARE(r.gifSum, QString());
    QCOMPARE(r.total, u"0 bite"_s);
    QCOMPARE(r.remaining, u"10 bite"_s);
}

void TestCapacityTally::remaining_data()
{
    QTest::addColumn<QString>("quota");
    // The size of the single file in the folder, and so the amount taken off the quota.
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("expected");
    QTest::newRow("negative") << u"525"_s << qint64(645) << u"-120"_s;
    QTest::newRow("exactly used up") << u"645"_s << qint64(645) << u"0"_s;
    QTest::newRow("fraction") << u"500.5"_s << qint64(100) << u"400.5"_s;
    // Exact decimal digits are expected, with no trace of a binary fraction, in which 0.1 has no
    // exact form.
    QTest::newRow("fraction no residue") << u"0.1"_s << qint64(0) << u"0.1"_s;
    QTest::newRow("fraction below zero") << u"0.25"_s << qint64(1) << u"-0.75"_s;
    QTest::newRow("trailing fraction zeros") << u"100.500"_s << qint64(100) << u"0.5"_s;
    QTest::newRow("leading point") << u".5"_s << qint64(0) << u"0.5"_s;
    QTest::newRow("eighteen digits")
        << u"999999999999999999"_s << qint64(1) << u"999999999999999998"_s;
    // Far beyond any 64-bit number: only the last digits change, 567890 - 890 = 567000.
    QTest::newRow("forty digits") << u"1234567890123456789012345678901234567890"_s << qint64(890)
                                  << u"1234567890123456789012345678901234567000"_s;
    QTest::newRow("grouped") << u"5,000,000"_s << qint64(645) << u"4999355"_s;
    QTest::newRow("spaces around") << u" 12 "_s << qint64(2) << u"10"_s;
    QTest::newRow("minus quota") << u"-5"_s << qint64(5) << u"-10"_s;
    QTest::newRow("plus sign") << u"+5"_s << qint64(5) << u"0"_s;
    QTest::newRow("exponent") << u"5e6"_s << qint64(645) << u"4999355"_s;
    QTest::newRow("negative exponent") << u"25e-2"_s << qint64(0) << u"0.25"_s;
    QTest::newRow("full-width digits") << u"５０００"_s << qint64(1) << u"4999"_s;
    // 2^53 + 1 is the first whole number a double cannot hold; going through one would give a last
    // digit of 2.
    QTest::newRow("past 2^53") << u"9007199254740993"_s << qint64(0) << u"9007199254740993"_s;
}

void TestCapacityTally::remaining()
{
    QFETCH(QString, quota);
    QFETCH(qint64, total);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // A total of 0 leaves the folder empty, so those rows show how the quota itself is read and
    // written back.
    if (total > 0) {
        QFile file(dir.path() + u"/data.bin"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(total));
    }
    const TallyResult r = TallyFolder(dir.path(), quota);
    QVERIFY(r.quotaIsNumber);
    QCOMPARE(r.remaining, expected + u" bite"_s);
}

void TestCapacityTally::quotaNotANumber_data()
{
    QTest::addColumn<QString>("quota");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces only") << u"   "_s;
    QTest::newRow("letters") << u"abc"_s;
    QTest::newRow("digits then letters") << u"12abc"_s;
    QTest::newRow("two points") << u"1.2.3"_s;
    // A comma has to be followed by a group of three digits, unlike in 5,000,000 of the accepted
    // rows.
    QTest::newRow("bad grouping") << u"1,00"_s;
    QTest::newRow("sign alone") << u"-"_s;
    // Well formed, but beyond the range of a double, about 1.8e308.
    QTest::newRow("too large") << u"1e999"_s;
    QTest::newRow("exponent without digits") << u"5e"_s;
}

void TestCapacityTally::quotaNotANumber()
{
    QFETCH(QString, quota);
    QTemporaryDir dir;
    QVERIFY(WriteSized(dir.path() + u"/a.txt"_s, 100));
    const TallyResult r = TallyFolder(dir.path(), quota);
    QVERIFY(!r.quotaIsNumber);
    // An unreadable quota leaves the remainder wholly empty, without even the unit.
    QCOMPARE(r.remaining, QString());
    // The sums are still there to be shown.
    QCOMPARE(r.textSum, u"100 bite TXT"_s);
    QCOMPARE(r.total, u"100 bite"_s);
}

void TestCapacityTally::totalsPastFourGibibytes()
{
    QTemporaryDir dir;
    const qint64 big = (qint64(5) << 30) + 3; // a sparse file of 5 GiB and 3 bytes
    QFile file(dir.path() + u"/movie.jpg"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(big));
    file.close();
    QFile second(dir.path() + u"/b.jpg"_s);
    QVERIFY(second.open(QIODevice::WriteOnly));
    QVERIFY(second.resize(big));
    second.close();
    // Each file has 5368709123 bytes, more than 32 bits can count. Together they make 10737418246,
    // and the remainder is -10732418246.
    const TallyResult r = TallyFolder(dir.path(), u"5000000"_s);
    QCOMPARE(r.jpegSum, QString::number(2 * big) + u" bite JPG"_s);
    QCOMPARE(r.total, QString::number(2 * big) + u" bite"_s);
    QCOMPARE(r.remaining, QString::number(5000000 - 2 * big) + u" bite"_s);
}

void TestCapacityTally::missingFolderThrows()
{
    QTemporaryDir dir;
    // A folder that is gone has to be an error; a result with empty sums would look like an empty
    // folder.
    QVERIFY_THROWS_EXCEPTION(PlatformError, TallyFolder(dir.path() + u"/gone"_s, u"1"_s));
}

void TestCapacityTally::cleanup()
{
    // The hook set by a test refers to that test's local variables, so it must not stay in place
    // for the next one, even when the test ended early.
    BeforeStat() = nullptr;
}

void TestCapacityTally::specialEntriesNotCounted()
{
    QTemporaryDir dir;
    const QString p = dir.path();
    QVERIFY(WriteSized(p + u"/a.txt"_s, 10));
    QVERIFY(QFile::link(p + u"/a.txt"_s, p + u"/alias.txt"_s)); // counted by its target
    // A FIFO has a picture's extension here, so a tally going by names alone would set the JPG
    // text.
    QCOMPARE(mkfifo(QFile::encodeName(p + u"/fifo.jpg"_s).constData(), 0600), 0);
    QVERIFY(QFile::link(p + u"/fifo.jpg"_s, p + u"/to-fifo.gif"_s));
    QVERIFY(MakeSocket(p + u"/socket.jpg"_s));
    QVERIFY(QDir(p).mkdir(u"folder.gif"_s));
    QVERIFY(WriteSized(p + u"/folder.gif/inner.gif"_s, 1000));
    QVERIFY(QFile::link(p + u"/folder.gif"_s, p + u"/to-folder.jpg"_s));
    // The two links point at each other, so following them never reaches a file.
    QVERIFY(QFile::link(p + u"/loop-b.jpg"_s, p + u"/loop-a.jpg"_s));
    QVERIFY(QFile::link(p + u"/loop-a.jpg"_s, p + u"/loop-b.jpg"_s));
    QVERIFY(QFile::link(p + u"/nowhere"_s, p + u"/broken.txt"_s));

    const TallyResult r = TallyFolder(p, u"100"_s);
    // 10 bytes of the file and 10 more through its alias. Nothing else in the folder counts, which
    // leaves 100 - 20 = 80.
    QCOMPARE(r.textSum, u"20 bite TXT"_s);
    QCOMPARE(r.jpegSum, QString());
    QCOMPARE(r.gifSum, QString());
    QCOMPARE(r.otherSum, QString());
    QCOMPARE(r.total, u"20 bite"_s);
    QCOMPARE(r.remaining, u"80 bite"_s);
}

void TestCapacityTally::namesThatAreNotUtf8AreCounted()
{
    QTemporaryDir dir;
    // The bytes ff and fe never occur in UTF-8, and e9 is incomplete before a point. Such names
    // would not survive the way through a QString, so the files are written and removed by their
    // raw bytes.
    const QByteArray text("\xff\xfe.txt");
    const QByteArray picture("caf\xe9.jpg");
    QVERIFY(WriteRawNamed(dir.path(), text, "1234567"));
    QVERIFY(WriteRawNamed(dir.path(), picture, "12"));
    // Declared after the folder, the guard runs before the folder's own removal, also when a check
    // returns early.
    const auto removeRaw = qScopeGuard([&] {
        RemoveRawNamed(dir.path(), text);
        RemoveRawNamed(dir.path(), picture);
    });
    // The contents are seven and two bytes long, so each figure shows which file was counted.
    const TallyResult r = TallyFolder(dir.path(), u"5000000"_s);
    QCOMPARE(r.textSum, u"7 bite TXT"_s);
    QCOMPARE(r.jpegSum, u"2 bite JPG"_s);
    QCOMPARE(r.total, u"9 bite"_s);
}

void TestCapacityTally::fileVanishingDuringTally()
{
    QTemporaryDir dir;
    const QString p = dir.path();
    const QStringList names{u"a.txt"_s, u"b.txt"_s, u"c.txt"_s, u"d.txt"_s};
    for (const QString &name : names)
        QVERIFY(WriteSized(p + u'/' + name, 4));
    // Reading the first file's size removes the other three, as another program might.
    BeforeStat() = [&](const char *name) {
        BeforeStat() = nullptr;
        for (const QString &other : names) {
            // The order in which a folder lists its entries is not fixed. Keeping the file named
            // by the hook, whichever it is, makes the outcome the same each time: one file of 4
            // bytes.
            if (other != QString::fromUtf8(name))
                QFile::remove(p + u'/' + other);
        }
    };
    const TallyResult r = TallyFolder(p, u"10"_s);
    QCOMPARE(r.textSum, u"4 bite TXT"_s);
    QCOMPARE(r.total, u"4 bite"_s);
    QCOMPARE(r.remaining, u"6 bite"_s);
}

void TestCapacityTally::unreadableEntries_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("fails");
    // A file's size needs no read permission on the file itself.
    QTest::newRow("unreadable file") << 0700 << 0000 << false;
    // Mode 0300 allows entering the folder but not listing it, so the names cannot be had.
    QTest::newRow("unreadable folder") << 0300 << 0600 << true;
    // Mode 0600 is the reverse: the names can be listed, but without the search bit no size can be
    // read.
    QTest::newRow("folder without search") << 0600 << 0600 << true;
    QTest::newRow("folder without any access") << 0000 << 0600 << true;
}

void TestCapacityTally::unreadableEntries()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, fails);
    QTemporaryDir dir;
    // The modes are changed on a folder inside the temporary one, which itself stays accessible.
    const QString folder = dir.path() + u"/shared"_s;
    QVERIFY(QDir().mkdir(folder));
    const QString file = folder + u"/secret.txt"_s;
    QVERIFY(WriteSized(file, 42));
    // The file's mode is set first, because the folder may not let anyone through afterwards.
    QVERIFY(chmod(QFile::encodeName(file).constData(), fileMode) == 0);
    QVERIFY(chmod(QFile::encodeName(folder).constData(), folderMode) == 0);
    // Undone in the opposite order: the folder has to be open again before the file in it can be
    // reached, and the temporary folder could not be emptied otherwise. The guard also works when
    // the test is skipped or fails.
    const auto restore = qScopeGuard([&] {
        chmod(QFile::encodeName(folder).constData(), 0700);
        chmod(QFile::encodeName(file).constData(), 0600);
    });

    // Stays empty when the tally throws, which tells a failure from a result with empty texts.
    std::optional<TallyResult> result;
    QString reason;
    {
        // Confined to this block, so that it is gone before the results are compared and the modes
        // are restored.
        PermissionBitsBind bind;
        if (!bind.active())
            QSKIP("running as root without the right to drop capabilities: root ignores the "
                  "permission bits, so the failure cannot be provoked");
        try {
            result = TallyFolder(folder, u"100"_s);
        } catch (const PlatformError &e) {
            reason = e.reason();
        }
    }
    if (fails) {
        QVERIFY2(!result, "the tally of an unreadable folder did not fail");
        // The reason has to name the folder concerned, not just say that something failed.
        QVERIFY2(reason.contains(folder), qPrintable(reason));
    } else {
        QVERIFY2(result, qPrintable(reason));
        QCOMPARE(result->textSum, u"42 bite TXT"_s);
        QCOMPARE(result->remaining, u"58 bite"_s);
    }
}

void TestCapacityTally::hugeTotals_data()
{
    QTest::addColumn<qint64>("each"); // the size of each of three sparse files
    QTest::addColumn<QString>("total");
    QTest::newRow("past 2^32") << (qint64(1) << 32) + 1 << u"12884901891"_s;
    // 3 × (2^52 + 1) is odd and above 2^53, so a double could not hold it exactly.
    QTest::newRow("past 2^53") << (qint64(1) << 52) + 1 << u"13510798882111491"_s;
    // Three times the largest qint64 is beyond 2^64 as well, so not even an unsigned 64-bit sum
    // would do.
    QTest::newRow("past 2^63") << std::numeric_limits<qint64>::max() << u"27670116110564327421"_s;
}

void TestCapacityTally::hugeTotals()
{
    QFETCH(qint64, each);
    QFETCH(QString, total);
    QTemporaryDir dir;
    QString folder = dir.path();
    // Files this large exist only as sparse files on a file system that allows them; ext4
    // stops at 16 TiB, tmpfs does not.
    std::optional<SmallVolume> volume;
    // A probe of the full length finds out whether the temporary folder's file system can hold
    // such files, before any are laid out for the tally.
    if (!MakeSparse(folder + u"/probe"_s, each)) {
        if (!RunningAsRoot())
            QSKIP("this file system cannot hold files that large and only root can mount a tmpfs");
        // One megabyte is enough, as the files consist of holes and take up no pages for their
        // length.
        volume.emplace(dir.path() + u"/volume"_s, "size=1m");
        if (!volume->mounted())
            QSKIP("mounting a tmpfs was refused");
        folder = volume->path();
    } else {
        // The probe would otherwise be counted in the total.
        QVERIFY(QFile::remove(folder + u"/probe"_s));
    }
    QVERIFY(MakeSparse(folder + u"/a.jpg"_s, each));
    QVERIFY(MakeSparse(folder + u"/b.jpg"_s, each));
    QVERIFY(MakeSparse(folder + u"/c.txt"_s, each));

    const TallyResult r = TallyFolder(folder, u"5000000"_s);
    QCOMPARE(r.textSum, QString::number(each) + u" bite TXT"_s);
    // Two of the three files are pictures, so their sum is the total less one file. In the last
    // row that is 18446744073709551614, too large for a qint64, hence the digit strings.
    QCOMPARE(r.jpegSum, Difference(total, QString::number(each)) + u" bite JPG"_s);
    QCOMPARE(r.total, total + u" bite"_s);
    // The total exceeds the quota in all rows. Difference needs the larger number first, so the
    // operands are swapped and the minus sign is put in front.
    QCOMPARE(r.remaining, u'-' + Difference(total, u"5000000"_s) + u" bite"_s);
    // Unmounted before the temporary folder that contains the mount point is removed.
    if (volume)
        QVERIFY(volume->unmount());
}

int main(int argc, char **argv)
{
    qputenv("LC_ALL", "ja_JP.UTF-8");
    // The locale variable is set before this object exists, because Qt takes the system locale
    // from the environment. The tally needs no window, so the core application is enough.
    QCoreApplication app(argc, argv);
    TestCapacityTally test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capacity_tally.moc"
