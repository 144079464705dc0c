// Handing a path or an address to the desktop as the URL it opens.
#include "shared/ui/shell_open.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

QUrl UrlFor(const QString &target)
{
    if (target.startsWith(u'/'))
        return QUrl::fromLocalFile(target);
    return QUrl(target, QUrl::TolerantMode);
}

} // namespace

QString ShellOpenUrl(const QString &target)
{
    return QString::fromLatin1(UrlFor(target).toEncoded());
}

void ShellOpen(QWidget *owner, const QString &target)
{
    Q_UNUSED(owner);
    const QUrl url = UrlFor(target);
    if (!url.isValid())
        return;
    if (QDesktopServices::openUrl(url))
        return;
    // Platforms without desktop services (offscreen, minimal): the same opener, started
    // directly with the URL as its only argument, never through a shell.
    QProcess::startDetached(u"xdg-open"_s, {QString::fromLatin1(url.toEncoded())});
}

} // namespace vornel
