// How a file name goes into the album page, as text or as a link's address, so that it neither
// changes the markup nor misses its file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vornel {

// How a file name is placed into the page: as text and attribute values, or as the address of
// a src or href, where a name with ":" gets "./" so it can never read as a URL scheme.
enum class NameUse
{
    Text,
    Address
};

// Escapes the characters that would change the markup: quote, angle brackets and control
// characters, and an ampersand where a browser would read a character reference from it
// ("&not", "&copy;", "&#"). Other ampersands and spaces stay as they are. In an address, the
// characters a browser would read as part of the URL's syntax or strip from it ("%", "#", "?",
// backslash, control characters, spaces at either end) are percent-encoded, so the link reaches the
// named file.
QString EscapeName(QStringView name, NameUse use);

// True for a name that EscapeName leaves unchanged in both uses and whose file-system bytes
// are already its narrow bytes: printable ASCII without the escaped characters or an
// ampersand, no space at either end.
bool NameNeedsNoEscaping(QByteArrayView fileSystemName);

// The address of a file whose name is not valid text in the file system's encoding: every byte
// outside letters, digits and a few safe marks is percent-encoded, so the link still reaches
// the real file. The result is plain ASCII.
QByteArray PercentEncodedAddress(QByteArrayView fileSystemName);

} // namespace vornel
