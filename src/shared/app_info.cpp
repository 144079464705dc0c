// The program's description, from its fixed texts and the build's settings.
#include "shared/app_info.h"

#include "shared/messages.h"

#include "app_config.h"

using namespace Qt::StringLiterals;

namespace vornel {

int AppInfo::Major()
{
    return VORNEL_VERSION_MAJOR;
}

int AppInfo::Minor()
{
    return VORNEL_VERSION_MINOR;
}

// Decoded as UTF-8, so characters beyond ASCII in the build's text come through whatever the
// locale.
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

// The host is joined as it is, so the build's text has to be bare, with no scheme or trailing
// slash.
QString AppInfo::DownloadPage()
{
    return u"http://"_s + DownloadHost() + u"/QUORVIX/download.html"_s;
}

// Nothing is percent-encoded here: a space or "&" in the subject must arrive already escaped.
QString AppInfo::ContactMailTarget()
{
    return u"mailto:"_s + ContactAddress() + u"?subject="_s + Messages::Program::MailSubject();
}

} // namespace vornel
