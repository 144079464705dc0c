// Handing a file or an address to the desktop to open.
#pragma once

#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace vornel {

// Hands a local file path or an address ("http://…", "mailto:…") to the desktop, which opens
// it with its default handler. Failures are silent: the caller goes on.
void ShellOpen(QWidget *owner, const QString &target);

// The URL ShellOpen passes on: a local path becomes a file URL; an address is kept, with
// non-ASCII characters percent-encoded as UTF-8.
QString ShellOpenUrl(const QString &target);

} // namespace vornel
