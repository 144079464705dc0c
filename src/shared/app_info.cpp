#include "shared/app_info.h"

#include "app_config.h"

namespace vornel {

QString AppInfo::Title()
{
    return QStringLiteral("ヴォルネル/Vornel");
}

QString AppInfo::Comments()
{
    return QStringLiteral(
        "警告:.... このソフト使用したことによって生じたいかなる損害、事故等について作者は、"
        "一切の責任を負いません。悪しからず。尚、このソフトに関するご意見、ご要望などございましたら"
        "、"
        "上記までメールをお願いします。......フリーソフトウェアです。");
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
    return QStringLiteral("E-mail : ") + ContactAddress() + u' ';
}

QString AppInfo::VersionLine()
{
    return QStringLiteral("for Windows95/98 Version %1. %2").arg(Major()).arg(Minor());
}

QString AppInfo::DownloadPage()
{
    return QStringLiteral("http://") + DownloadHost() + QStringLiteral("/QUORVIX/download.html");
}

QString AppInfo::MailSubject()
{
    return QStringLiteral("「ヴォルネル」バグ報告.意見等");
}

QString AppInfo::ContactMailTarget()
{
    return QStringLiteral("mailto:") + ContactAddress() + QStringLiteral("?subject=") +
           MailSubject();
}

} // namespace vornel
