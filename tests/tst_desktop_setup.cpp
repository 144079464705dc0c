// What the program sets up for the desktop around it: Qt's own texts in the user's language,
// the desktop entry its windows belong to, and the icon theme's icon before the built-in one.
// The environment is that of a Japanese desktop, set before the application object exists.
#include "app/program_setup.h"
#include "app/translations.h"
#include "main_window/ui/form1.h"
#include "options/ui/options_window.h"
#include "shared/app_info.h"
#include "shared/ui/program_icon.h"
#include "test_support.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vornel;
using namespace vornel::test;

namespace {

// The icon a theme of the test's own holds under the desktop entry's id: one solid colour that
// the built-in icon does not have.
const QColor ThemeIconColour(255, 0, 255);

QStringList StandardEditTexts(QLineEdit *edit)
{
    const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text().section(u'\t', 0, 0));
    }
    return texts.mid(0, 5);
}

} // namespace

class TestDesktopSetup : public QObject
{
    Q_OBJECT

private slots:
    void qtTexts_data();
    void qtTexts();
    void desktopEntry();
    void iconFromTheme();
};

void TestDesktopSetup::qtTexts_data()
{
    QTest::addColumn<QString>("locale"); // empty: as the program set it up from LANG
    QTest::addColumn<bool>("translated");
    QTest::addColumn<QStringList>("texts");

    const QStringList japanese = {u"元に戻す(&U)"_s, u"やり直す(&R)"_s, u"切り取り(&T)"_s,
                                  u"コピー(&C)"_s, u"貼り付け(&P)"_s};
    QTest::newRow("Japanese, from LANG at start-up") << QString() << true << japanese;
    QTest::newRow("English, which Qt's texts are written in")
        << u"en_US"_s << false
        << QStringList{u"&Undo"_s, u"&Redo"_s, u"Cu&t"_s, u"&Copy"_s, u"&Paste"_s};
    QTest::newRow("Japanese again, replacing the English") << u"ja_JP"_s << true << japanese;
}

void TestDesktopSetup::qtTexts()
{
    QFETCH(QString, locale);
    QFETCH(bool, translated);
    QFETCH(QStringList, texts);
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QVERIFY2(QFileInfo::exists(translations + u"/qtbase_ja.qm"_s),
             "Qt's Japanese translation is missing: install qt6-translations-l10n");
    if (!locale.isEmpty())
        QCOMPARE(InstallQtTranslation(QLocale(locale)), translated);

    // The quota box of the options window, whose menu a user opens to paste a size.
    frmOptions options(nullptr, [] { return QDir::tempPath(); });
    auto *quota = options.findChild<QLineEdit *>(u"Text7"_s);
    QVERIFY(quota);
    QCOMPARE(StandardEditTexts(quota), texts);
}

void TestDesktopSetup::desktopEntry()
{
    // The id names the desktop entry that the package installs, so that a Wayland compositor
    // finds the entry's name and icon for the windows.
    QCOMPARE(QGuiApplication::desktopFileName(), AppInfo::DesktopFileId());
    QCOMPARE(AppInfo::DesktopFileId(), QString::fromUtf8(EXPECTED_APP_ID));
    QVERIFY(QFileInfo::exists(QString::fromUtf8(PACKAGING_DIR) + u'/' + AppInfo::DesktopFileId() +
                              u".desktop"_s));
}

void TestDesktopSetup::iconFromTheme()
{
    const QIcon icon = ProgramIcon();
    QVERIFY(!icon.isNull());
    const QImage shown = icon.pixmap(48, 48).toImage();
    QCOMPARE(shown.pixelColor(24, 24), ThemeIconColour);

    // Both windows and the application show it.
    Form1 window(QDir::tempPath());
    QCOMPARE(window.windowIcon().pixmap(48, 48).toImage().pixelColor(24, 24), ThemeIconColour);
    QCOMPARE(QApplication::windowIcon().pixmap(48, 48).toImage().pixelColor(24, 24),
             ThemeIconColour);
}

int main(int argc, char *argv[])
{
    // A Japanese desktop as a login session sets it up; no glibc locale needs to be generated,
    // Qt reads the names from the environment.
    qputenv("LANG", "ja_JP.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // An icon theme holding the program's icon, as the package installs it into hicolor.
    QTemporaryDir themes;
    const QString theme = themes.filePath(u"vornel-test"_s);
    QImage solid(48, 48, QImage::Format_ARGB32);
    solid.fill(ThemeIconColour);
    if (!QDir().mkpath(theme + u"/48x48/apps"_s) ||
        !WriteFile(theme + u"/index.theme"_s,
                   "[Icon Theme]\nName=vornel-test\nDirectories=48x48/apps\n\n"
                   "[48x48/apps]\nSize=48\nType=Fixed\n") ||
        !solid.save(theme + u"/48x48/apps/"_s + AppInfo::DesktopFileId() + u".png"_s)) {
        qCritical("could not make the icon theme");
        return 1;
    }
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(u"vornel-test"_s);

    SetUpProgram();
    TestDesktopSetup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop_setup.moc"
