// The Options window's figures after a check: each shown whole, in its column, at the stated
// places.

#include "options/ui/options_window.h"
#include "options/ui/testing_hooks.h"
#include "shared/ui/fonts.h"
#include "shared/ui/message_box.h"
#include "shared/ui/placement.h"
#include "shared/ui/testing_hooks.h"
#include "test_support.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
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

// A data row's description of one file: MakeSparse creates it under this name inside the test's
// folder, with this length. A list of them travels through a QTest data column, so one row can
// describe a whole folder.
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
    // Opening for writing creates the file, and resize then extends it without writing data, which
    // leaves a hole. The result is false where the file system refuses the length, so callers have
    // to test it.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// tmpfs takes files up to 2^63 - 1 bytes; ext4 stops at 16 TiB.
bool IsTmpfs(const QString &path)
{
    // The word struct is needed here because statfs is also the name of the function, which hides
    // the type. The empty braces start every field at zero.
    struct statfs facts
    {
    };
    // A failed call counts as "not tmpfs", so figuresShownWhole skips its row instead of going on
    // with an unknown file system.
    return statfs(QFile::encodeName(path).constData(), &facts) == 0 && facts.f_type == TMPFS_MAGIC;
}

// Where the text of a control is drawn, in window pixels: a line edit's line across its whole
// width, a label's text where its alignment puts it, a button's whole face.
QRect InkRect(const QWidget *control)
{
    // A line edit scrolls its text, so its whole width is taken as occupied. Only the height is
    // narrowed, to one line of the font around the middle of the box.
    if (qobject_cast<const QLineEdit *>(control)) {
        const QRect box = control->geometry();
        const int height = control->fontMetrics().height();
        return QRect(box.left(), box.center().y() - height / 2, box.width(), height);
    }
    // The cast gives null for a control that is not a label, such as a button, and then the whole
    // geometry counts.
    const auto *label = qobject_cast<const QLabel *>(control);
    if (!label)
        return control->geometry();
    // The size of the text itself, not of the label: a short text in a wide label claims little
    // room, so neighbours are compared by what is drawn.
    const QSize ink(label->fontMetrics().horizontalAdvance(label->text()),
                    label->fontMetrics().height());
    // contentsRect starts at the label's own corner. Moving it by pos() brings it into the
    // parent's coordinates, the same ones geometry() uses for the other controls, so that the
    // rectangles can be compared.
    const QRect inside = label->contentsRect().translated(label->pos());
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), ink, inside);
}

// The room a control gives its text: a line edit keeps two pixels free on either side.
int TextRoom(const QWidget *control)
{
    // With a contents width of 100, a label has 100 pixels for its text and a line edit 96, two
    // pixels being taken off at each side.
    const int inside = control->contentsRect().width();
    return qobject_cast<const QLineEdit *>(control) ? inside - 2 * 2 : inside;
}

// The control must be a label or a line edit: what is not a label is taken for a line edit, and
// that cast is used without a test for null.
QString TextOf(const QWidget *control)
{
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    return qobject_cast<const QLineEdit *>(control)->text();
}

// The first and last columns of `area` (in the widget's pixels) in its grabbed `image` (in the
// screen's, which may be more) that hold ink, a pixel clearly apart from `background`; {-1, -1}
// when there is none.
std::pair<int, int> InkColumns(const QImage &image, const QRect &area, const QColor &background)
{
    // One colour channel more than 64 steps away is enough. On white (255) a pale edge of 200
    // differs by 55 and does not count, while 180 differs by 75 and does, so the faint fringe of
    // smoothed glyphs is left out.
    const auto isInk = [&](QRgb pixel) {
        return std::abs(qRed(pixel) - background.red()) > 64 ||
               std::abs(qGreen(pixel) - background.green()) > 64 ||
               std::abs(qBlue(pixel) - background.blue()) > 64;
    };
    const qreal ratio = image.devicePixelRatio();
    // The area comes in widget pixels and the image may have more: at a ratio of 2, x = 10 and
    // width 30 become 20 and 60.
    const QRect scaled(QPoint(qRound(area.x() * ratio), qRound(area.y() * ratio)),
                       QSize(qRound(area.width() * ratio), qRound(area.height() * ratio)));
    // Clipping to the image keeps pixel() from being asked for a position outside it. If nothing
    // is left, the loops do not run and the result stays {-1, -1}.
    const QRect inside = scaled & image.rect();
    int first = -1;
    int last = -1;
    // Columns are walked from left to right, and each is left at its first ink pixel. The first
    // hit fixes `first` and every hit moves `last`, so gaps between glyphs do not matter.
    for (int x = inside.left(); x <= inside.right(); ++x) {
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            if (isInk(image.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    // Both ends are inclusive and count in the image's pixels, not in the widget's.
    return {first, last};
}

// How wide the ink of `text` is when drawn whole in `font`, in the pixels of an image of the
// given ratio to the widget's.
int InkWidth(const QString &text, const QFont &font, qreal ratio)
{
    const QFontMetrics metrics(font);
    // One line height is kept free on each side, so strokes that reach beyond the advance are not
    // cut. An advance of 60 at a height of 15 gives a picture of 90 by 30.
    const QSize size(metrics.horizontalAdvance(text) + 2 * metrics.height(), 2 * metrics.height());
    QImage image(size * ratio, QImage::Format_RGB32);
    // The ratio is set before the painter is made. The painter then works in widget pixels while
    // the image holds the finer ones, as in a grabbed widget.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The y given to drawText is the baseline. One line height down leaves room for the ascent
    // above it and for the descent below it.
    painter.drawText(metrics.height(), metrics.height(), text);
    // Drawing has to be finished before the pixels are read.
    painter.end();
    const auto [first, last] = InkColumns(image, QRect(QPoint(), size), Qt::white);
    // Both columns belong to the ink, hence the 1: from 15 to 74 makes 60. A text without any ink
    // gives 0 rather than a width computed from the two -1 values.
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

// The figures of the capacity check, shown whole and apart from each other whatever their
// length, at the stated places and font while they fit there.
class TestCapacityDisplay : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs init before and cleanup after each test function, and for a test with data around
    // each row, so no window, folder or message passes from one row to the next.
    void init();
    void cleanup();

    void figuresShownWhole_data();
    void figuresShownWhole();
    void startCaptionsAtTheirPlaces();
    void shortFiguresReturnToTheirPlaces();
    void quotaShownWhole_data();
    void quotaShownWhole();
    void overlongQuotaStaysInItsColumn();
    void sumsKeepOffTheWindowEdge_data();
    void sumsKeepOffTheWindowEdge();

private:
    // Has to come before control(), check() and the verify functions, which all work on the window
    // it leaves in m_options.
    frmOptions *open(const QString &folder);
    QWidget *control(const QString &name) const;
    // The result must not be dropped: after a time-out the controls may still show the figures of
    // the state before.
    [[nodiscard]] bool check() const;
    // Each verify records every failure it sees with its figures; the test checks
    // QTest::currentTestFailed() after it before going on.
    void verifyEveryFigureFits() const;
    void verifyStatedLayout() const;
    void verifyQuotaDrawnWhole() const;

    // Created by each test itself, because figuresShownWhole needs some of its folders on tmpfs.
    // It has to outlive the window that reads it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Turns null by itself if the window is destroyed elsewhere, so the delete in cleanup cannot
    // hit the same window twice.
    QPointer<frmOptions> m_options;
    // The texts passed to the message hook since init. The tests expect the list to be empty after
    // a check that went well.
    QStringList m_messages;
};

void TestCapacityDisplay::init()
{
    m_messages.clear();
    // The hook captures this object and writes to its list, which is why cleanup takes it away
    // again.
    SetMessageHook(
        [this](QWidget *, const QString &text, MessageStyle) { m_messages.append(text); });
}

void TestCapacityDisplay::cleanup()
{
    // The window goes first, while its hook and its folder are still there. The folder goes last,
    // and QTemporaryDir deletes it together with the sparse files. Deleting a null pointer is
    // harmless when a test was skipped before open().
    delete m_options;
    SetMessageHook({});
    m_dir.reset();
}

frmOptions *TestCapacityDisplay::open(const QString &folder)
{
    // The folder is captured by value, so the window may ask for it long after open() has
    // returned. There is no parent to delete the window; cleanup does it.
    m_options = new frmOptions(nullptr, [folder] { return folder; });
    m_options->show();
    // A window that is not exposed in time gives just a warning, and the checks that follow decide
    // about the test.
    if (!QTest::qWaitForWindowExposed(m_options))
        qWarning("options window was not exposed");
    return m_options;
}

QWidget *TestCapacityDisplay::control(const QString &name) const
{
    // The search goes by object name through all levels of children and gives null when nothing
    // matches.
    return m_options->findChild<QWidget *>(name);
}

bool TestCapacityDisplay::check() const
{
    // The click goes through the real button. The wait keeps the event loop running for up to 60
    // seconds, so after a true result the controls can be read at once; the right side of the ||
    // is reached only on a time-out.
    QTest::mouseClick(m_options->findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);
    // The figures come once the tally's worker has answered.
    return QTest::qWaitFor([this] { return OptionsTesting::isIdle(*m_options); }, 60000) ||
           Failed(u"the capacity check did not end within 60 s"_s);
}

void TestCapacityDisplay::verifyEveryFigureFits() const
{
    // The six figures and four neighbours they must not touch: ten names, hence 45 pairs in the
    // loop below.
    const QStringList apart =
        FigureNames + QStringList{u"Label10"_s, u"Text7"_s, u"Command1"_s, u"Command2"_s};
    for (const QString &name : FigureNames) {
        const QWidget *figure = control(name);
        QVERIFY2(figure, qPrintable(name));
        // The advance is taken with the control's current font, so the test holds for a figure
        // that was given a smaller one too.
        const int advance = figure->fontMetrics().horizontalAdvance(TextOf(figure));
        QVERIFY2(advance <= TextRoom(figure),
                 qPrintable(QStringLiteral("%1 「%2」 needs %3 pixels, has %4")
                                .arg(name, TextOf(figure))
                                .arg(advance)
                                .arg(TextRoom(figure))));
        // A child's geometry is in the window's coordinates, where rect() starts at 0, 0, so a
        // control pushed past any edge fails here.
        QVERIFY2(m_options->rect().contains(figure->geometry()), qPrintable(name));
    }
    // No figure is drawn over the minus sign, the quota, a button or another figure.
    for (qsizetype i = 0; i < apart.size(); ++i) {
        // Starting behind i compares each pair once and no control with itself.
        for (qsizetype j = i + 1; j < apart.size(); ++j) {
            // Ink is compared and not geometry, because the stated boxes overlap slightly: Label2
            // ends at 2520 + 252 = 2772 twips, while Label3 starts at 2760.
            const QRect a = InkRect(control(apart[i]));
            const QRect b = InkRect(control(apart[j]));
            QVERIFY2(!a.intersects(b), qPrintable(apart[i] + u" meets "_s + apart[j]));
        }
    }
}

void TestCapacityDisplay::verifyStatedLayout() const
{
    // Left, top, width and height in twips. The quota box is not in this list; quotaShownWhole
    // compares its place.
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
        // The size has to be exactly 9 points: a figure at its stated place but in a reduced font
        // does not pass.
        QCOMPARE(control(name)->font().pointSizeF(), 9.0);
    }
}

void TestCapacityDisplay::figuresShownWhole_data()
{
    QTest::addColumn<SizedFiles>("files");
    QTest::addColumn<QString>("quota");
    // The expected texts stand in the order of FigureNames. An empty string marks a category
    // without files.
    QTest::addColumn<QStringList>("figures");
    // True where the figures are short enough to keep the stated places. A row can have false here
    // and still expect the 9 point font: the controls then move or widen, but the text does not
    // shrink.
    QTest::addColumn<bool>("stated");
    QTest::addColumn<bool>("smallerFont");
    QTest::addColumn<bool>("needsTmpfs");

    // The .jpg and .jpeg files are summed together, 200 + 300 = 500. All five make 645, and
    // 5000000 - 645 = 4999355.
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
    // 3 × 9220749000 = 27662247000, with the upper-case extension counted as well. The .htm file
    // brings the total to 27666560457.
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
    // d.bin is one byte short of 2^61 and e.bin supplies that byte, so four equal sums of 2^61 add
    // up to 2^63, one more than a qint64 can hold.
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
    // The one file is exactly as large as the quota, so the remainder is 0 while the other figures
    // have nineteen digits.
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
    // Skipping comes before the QVERIFY on the folder, so a machine without a usable /dev/shm
    // skips the row instead of failing it.
    if (needsTmpfs && (!m_dir->isValid() || !IsTmpfs(m_dir->path())))
        QSKIP("files this large need tmpfs at /dev/shm");
    QVERIFY(m_dir->isValid());
    for (const SizedFile &file : std::as_const(files))
        QVERIFY2(MakeSparse(m_dir->filePath(file.name), file.size), qPrintable(file.name));

    open(m_dir->path());
    auto *quotaBox = m_options->findChild<QLineEdit *>(u"Text7"_s);
    QVERIFY(quotaBox);
    // The quota is set before the check, which computes the remainder from it.
    quotaBox->setText(quota);
    QVERIFY(check());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));

    // A category without files keeps an empty text.
    for (qsizetype i = 0; i < FigureNames.size(); ++i)
        QCOMPARE(TextOf(control(FigureNames[i])), figures[i]);
    verifyEveryFigureFits();
    if (QTest::currentTestFailed())
        return;
    if (stated)
        verifyStatedLayout();
    if (QTest::currentTestFailed())
        return;
    // A smaller font only where the room of the window is not enough at the stated one.
    for (const QString &name : FigureNames) {
        // The expectation holds for all six figures alike: a single one left at 9 points fails a
        // row that expects the smaller font, and the reverse.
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
    // No check is run here, so the controls still hold their starting captions, and those have to
    // fit the stated layout too.
    QCOMPARE(TextOf(control(u"Label6"_s)), u"Total data file size"_s);
    verifyEveryFigureFits();
    if (QTest::currentTestFailed())
        return;
    verifyStatedLayout();
}

void TestCapacityDisplay::shortFiguresReturnToTheirPlaces()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString folder = m_dir->filePath(u"写真"_s);
    QVERIFY(QDir().mkpath(folder));
    // Two twelve-digit sums make the window rearrange its figures at the first check.
    QVERIFY(MakeSparse(folder + u"/big.jpg"_s, 987654321098));
    QVERIFY(MakeSparse(folder + u"/big.txt"_s, 987654321098));
    open(folder);
    QVERIFY(check());
    QCOMPARE(TextOf(control(u"Label2"_s)), u"987654321098 bite TXT"_s);
    // Without this the test would prove nothing: the figures must really have left their places
    // before they can return to them.
    QVERIFY(control(u"Label2"_s)->geometry() != TwipsRect(120, 2520, 1812, 252));

    // The same files shrink while the window stays open, so the second check starts from the
    // rearranged layout.
    QVERIFY(QFile::resize(folder + u"/big.jpg"_s, 10));
    QVERIFY(QFile::resize(folder + u"/big.txt"_s, 10));
    QVERIFY(check());
    // The quota box still has its default: 5000000 - 2 × 10 = 4999980.
    QCOMPARE(TextOf(control(u"Text6"_s)), u"4999980 bite"_s);
    verifyEveryFigureFits();
    if (QTest::currentTestFailed())
        return;
    verifyStatedLayout();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_messages.isEmpty());
}

void TestCapacityDisplay::verifyQuotaDrawnWhole() const
{
    auto *quota = m_options->findChild<QLineEdit *>(u"Text7"_s);
    QVERIFY(quota);
    // The cursor is ink too: the focus goes on, as Tab moves it.
    QVERIFY(!quota->hasFocus());
    const QImage image = quota->grab().toImage();
    // Base is the colour a line edit is filled with. For an empty picture `first` is -1, which the
    // test for first > 0 below rejects as well.
    const auto [first, last] =
        InkColumns(image, quota->rect(), quota->palette().color(QPalette::Base));
    const QString shown = QStringLiteral("「%1」 has ink from column %2 to %3 of %4")
                              .arg(quota->text())
                              .arg(first)
                              .arg(last)
                              .arg(image.width());
    // Neither end is cut by the box's edge, and every glyph of the text is there.
    QVERIFY2(first > 0 && last < image.width() - 1, qPrintable(shown));
    // The reference is drawn with the same font and pixel ratio, so that the two widths are
    // comparable.
    const int whole = InkWidth(quota->text(), quota->font(), image.devicePixelRatio());
    // One pixel either way is allowed for rounding: a reference of 100 accepts 99 to 101. A
    // missing or clipped glyph makes a larger difference.
    QVERIFY2(std::abs(last - first + 1 - whole) <= 1,
             qPrintable(shown + QStringLiteral(", the whole text %1 pixels").arg(whole)));
}

void TestCapacityDisplay::quotaShownWhole_data()
{
    QTest::addColumn<QString>("quota");
    QTest::addColumn<bool>("stated");
    // Only the default quota is expected to leave the box at its stated place and font.
    QTest::newRow("default") << u"5000000"_s << true;
    QTest::newRow("100 MB") << u"100000000"_s << false;
    QTest::newRow("largest 64-bit number") << u"9223372036854775807"_s << false;
    QTest::newRow("smallest 64-bit number, grouped") << u"-9,223,372,036,854,775,808"_s << false;
    QTest::newRow("fraction") << u"0.000000000000000000001"_s << false;
    QTest::newRow("28 digits") << QString(28, u'9') << false;
}

void TestCapacityDisplay::quotaShownWhole()
{
    QFETCH(QString, quota);
    QFETCH(bool, stated);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    open(m_dir->path());
    auto *quotaBox = m_options->findChild<QLineEdit *>(u"Text7"_s);
    QVERIFY(quotaBox);
    quotaBox->setFocus(Qt::TabFocusReason);
    // With everything selected, the first key typed replaces the default, so the box then holds
    // just the typed part of the quota.
    quotaBox->selectAll();
    // Whole at every key typed, apart from the figures beside it.
    for (const QChar typed : quota) {
        // Keys are sent one at a time because the box has to fit after each of them, not just once
        // the text is complete.
        QTest::keyClicks(quotaBox, QString(typed));
        const int advance = quotaBox->fontMetrics().horizontalAdvance(quotaBox->text());
        QVERIFY2(advance <= TextRoom(quotaBox),
                 qPrintable(QStringLiteral("「%1」 needs %2 pixels, has %3")
                                .arg(quotaBox->text())
                                .arg(advance)
                                .arg(TextRoom(quotaBox))));
    }
    // Shows that no key was refused or altered on the way.
    QCOMPARE(quotaBox->text(), quota);
    verifyEveryFigureFits();
    if (QTest::currentTestFailed())
        return;
    // Tab takes the focus off the box, as verifyQuotaDrawnWhole requires.
    QTest::keyClick(quotaBox, Qt::Key_Tab);
    verifyQuotaDrawnWhole();
    if (QTest::currentTestFailed())
        return;
    if (stated) {
        QCOMPARE(quotaBox->geometry(), TwipsRect(3000, 2640, 972, 264));
        QCOMPARE(quotaBox->font().pointSizeF(), 9.0);
    }

    QVERIFY(check());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
    // The check may read the quota but has to leave its text as typed. The fit and the drawing are
    // then verified again, since the new figures can change the layout.
    QCOMPARE(quotaBox->text(), quota);
    verifyEveryFigureFits();
    if (QTest::currentTestFailed())
        return;
    verifyQuotaDrawnWhole();
}

void TestCapacityDisplay::overlongQuotaStaysInItsColumn()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(MakeSparse(m_dir->filePath(u"memo.txt"_s), 123456789));
    open(m_dir->path());
    auto *quotaBox = m_options->findChild<QLineEdit *>(u"Text7"_s);
    QVERIFY(quotaBox);
    // The longest number the check reads: too long to show whole at any font the figures take.
    const QString quota = u'1' + QString(308, u'0');
    // A 1 and 308 zeros, 309 characters in all. It is set in one go, as fitting at each key is not
    // the point here.
    quotaBox->setText(quota);
    QVERIFY(check());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
    QCOMPARE(quotaBox->text(), quota);
    // Only the ending is compared; the number before it runs to hundreds of digits.
    QVERIFY(TextOf(control(u"Text6"_s)).endsWith(u" bite"_s));
    // Both boxes keep to the window and to their column, beside the sums; what they cannot
    // show scrolls inside them.
    const QRect sum = InkRect(control(u"Label2"_s));
    for (const QString &name : {u"Text7"_s, u"Text6"_s}) {
        const QRect box = control(name)->geometry();
        QVERIFY2(m_options->rect().contains(box), qPrintable(name));
        // Strictly to the right of the last pixel of Label2's text, so neither box can grow back
        // over the sums.
        QVERIFY2(box.left() > sum.right(), qPrintable(name));
        // 972 twips is the stated width of the quota box, which serves as the lower limit for both
        // boxes.
        QVERIFY2(box.width() >= Twips(972), qPrintable(name));
    }
}

void TestCapacityDisplay::sumsKeepOffTheWindowEdge_data()
{
    QTest::addColumn<SizedFiles>("files");
    // The label expected to grow towards the left edge: Label3 for photos, Label2 for text.
    QTest::addColumn<QString>("widest");
    QTest::newRow("eleven digits of photos")
        << SizedFiles{{u"写真.jpg"_s, 27876543210}} << u"Label3"_s;
    QTest::newRow("twelve digits of text")
        << SizedFiles{{u"memo.txt"_s, 999999999999}} << u"Label2"_s;
}

void TestCapacityDisplay::sumsKeepOffTheWindowEdge()
{
    QFETCH(SizedFiles, files);
    QFETCH(QString, widest);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const SizedFile &file : std::as_const(files))
        QVERIFY2(MakeSparse(m_dir->filePath(file.name), file.size), qPrintable(file.name));
    open(m_dir->path());
    QVERIFY(check());
    const QWidget *sum = control(widest);
    // The sum has grown past its stated place towards the window's edge.
    QVERIFY(sum->x() < Twips(120));
    const QImage image = m_options->grab().toImage();
    // A strip from the window's left edge to the sum's right end. right() is the last column
    // inside, hence the 1: at x = 5 and a width of 100 it is 104, and the strip is 105 wide.
    const QRect band(0, sum->y(), sum->geometry().right() + 1, sum->height());
    const auto [first, last] =
        InkColumns(image, band, m_options->palette().color(QPalette::Window));
    // At least two image columns stay blank at the edge. A strip without ink gives -1 and fails
    // here too.
    QVERIFY2(first >= 2,
             qPrintable(QStringLiteral("「%1」 has ink in column %2").arg(TextOf(sum)).arg(first)));
    QVERIFY(last > first);
    verifyEveryFigureFits();
}

int main(int argc, char *argv[])
{
    // Plain decimal numbers whatever the machine's locale.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    // Qt takes the system locale from the environment, so the variable has to be set before the
    // application object exists.
    QApplication app(argc, argv);
    // Done before any window is made, so that all texts are measured with the substituted fonts.
    InstallFontSubstitutions();
    TestCapacityDisplay test;
    // The number of failed tests becomes the exit code, so 0 means success.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capacity_display.moc"
