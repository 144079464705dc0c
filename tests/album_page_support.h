#pragma once

// Reading an album page back in the album's tests: its lines, its entries and their pieces.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <ctime>

namespace vornel::test {

// 2024-05-01 13:45:10 in Japan, where the album tests' clock runs.
inline constexpr std::time_t May1st134510Jst = 1714538710;

inline constexpr int HeaderLines = 12;
inline constexpr int EntryLines = 22;
inline constexpr int FooterLines = 4;

inline QList<QByteArray> PageLines(const QByteArray &page)
{
    QList<QByteArray> lines = page.split('\n');
    // The page ends with CR LF, so the split leaves one empty piece at the end.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The names the page links to, in page order: the line after each href line shows the name.
inline QList<QByteArray> LinkedNames(const QByteArray &page)
{
    const QList<QByteArray> lines = PageLines(page);
    QList<QByteArray> names;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].startsWith("<a href=\""))
            names.append(lines[i + 1].chopped(1));
    }
    return names;
}

inline QByteArray EntryLine(const QByteArray &page, const QByteArray &prefix)
{
    for (const QByteArray &line : PageLines(page)) {
        if (line.startsWith(prefix))
            return line.chopped(1);
    }
    return {};
}

inline QList<QByteArray> PageLinesWithoutCr(const QByteArray &page)
{
    QList<QByteArray> lines = PageLines(page);
    for (QByteArray &line : lines)
        line.chop(1); // the CR
    return lines;
}

// Line `n` (1-based) of entry `entry` (0-based).
inline QByteArray EntryLineAt(const QList<QByteArray> &lines, int entry, int n)
{
    return lines.value(HeaderLines + entry * EntryLines + n - 1);
}

inline QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace vornel::test

// The page's dates follow the locale and the clock's zone: both are pinned before the
// application starts, to Japanese and Japan's time.
#define VORNEL_ALBUM_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        qputenv("LC_ALL", "ja_JP.UTF-8");                                                          \
        qputenv("TZ", "JST-9");                                                                    \
        tzset();                                                                                   \
        QCoreApplication app(argc, argv);                                                          \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
