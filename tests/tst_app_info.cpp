#include "shared/app_info.h"

#include <QTest>

using namespace vornel;

class TestAppInfo : public QObject
{
    Q_OBJECT

private slots:
    void fixedTexts();
    void buildSettings();
};

void TestAppInfo::fixedTexts()
{
    QCOMPARE(AppInfo::Title(), u"ヴォルネル/Vornel"_qs);
    QVERIFY(AppInfo::Comments().startsWith(u"警告:.... このソフト使用したことによって"_qs));
    QVERIFY(AppInfo::Comments().endsWith(
        u"上記までメールをお願いします。......フリーソフトウェアです。"_qs));
    QCOMPARE(AppInfo::Major(), 1);
    QCOMPARE(AppInfo::Minor(), 4);
    QCOMPARE(AppInfo::VersionLine(), u"for Windows95/98 Version 1. 4"_qs);
}

void TestAppInfo::buildSettings()
{
    // The values configured by CMake reach the fields that show them.
    QCOMPARE(AppInfo::RightsLine(), QString::fromUtf8(EXPECTED_RIGHTS_LINE));
    QCOMPARE(AppInfo::CompanyName(), AppInfo::RightsLine());
    QCOMPARE(AppInfo::ContactAddress(), QString::fromUtf8(EXPECTED_CONTACT_ADDRESS));
    QCOMPARE(AppInfo::LegalCopyright(), u"E-mail : "_qs + AppInfo::ContactAddress() + u' ');
    QCOMPARE(AppInfo::DownloadPage(), u"http://"_qs + QString::fromUtf8(EXPECTED_DOWNLOAD_HOST) +
                                          u"/QUORVIX/download.html"_qs);
    QCOMPARE(AppInfo::ContactMailTarget(), u"mailto:"_qs + AppInfo::ContactAddress() +
                                               u"?subject=「ヴォルネル」バグ報告.意見等"_qs);
}

QTEST_GUILESS_MAIN(TestAppInfo)
#include "tst_app_info.moc"
