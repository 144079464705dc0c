// The help's layout for a terminal: widths in columns, lines broken where English and Japanese
// allow, the tables' columns aligned by width.
#include "app/help_text.h"

#include <QTest>

#include <clocale>

using namespace Qt::StringLiterals;
using namespace vornel;

// Checks DisplayWidth, WrapToWidth and FormatHelp against results written out in full. Qt Test
// runs a slot once for every row its _data partner adds, so a new case is a new row. The wrapping
// and table tests compare the exact text and then measure its lines with DisplayWidth, which makes
// the width rows the ground the other two stand on. The character type locale has to be set before
// any of them, since the widths depend on it.
class TestHelpText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void displayWidth_data();
    void displayWidth();
    void wrap_data();
    void wrap();
    void table_data();
    void table();
};

// Runs once before the other slots. A skip here skips the whole class, so a system without the
// locale reports no false width errors.
void TestHelpText::initTestCase()
{
    // wcwidth answers for the C library's locale; a Unicode one knows every character here.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        QSKIP("the C library has no C.UTF-8 locale");
}

void TestHelpText::displayWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    QTest::newRow("ASCII") << u"--help"_s << 6;
    // Three wide characters make 6 columns, the colon and space 2 and the name 6, together 14.
    QTest::newRow("Japanese, two columns each") << u"使い方: vornel"_s << 14;
    // The half-width voicing mark is a character of its own and counts one column, hence 9.
    QTest::newRow("half-width katakana, one column each") << u"ｱﾌﾟﾘｹｰｼｮﾝ"_s << 9;
    QTest::newRow("a combining mark takes none") << u"e\u0301"_s << 1;
    // A QString holds this character as two UTF-16 units, so the width must come from the joined
    // pair, not from each unit.
    QTest::newRow("a wide character beyond the BMP") << u"𠀋"_s << 2;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("a path") << u"/home/u/photos"_s << 14;
    QTest::newRow("Japanese with brackets") << u"写真の「夏」"_s << 12;
    QTest::newRow("full-width digits") << u"５０"_s << 4;
    QTest::newRow("an emoji and a wide character beyond the BMP") << u"😀𠀋"_s << 4;
    QTest::newRow("Hangul") << u"한국"_s << 4;
}

void TestHelpText::displayWidth()
{
    QFETCH(QString, text);
    QFETCH(int, columns);
    QCOMPARE(DisplayWidth(text), columns);
}

void TestHelpText::wrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");

    // "Print this" fills the 10 columns exactly; "help and" takes 8, and "exit." would bring it to
    // 14.
    QTest::newRow("English at spaces") << u"Print this help and exit."_s << 10
                                       << QStringList{u"Print this"_s, u"help and"_s, u"exit."_s};
    QTest::newRow("a word longer than the line is cut")
        << u"abcdefghij"_s << 4 << QStringList{u"abcd"_s, u"efgh"_s, u"ij"_s};
    QTest::newRow("spaces at a line's end are dropped")
        << u"a    b"_s << 2 << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("a text that fits is one line")
        << u"このヘルプを表示して終了します。"_s << 32
        << QStringList{u"このヘルプを表示して終了します。"_s};
    // The text has 18 characters but 36 columns: counted by characters it would wrongly fit in 24.
    // The first line takes 20.
    QTest::newRow("Japanese by columns, not characters")
        << u"開始するフォルダー、またはファイル。"_s << 24
        << QStringList{u"開始するフォルダー、"_s, u"またはファイル。"_s};
    // Five kana would fill the 10 columns and push the full stop to the next line, so the last
    // kana moves down with it.
    QTest::newRow("a full stop never starts a line")
        << u"あいうえお。かきくけこ"_s << 10
        << QStringList{u"あいうえ"_s, u"お。"_s, u"かきくけこ"_s};
    // The bracket would still fit in columns 9 and 10, but it moves down to the text it opens.
    QTest::newRow("an opening bracket never ends a line")
        << u"ファイル「写真」"_s << 10 << QStringList{u"ファイル"_s, u"「写真」"_s};
    // Width 4 holds two kana. The first line stops after one so that the small ょ stays behind ち;
    // the small っ then has no place left and does start a line.
    QTest::newRow("a small kana never starts a line while a place is left")
        << u"あちょっと"_s << 4 << QStringList{u"あ"_s, u"ちょ"_s, u"っと"_s};
    // The second line has room for 開始, 16 columns in all, but that would part the kanji from the
    // kana that end the word.
    QTest::newRow("a word in kana stays with its kanji")
        << u"省略すると現在のフォルダーで開始します。"_s << 16
        << QStringList{u"省略すると現在の"_s, u"フォルダーで"_s, u"開始します。"_s};
    // The sentence takes 26 of 30 columns. The next two kanji would fit exactly, yet the break
    // after the full stop wins.
    QTest::newRow("after a full stop rather than a fuller line")
        << u"写真ならプレビューします。省略すると"_s << 30
        << QStringList{u"写真ならプレビューします。"_s, u"省略すると"_s};
    // Breaking at the space after the bracket would fill 46 of 48 columns; the comma at 20 is
    // preferred.
    QTest::newRow("after a comma rather than at a space")
        << u"写真をプレビューし、HTML のページ (Album.html) を書き出します。"_s << 48
        << QStringList{u"写真をプレビューし、"_s, u"HTML のページ (Album.html) を書き出します。"_s};
    // Here the comma comes at 6 of 24 columns, a quarter of the line, against 20 of 48 in the row
    // above. A change to the limit has to keep both rows true.
    QTest::newRow("a comma that leaves the line too short is passed by")
        << u"はい、写真ならプレビューします。"_s << 24
        << QStringList{u"はい、写真なら"_s, u"プレビューします。"_s};
}

void TestHelpText::wrap()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    const QStringList wrapped = WrapToWidth(text, width);
    QCOMPARE(wrapped, lines);
    // Also guards the rows themselves: an expected line typed too wide fails here even when the
    // wrapping agrees with it.
    for (const QString &line : wrapped)
        QVERIFY2(DisplayWidth(line) <= width, qPrintable(line));
}

void TestHelpText::table_data()
{
    QTest::addColumn<QList<HelpSection>>("sections");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    // Both sections share one column: an indent of 2, the widest name of 10 and a gap of 2 put
    // descriptions at 14. パス is 4 columns wide and so gets 8 spaces. That leaves 34 of 48 columns,
    // too few for the 36 of the last description.
    QTest::newRow("Japanese names aligned by their columns")
        << QList<HelpSection>{{u"オプション:"_s, {{u"-h, --help"_s, u"表示します。"_s}}},
                              {u"引数:"_s,
                               {{u"パス"_s, u"開始するフォルダー、またはファイル。"_s}}}}
        << 48
        << u"使い方: vornel\n"
           u"説明。\n"
           u"\n"
           u"オプション:\n"
           u"  -h, --help  表示します。\n"
           u"\n"
           u"引数:\n"
           u"  パス        開始するフォルダー、\n"
           u"              またはファイル。\n"_s;
    // Descriptions start at column 10, a third of 30, and have 20 columns. The 20-column album
    // name runs past that and stands alone on its line. An entry without a description gets no
    // trailing spaces.
    QTest::newRow("names past a third of the width: the description on the next line")
        << QList<HelpSection>{{u"Options:"_s,
                               {{u"-a, --album <folder>"_s, u"Writes the album page."_s},
                                {u"-v"_s, u"Prints the version and exits."_s},
                                {u"--quiet"_s, QString()}}}}
        << 30
        << u"使い方: vornel\n"
           u"説明。\n"
           u"\n"
           u"Options:\n"
           u"  -a, --album <folder>\n"
           u"          Writes the album\n"
           u"          page.\n"
           u"  -v      Prints the version\n"
           u"          and exits.\n"
           u"  --quiet\n"_s;
}

void TestHelpText::table()
{
    QFETCH(QList<HelpSection>, sections);
    QFETCH(int, width);
    QFETCH(QString, expected);
    const QString help = FormatHelp(u"使い方: vornel"_s, u"説明。"_s, sections, width);
    QCOMPARE(help, expected);
    for (const QString &line : help.split(u'\n'))
        QVERIFY2(DisplayWidth(line) <= width, qPrintable(line));
}

// Starts a QCoreApplication only, so the test runs without a display.
QTEST_GUILESS_MAIN(TestHelpText)
#include "tst_help_text.moc"
