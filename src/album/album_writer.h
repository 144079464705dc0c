#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringConverter>

#include <array>
#include <ctime>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace vornel {

inline constexpr QStringView AlbumFileName = u"Album.html";

// Spaces in front of every indented line: a print position of 10 moves to column 10.
inline constexpr int AlbumIndentWidth = 9;

// Windows-31J, the code page the page is written in. A character it cannot hold is written
// as a decimal character reference, so nothing turns into "?" or disappears.
class NarrowEncoder
{
public:
    NarrowEncoder();
    void append(QByteArray &out, QStringView text);
    QByteArray encode(QStringView text);

private:
    std::optional<QStringEncoder> m_encoder;
};

// How a file name is placed into the page: as text and attribute values, or as the address of
// a src or href, where a name with ":" gets "./" so it can never read as a URL scheme.
enum class NameUse
{
    Text,
    Address
};

// Escapes the characters that would change the markup: quote, angle brackets and control
// characters. Ampersands and spaces stay as they are. In an address, the characters a browser
// would read as part of the URL's syntax or strip from it ("%", "#", "?", backslash, control
// characters, spaces at either end) are percent-encoded, so the link reaches the named file.
QString EscapeName(QStringView name, NameUse use);

// True for a name that EscapeName leaves unchanged in both uses and whose file-system bytes
// are already its narrow bytes: printable ASCII without the escaped characters, no space at
// either end.
bool NameNeedsNoEscaping(QByteArrayView fileSystemName);

// The address of a file whose name is not valid text in the file system's encoding: every byte
// outside letters, digits and a few safe marks is percent-encoded, so the link still reaches
// the real file. The result is plain ASCII.
QByteArray PercentEncodedAddress(QByteArrayView fileSystemName);

// The DATE piece: the locale's short date, a space and the time with seconds; the date alone
// at exactly midnight. Formats are resolved once, when the object is made.
class AlbumDateFormat
{
public:
    explicit AlbumDateFormat(const QLocale &locale = QLocale::system());
    QString format(std::time_t time);

    // The same text as format(), already in the narrow code page. The locale is asked once per
    // day and once per minute of the day seen; the seconds are filled in from a table. The
    // bytes stay valid until the next call.
    QByteArrayView narrow(std::time_t time, NarrowEncoder &encoder);

    // The locale's short time format with seconds added when it has none.
    static QString TimeFormatWithSeconds(const QString &shortTimeFormat);

private:
    // One minute's time text, split where the seconds go.
    struct MinuteText
    {
        QList<QByteArray> pieces; // one more than there are seconds fields
    };

    const QByteArray &narrowDate(const struct tm &local, NarrowEncoder &encoder);
    const MinuteText &minuteText(int hour, int minute, NarrowEncoder &encoder);

    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    int m_cachedDay = -1;
    QString m_cachedDate;

    // The time format with each seconds field replaced by a marker, and each field's width.
    QString m_markedTimeFormat;
    QList<int> m_secondsWidths;
    bool m_tableTime = false;
    std::array<std::array<QByteArray, 60>, 2> m_seconds;
    QHash<int, QByteArray> m_narrowDates;
    std::vector<std::optional<MinuteText>> m_minutes;
    QByteArray m_text;
};

// Builds the page line by line: pieces are appended as they come, each line ends with CR LF,
// and the bytes go to the device in large writes. Throws PlatformError when a write fails.
class AlbumLineWriter
{
public:
    AlbumLineWriter(QIODevice &device, const QString &displayName);

    AlbumLineWriter &indent();
    AlbumLineWriter &raw(QByteArrayView narrowBytes);
    AlbumLineWriter &text(QStringView text);
    AlbumLineWriter &number(qint64 value);
    void endLine();

    void finish();
    int lineCount() const { return m_lines; }
    NarrowEncoder &encoder() { return m_encoder; }

private:
    void put(const char *data, qsizetype size);
    void flush();

    QIODevice &m_device;
    QString m_displayName;
    NarrowEncoder m_encoder;
    // Filled by plain copies up to m_used; its capacity is allocated once.
    QByteArray m_buffer;
    char *m_data = nullptr;
    qsizetype m_used = 0;
    QByteArray m_scratch;
    int m_lines = 0;
};

// Writes Album.html into folder, one entry per JPEG file, and returns how many JPEG files the
// counting pass found. With none, nothing is created or changed and 0 is returned. The page
// replaces the old one only once it is complete. Throws PlatformError on failure.
int WriteAlbum(const QString &folder);

} // namespace vornel
