// The program's fixed description and the texts the build supplies (rights, contact, download
// host, desktop entry id).
#pragma once

#include <QString>

namespace vornel {

// The application's fixed description and the three texts the build supplies.
struct AppInfo
{
    static QString Title();
    static QString Comments();
    static int Major();
    static int Minor();
    static QString CompanyName();    // the rights line
    static QString LegalCopyright(); // "E-mail : " and the contact address

    static QString RightsLine();
    static QString ContactAddress();
    static QString DownloadHost();
    // The id of the desktop entry, its file name without ".desktop"; also the theme icon's name.
    static QString DesktopFileId();

    // Derived texts shown or opened by the windows.
    static QString VersionLine();
    static QString DownloadPage();
    static QString MailSubject();
    static QString ContactMailTarget();
};

} // namespace vornel
