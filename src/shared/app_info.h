// The program's fixed description and the texts the build supplies (rights, contact, download
// host, desktop entry id).
#pragma once

#include <QString>

namespace vornel {

// The application's version, the three texts the build supplies and what is derived from them.
// Its name and the texts of its about panel are in shared/messages.h.
struct AppInfo
{
    static int Major();
    static int Minor();
    static QString CompanyName(); // the rights line

    static QString RightsLine();
    static QString ContactAddress();
    static QString DownloadHost();
    // The id of the desktop entry, its file name without ".desktop"; also the theme icon's name.
    static QString DesktopFileId();

    // Derived addresses the windows open.
    static QString DownloadPage();
    static QString ContactMailTarget();
};

} // namespace vornel
