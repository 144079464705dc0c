// Tests of the program's description: its fixed texts and the build's settings.

#include "expected_settings.h"
#include "shared/app_info.h"
#include "shared/messages.h"

#include <QTest>

using namespace vornel;
using namespace Qt::StringLiterals;

// Compares the program's fixed texts with literals, and the texts built from build settings with
// the EXPECTED_ values, joined here by hand. The two slots share no state, and a failed comparison
// ends only its own slot.
class TestAppInfo : public QObject
{
    Q_OBJECT

private slots:
    void fixedTexts();
    void buildSettings();
};

void TestAppInfo::fixedTexts()
{
    QCOMPARE(Messages::Program::Title(), u"ヴォルネル/Vornel"_s);
    // Only the two ends are compared, so a change in the middle of the text goes unnoticed.
    QVERIFY(
        Messages::Program::Disclaimer().startsWith(u"警告:.... このソフト使用したことによって"_s));
    QVERIFY(Messages::Program::Disclaimer().endsWith(
        u"上記までメールをお願いします。......フリーソフトウェアです。"_s));
    QCOMPARE(AppInfo::Major(), 1);
    QCOMPARE(AppInfo::Minor(), 4);
    // Major 1 and minor 4 must give "1. 4", with a space after the point.
    QCOMPARE(Messages::Program::VersionLine(AppInfo::Major(), AppInfo::Minor()),
             u"for Windows95/98 Version 1. 4"_s);
}

void TestAppInfo::buildSettings()
{
    // The values configured by CMake reach the fields that show them.
    QCOMPARE(AppInfo::RightsLine(), QString::fromUtf8(EXPECTED_RIGHTS_LINE));
    QCOMPARE(AppInfo::CompanyName(), AppInfo::RightsLine());
    QCOMPARE(AppInfo::ContactAddress(), QString::fromUtf8(EXPECTED_CONTACT_ADDRESS));
    // The space after the address is part of the expected text.
    QCOMPARE(Messages::Program::ContactLine(AppInfo::ContactAddress()),
             u"E-mail : "_s + AppInfo::ContactAddress() + u' ');
    QCOMPARE(AppInfo::DownloadPage(), u"http://"_s + QString::fromUtf8(EXPECTED_DOWNLOAD_HOST) +
                                          u"/QUORVIX/download.html"_s);
    // The subject is expected as plain Japanese characters, not percent-encoded.
    QCOMPARE(AppInfo::ContactMailTarget(), u"mailto:"_s + AppInfo::ContactAddress() +
                                               u"?subject=「ヴォルネル」バグ報告.意見等"_s);
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAppInfo)
#include "tst_app_info.moc"
