#include "options/options_window.h"
#include "shared/ui/fonts.h"
#include "shared/ui/message_box.h"
#include "shared/ui/placement.h"
#include "test_support.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <linux/magic.h>
#include <sys/vfs.h>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace vornel;
using namespace vornel::test;

namespace {

struct SizedFile
{
    QString name;
    qint64 size;
};
using SizedFiles = QList<SizedFile>;

// The six figures of a check, in the order of their controls.
const QStringList FigureNames{u"Label2"_s, u"Label3"_s, u"Label4"_s,
                              u"Label5"_s, u"Label6"_s, u"Text6"_s};

// A file of the given size that takes no room on disk.
bool MakeSparse(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// tmpfs takes files up to 2^63 - 1 bytes; ext4 stops at 16 TiB.
bool IsTmpfs(const QString &path)
{
    struct statfs facts
    {
    };
    return statfs(QFile::encodeName(path).constData(), &facts) == 0 && facts.f_type == TMPFS_MAGIC;
}

// Where the text of a control is drawn, in window pixels: a line edit's line across its whole
// width, a label's text where its alignment puts it, a button's whole face.
QRect InkRect(const QWidget *control)
{
    if (qobject_cast<const QLineEdit *>(control)) {
        const QRect box = control->geometry();
        const int height = control->fontMetrics().height();
        return QRect(box.left(), box.center().y() - height / 2, box.width(), height);
    }
    const auto *label = qobject_cast<const QLabel *>(control);
    if (!label)
        return control->geometry();
    const QSize ink(label->fontMetrics().horizontalAdvance(label->text()),
                    label->fontMetrics().height());
    const QRect inside = label->contentsRect().translated(label->pos());
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), ink, inside);
}

// The room a control gives its text: a line edit keeps two pixels free on either side.
int TextRoom(const QWidget *control)
{
    const int inside = control->contentsRect().width();
    return qobject_cast<const QLineEdit *>(control) ? inside - 2 * 2 : inside;
}

QString TextOf(const QWidget *control)
{
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    return qobject_cast<const QLineEdit *>(control)->text();
}

} // namespace

// The figures of the capacity check, shown whole and apart from each other whatever their
// length, at the stated places and font while they fit there.
class TestCapacityDisplay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void figuresShownWhole_data();
    void figuresShownWhole();
    void startCaptionsAtTheirPlaces();
    void shortFiguresReturnToTheirPlaces();

private:
    frmOptions *open(const QString &folder);
    QWidget *control(const QString &name) const;
    void check() const;
    void verifyEveryFigureFits() const;
    void verifyStatedLayout() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QPointer<frmOptions> m_options;
    QStringList m_messages;
};

void TestCapacityDisplay::init()
{
    m_messages.clear();
    SetMessageHook(
        [this](QWidget *, const QString &text, MessageStyle) { m_messages.append(text); });
}

void TestCapacityDisplay::cleanup()
{
    delete m_options;
    SetMessageHook({});
    m_dir.reset();
}

frmOptions *TestCapacityDisplay::open(const QString &folder)
{
    m_options = new frmOptions(nullptr, [folder] { return folder; });
    m_options->show();
    if (!QTest::qWaitForWindowExposed(m_options))
        qWarning("options window was not exposed");
    return m_options;
}

QWidget *TestCapacityDisplay::control(const QString &name) const
{
    return m_options->findChild<QWidget *>(name);
}

void TestCapacityDisplay::check() const
{
    QTest::mouseClick(m_options->findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);
}

void TestCapacityDisplay::verifyEveryFigureFits() const
{
    const QStringList apart =
        FigureNames + QStringList{u"Label10"_s, u"Text7"_s, u"Command1"_s, u"Command2"_s};
    for (const QString &name : FigureNames) {
        const QWidget *figure = control(name);
        QVERIFY2(figure, qPrintable(name));
        const int advance = figure->fontMetrics().horizontalAdvance(TextOf(figure));
        QVERIFY2(advance <= TextRoom(figure),
                 qPrintable(QStringLiteral("%1 「%2」 needs %3 pixels, has %4")
                                .arg(name, TextOf(figure))
                                .arg(advance)
                                .arg(TextRoom(figure))));
        QVERIFY2(m_options->rect().contains(figure->geometry()), qPrintable(name));
    }
    // No figure is drawn over the minus sign, the quota, a button or another figure.
    for (qsizetype i = 0; i < apart.size(); ++i) {
        for (qsizetype j = i + 1; j < apart.size(); ++j) {
            const QRect a = InkRect(control(apart[i]));
            const QRect b = InkRect(control(apart[j]));
            QVERIFY2(!a.intersects(b), qPrintable(apart[i] + u" meets "_s + apart[j]));
        }
    }
}

void TestCapacityDisplay::verifyStatedLayout() const
{
    const QList<std::pair<QString, QRect>> stated{
        {u"Label2"_s, TwipsRect(120, 2520, 1812, 252)},
        {u"Label3"_s, TwipsRect(120, 2760, 1812, 252)},
        {u"Label4"_s, TwipsRect(120, 3000, 1812, 252)},
        {u"Label5"_s, TwipsRect(120, 3240, 1812, 252)},
        {u"Label10"_s, TwipsRect(2160, 2880, 372, 252)},
        {u"Label6"_s, TwipsRect(2640, 2880, 1692, 252)},
        {u"Text6"_s, TwipsRect(2880, 3240, 1452, 264)},
    };
    for (const auto &[name, rect] : stated) {
        QVERIFY2(control(name)->geometry() == rect, qPrintable(name));
        QCOMPARE(control(name)->font().pointSizeF(), 9.0);
    }
}

void TestCapacityDisplay::figuresShownWhole_data()
{
    QTest::addColumn<SizedFiles>("files");
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QStringList>("figures");
    QTest::addColumn<bool>("stated");
    QTest::addColumn<bool>("smallerFont");
    QTest::addColumn<bool>("needsTmpfs");

    QTest::newRow("small folder") << SizedFiles{{u"a.txt"_s, 100},
                                                {u"b.jpg"_s, 200},
                                                {u"c.jpeg"_s, 300},
                                                {u"d.gif"_s, 40},
                                                {u"e.htm"_s, 5}}
                                  << u"5000000"_s
                                  << QStringList{u"100 bite TXT"_s, u"500 bite JPG"_s,
                                                 u"40 bite GIF"_s,  u"5 bite etc"_s,
                                                 u"645 bite"_s,     u"4999355 bite"_s}
                                  << true << false << false;
    QTest::newRow("204 MB of photos, remainder below zero")
        << SizedFiles{{u"富士山.jpg"_s, 204266152}} << u"5000000"_s
        << QStringList{QString(), u"204266152 bite JPG"_s, QString(),
                       QString(), u"204266152 bite"_s,     u"-199266152 bite"_s}
        << false << false << false;
    QTest::newRow("5000 photos in several GB") << SizedFiles{{u"旅行1.jpg"_s, 9220749000},
                                                             {u"旅行2.jpg"_s, 9220749000},
                                                             {u"旅行3.JPG"_s, 9220749000},
                                                             {u"index.htm"_s, 4313457}}
                                               << u"5000000"_s
                                               << QStringList{QString(),
                                                              u"27662247000 bite JPG"_s,
                                                              QString(),
                                                              u"4313457 bite etc"_s,
                                                              u"27666560457 bite"_s,
                                                              u"-27661560457 bite"_s}
                                               << false << false << false;
    QTest::newRow("twelve digits in every sum")
        << SizedFiles{{u"memo.txt"_s, 999999999999},
                      {u"photo.jpg"_s, 888888888888},
                      {u"anim.gif"_s, 777777777777},
                      {u"movie.mp4"_s, 666666666666}}
        << u"5000000"_s << QStringList{u"999999999999 bite TXT"_s, u"888888888888 bite JPG"_s,
                                       u"777777777777 bite GIF"_s, u"666666666666 bite etc"_s,
                                       u"3333333333330 bite"_s,    u"-3333328333330 bite"_s}
        << false << true << false;
    QTest::newRow("sums near 2^63")
        << SizedFiles{{u"a.txt"_s, qint64(1) << 61},
                      {u"b.jpg"_s, qint64(1) << 61},
                      {u"c.gif"_s, qint64(1) << 61},
                      {u"d.bin"_s, (qint64(1) << 61) - 1},
                      {u"e.bin"_s, 1}}
        << u"5000000"_s
        << QStringList{u"2305843009213693952 bite TXT"_s, u"2305843009213693952 bite JPG"_s,
                       u"2305843009213693952 bite GIF"_s, u"2305843009213693952 bite etc"_s,
                       u"9223372036854775808 bite"_s,     u"-9223372036849775808 bite"_s}
        << false << true << true;
    QTest::newRow("largest file and a large quota")
        << SizedFiles{{u"disk.jpg"_s, std::numeric_limits<qint64>::max()}}
        << u"9223372036854775807"_s
        << QStringList{QString(), u"9223372036854775807 bite JPG"_s, QString(),
                       QString(), u"9223372036854775807 bite"_s,     u"0 bite"_s}
        << false << true << true;
}

void TestCapacityDisplay::figuresShownWhole()
{
    QFETCH(SizedFiles, files);
    QFETCH(QString, quota);
    QFETCH(QStringList, figures);
    QFETCH(bool, stated);
    QFETCH(bool, smallerFont);
    QFETCH(bool, needsTmpfs);

    m_dir = needsTmpfs ? std::make_unique<QTemporaryDir>(u"/dev/shm/vornel-XXXXXX"_s)
                       : std::make_unique<QTemporaryDir>();
    if (needsTmpfs && (!m_dir->isValid() || !IsTmpfs(m_dir->path())))
        QSKIP("files this large need tmpfs at /dev/shm");
    QVERIFY(m_dir->isValid());
    for (const SizedFile &file : std::as_const(files))
        QVERIFY2(MakeSparse(m_dir->filePath(file.name), file.size), qPrintable(file.name));

    open(m_dir->path());
    auto *quotaBox = m_options->findChild<QLineEdit *>(u"Text7"_s);
    QVERIFY(quotaBox);
    quotaBox->setText(quota);
    check();
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));

    // A category without files keeps an empty text.
    for (qsizetype i = 0; i < FigureNames.size(); ++i)
        QCOMPARE(TextOf(control(FigureNames[i])), figures[i]);
    verifyEveryFigureFits();
    if (stated)
        verifyStatedLayout();
    // A smaller font only where the room of the window is not enough at the stated one.
    for (const QString &name : FigureNames) {
        const qreal points = control(name)->font().pointSizeF();
        QVERIFY2(smallerFont ? points < 9.0 : points == 9.0,
                 qPrintable(QStringLiteral("%1: %2 points").arg(name).arg(points)));
    }
}

void TestCapacityDisplay::startCaptionsAtTheirPlaces()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    open(m_dir->path());
    QCOMPARE(TextOf(control(u"Label6"_s)), u"Total data file size"_s);
    verifyEveryFigureFits();
    verifyStatedLayout();
}

void TestCapacityDisplay::shortFiguresReturnToTheirPlaces()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString folder = m_dir->filePath(u"写真"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(MakeSparse(folder + u"/big.jpg"_s, 987654321098));
    QVERIFY(MakeSparse(folder + u"/big.txt"_s, 987654321098));
    open(folder);
    check();
    QCOMPARE(TextOf(control(u"Label2"_s)), u"987654321098 bite TXT"_s);
    QVERIFY(control(u"Label2"_s)->geometry() != TwipsRect(120, 2520, 1812, 252));

    QVERIFY(QFile::resize(folder + u"/big.jpg"_s, 10));
    QVERIFY(QFile::resize(folder + u"/big.txt"_s, 10));
    check();
    QCOMPARE(TextOf(control(u"Text6"_s)), u"4999980 bite"_s);
    verifyEveryFigureFits();
    verifyStatedLayout();
    QVERIFY(m_messages.isEmpty());
}

int main(int argc, char *argv[])
{
    // Plain decimal numbers whatever the machine's locale.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    TestCapacityDisplay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capacity_display.moc"
