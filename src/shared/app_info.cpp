// The program's description, from its fixed texts and the build's settings.
#include "shared/app_info.h"

#include "app_config.h"

using namespace Qt::StringLiterals;

namespace vornel {

QString AppInfo::Title()
{
    return u"ヴォルネル/Vornel"_s;
}

QString AppInfo::Comments()
{
    return u"警告:.... このソフト使用したことによって生じたいかなる損害、事故等について作者は、"
           "一切の責任を負いません。悪しからず。尚、このソフトに関するご意見、ご要望などございまし"
           "たら"
           "、"
           "上記までメールをお願いします。......フリーソフトウェアです。"_s;
}

int AppInfo::Major()
{
    return VORNEL_VERSION_MAJOR;
}

int AppInfo::Minor()
{
    return VORNEL_VERSION_MINOR;
}

QString AppInfo::RightsLine()
{
    return QString::fromUtf8(VORNEL_RIGHTS_LINE_TEXT);
}

QString AppInfo::ContactAddress()
{
    return QString::fromUtf8(VORNEL_CONTACT_ADDRESS_TEXT);
}

QString AppInfo::DownloadHost()
{
    return QString::fromUtf8(VORNEL_DOWNLOAD_HOST_TEXT);
}

QString AppInfo::DesktopFileId()
{
    return QString::fromUtf8(VORNEL_APP_ID_TEXT);
}

QString AppInfo::CompanyName()
{
    return RightsLine();
}

QString AppInfo::LegalCopyright()
{
    return u"E-mail : "_s + ContactAddress() + u' ';
}

QString AppInfo::VersionLine()
{
    return u"for Windows95/98 Version %1. %2"_s.arg(Major()).arg(Minor());
}

QString AppInfo::DownloadPage()
{
    return u"http://"_s + DownloadHost() + u"/QUORVIX/download.html"_s;
}

QString AppInfo::MailSubject()
{
    return u"「ヴォルネル」バグ報告.意見等"_s;
}

QString AppInfo::ContactMailTarget()
{
    return u"mailto:"_s + ContactAddress() + u"?subject="_s + MailSubject();
}

} // namespace vornel
