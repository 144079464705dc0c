#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringConverter>

#include <ctime>
#include <optional>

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
// characters. Ampersands and spaces stay as they are.
QString EscapeName(QStringView name, NameUse use);

// The DATE piece: the locale's short date, a space and the time with seconds; the date alone
// at exactly midnight. Formats are resolved once, when the object is made.
class AlbumDateFormat
{
public:
    explicit AlbumDateFormat(const QLocale &locale = QLocale::system());
    QString format(std::time_t time);

    // The locale's short time format with seconds added when it has none.
    static QString TimeFormatWithSeconds(const QString &shortTimeFormat);

private:
    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    int m_cachedDay = -1;
    QString m_cachedDate;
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
    void flush();

    QIODevice &m_device;
    QString m_displayName;
    NarrowEncoder m_encoder;
    QByteArray m_buffer;
    int m_lines = 0;
};

// Writes Album.html into folder, one entry per JPEG file, and returns how many JPEG files the
// counting pass found. With none, nothing is created or changed and 0 is returned. The page
// replaces the old one only once it is complete. Throws PlatformError on failure.
int WriteAlbum(const QString &folder);

} // namespace vornel
