#include "album/album_writer.h"

#include "shared/folder_listing.h"
#include "shared/platform_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <charconv>
#include <cstring>

namespace vornel {

namespace {

constexpr qsizetype FlushThreshold = 1 << 20;
constexpr qsizetype LineReserve = 64 * 1024;

void AppendReference(QString &out, char32_t codePoint)
{
    out += u"&#";
    out += QString::number(static_cast<quint32>(codePoint));
    out += u';';
}

void AppendReference(QByteArray &out, char32_t codePoint)
{
    out += "&#";
    out += QByteArray::number(static_cast<quint32>(codePoint));
    out += ';';
}

bool IsPlainAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// ICU's table for this code page swaps the control characters 0x1A, 0x1C and 0x7F, where
// browsers read every byte below 0x80 as ASCII; text holding them goes one code point at a time.
bool HasSwappedControl(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() == 0x1A || c.unicode() == 0x1C || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

} // namespace

namespace {

constexpr const char *NarrowCodePage = "windows-31j";

} // namespace

NarrowEncoder::NarrowEncoder()
{
    m_encoder.emplace(NarrowCodePage, QStringConverter::Flag::Stateless);
}

void NarrowEncoder::append(QByteArray &out, QStringView text)
{
    if (IsPlainAscii(text)) {
        for (QChar c : text)
            out += static_cast<char>(c.unicode());
        return;
    }
    if (!HasSwappedControl(text)) {
        const QByteArray whole = m_encoder->encode(text);
        if (!m_encoder->hasError()) {
            out += whole;
            return;
        }
    }
    // The error flag cannot be cleared on an ICU-backed encoder: resetting it drops the
    // converter, and a move-assigned one no longer reports errors. A fresh one is built in
    // place, and the text goes one code point at a time.
    m_encoder.emplace(NarrowCodePage, QStringConverter::Flag::Stateless);
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 1;
        char32_t codePoint = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        const QStringView piece = text.mid(i, length);
        i += length;
        if (codePoint < 0x80) {
            out += static_cast<char>(codePoint);
            continue;
        }
        QStringEncoder single(NarrowCodePage, QStringConverter::Flag::Stateless);
        const QByteArray bytes = single.encode(piece);
        if (single.hasError())
            AppendReference(out, codePoint);
        else
            out += bytes;
    }
}

QByteArray NarrowEncoder::encode(QStringView text)
{
    QByteArray out;
    append(out, text);
    return out;
}

namespace {

void AppendPercent(QString &out, char16_t byte)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    out += u'%';
    out += QLatin1Char(Hex[(byte >> 4) & 0xF]);
    out += QLatin1Char(Hex[byte & 0xF]);
}

// Characters that a browser reads as URL syntax or drops from a URL.
bool BreaksAddress(char16_t u)
{
    return u == u'%' || u == u'#' || u == u'?' || u == u'\\' || u < 32 || u == 127;
}

} // namespace

QString EscapeName(QStringView name, NameUse use)
{
    QString out;
    out.reserve(name.size() + 8);
    const bool address = use == NameUse::Address;
    if (address && name.contains(u':'))
        out += u"./";
    // A URL loses the spaces at its ends, so those of an address are kept as escapes.
    qsizetype firstKept = 0;
    qsizetype lastKept = name.size();
    if (address) {
        while (firstKept < lastKept && name[firstKept] == u' ')
            ++firstKept;
        while (lastKept > firstKept && name[lastKept - 1] == u' ')
            --lastKept;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const char16_t u = c.unicode();
        if (address && (BreaksAddress(u) || i < firstKept || i >= lastKept))
            AppendPercent(out, u);
        else if (u == u'"')
            out += u"&quot;";
        else if (u == u'<')
            out += u"&lt;";
        else if (u == u'>')
            out += u"&gt;";
        else if (u < 32 || u == 127)
            AppendReference(out, u);
        else
            out += c;
    }
    return out;
}

bool NameNeedsNoEscaping(QByteArrayView fileSystemName)
{
    if (fileSystemName.isEmpty() || fileSystemName.front() == ' ' || fileSystemName.back() == ' ')
        return false;
    for (const char c : fileSystemName) {
        if (c < 0x20 || c > 0x7e)
            return false;
        switch (c) {
        case '"':
        case '<':
        case '>':
        case ':':
        case '%':
        case '#':
        case '?':
        case '\\':
            return false;
        default:
            break;
        }
    }
    return true;
}

QByteArray PercentEncodedAddress(QByteArrayView fileSystemName)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    static constexpr QByteArrayView Safe = "-._~!$'()*+,;=@";
    QByteArray out;
    out.reserve(fileSystemName.size() * 3);
    for (const char c : fileSystemName) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || (byte != 0 && Safe.contains(c))) {
            out += c;
        } else {
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
        }
    }
    return out;
}

namespace {

constexpr char16_t SecondsMarker = u'\x01';

// The end of the quoted text that starts at `from`, read as QLocale reads it: "''" stands for
// a quote, inside quoted text or outside it.
qsizetype QuotedTextEnd(QStringView format, qsizetype from)
{
    qsizetype i = from + 1;
    if (i < format.size() && format[i] == u'\'')
        return i + 1;
    while (i < format.size()) {
        if (format[i] == u'\'') {
            if (i + 1 < format.size() && format[i + 1] == u'\'') {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

} // namespace

AlbumDateFormat::AlbumDateFormat(const QLocale &locale)
    : m_locale(locale), m_dateFormat(locale.dateFormat(QLocale::ShortFormat)),
      m_timeFormat(TimeFormatWithSeconds(locale.timeFormat(QLocale::ShortFormat)))
{
    // Within one minute only the seconds fields change, so the locale formats each minute once
    // with markers in their place. Formats whose seconds fields are not plain "s" or "ss" are
    // formatted whole every time.
    m_tableTime = !m_timeFormat.contains(QChar(SecondsMarker));
    const qsizetype n = m_timeFormat.size();
    for (qsizetype i = 0; m_tableTime && i < n;) {
        const QChar c = m_timeFormat[i];
        qsizetype end = i + 1;
        if (c == u'\'') {
            end = QuotedTextEnd(m_timeFormat, i);
        } else {
            while (end < n && m_timeFormat[end] == c)
                ++end;
        }
        if (c == u's' && end - i <= 2) {
            m_markedTimeFormat += QChar(SecondsMarker);
            m_secondsWidths.append(int(end - i));
        } else if (c == u's') {
            m_tableTime = false;
        } else {
            m_markedTimeFormat += QStringView(m_timeFormat).mid(i, end - i);
        }
        i = end;
    }
    // Every marker must come back out of the locale, or the table would misplace the seconds.
    if (m_tableTime) {
        const QString probe = m_locale.toString(QTime(12, 34), m_markedTimeFormat);
        m_tableTime = probe.count(QChar(SecondsMarker)) == m_secondsWidths.size();
    }
    if (m_tableTime)
        m_minutes.resize(24 * 60);
}

QString AlbumDateFormat::TimeFormatWithSeconds(const QString &shortTimeFormat)
{
    if (shortTimeFormat.contains(u's'))
        return shortTimeFormat;
    const qsizetype minutesEnd = shortTimeFormat.lastIndexOf(u'm');
    if (minutesEnd < 0)
        return shortTimeFormat + QStringLiteral(":ss");
    qsizetype minutesStart = minutesEnd;
    while (minutesStart > 0 && shortTimeFormat[minutesStart - 1] == u'm')
        --minutesStart;
    // Seconds follow the minutes with the separator that stands before the minutes.
    QChar separator = u':';
    if (minutesStart > 0 && !shortTimeFormat[minutesStart - 1].isLetter() &&
        shortTimeFormat[minutesStart - 1] != u'\'')
        separator = shortTimeFormat[minutesStart - 1];
    QString result = shortTimeFormat;
    result.insert(minutesEnd + 1, QString(separator) + QStringLiteral("ss"));
    return result;
}

QString AlbumDateFormat::format(std::time_t time)
{
    struct tm local;
    if (!localtime_r(&time, &local))
        return {};
    const int day = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    if (day != m_cachedDay) {
        m_cachedDay = day;
        m_cachedDate = m_locale.toString(
            QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), m_dateFormat);
    }
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0)
        return m_cachedDate;
    // A leap second reads as the last second of its minute.
    const QTime clock(local.tm_hour, local.tm_min, qMin(local.tm_sec, 59));
    return m_cachedDate + u' ' + m_locale.toString(clock, m_timeFormat);
}

const QByteArray &AlbumDateFormat::narrowDate(const struct tm &local, NarrowEncoder &encoder)
{
    const int day = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    auto it = m_narrowDates.find(day);
    if (it == m_narrowDates.end()) {
        const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        it = m_narrowDates.insert(day, encoder.encode(m_locale.toString(date, m_dateFormat)));
    }
    return *it;
}

const AlbumDateFormat::MinuteText &AlbumDateFormat::minuteText(int hour, int minute,
                                                               NarrowEncoder &encoder)
{
    std::optional<MinuteText> &slot = m_minutes[hour * 60 + minute];
    if (!slot) {
        slot.emplace();
        const QString marked = m_locale.toString(QTime(hour, minute), m_markedTimeFormat);
        for (QStringView piece : QStringView(marked).split(QChar(SecondsMarker)))
            slot->pieces.append(encoder.encode(piece));
    }
    return *slot;
}

QByteArrayView AlbumDateFormat::narrow(std::time_t time, NarrowEncoder &encoder)
{
    struct tm local;
    if (!localtime_r(&time, &local))
        return {};
    if (!m_tableTime) {
        m_text = encoder.encode(format(time));
        return m_text;
    }
    const QByteArray &date = narrowDate(local, encoder);
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0)
        return date;
    const MinuteText &minute = minuteText(local.tm_hour, local.tm_min, encoder);
    const int second = qMin(local.tm_sec, 59);
    qsizetype used = 0;
    auto add = [this, &used](QByteArrayView piece) {
        // An empty piece may have no data at all, and memcpy must not see a null source.
        if (piece.isEmpty())
            return;
        if (used + piece.size() > m_text.size())
            m_text.resize(2 * (used + piece.size()));
        std::memcpy(m_text.data() + used, piece.data(), size_t(piece.size()));
        used += piece.size();
    };
    add(date);
    add(" ");
    add(minute.pieces.front());
    for (qsizetype field = 0; field < m_secondsWidths.size(); ++field) {
        QByteArray &digits = m_seconds[m_secondsWidths[field] - 1][second];
        if (digits.isEmpty()) {
            const QString format =
                m_secondsWidths[field] == 1 ? QStringLiteral("s") : QStringLiteral("ss");
            digits = encoder.encode(m_locale.toString(QTime(0, 0, second), format));
        }
        add(digits);
        add(minute.pieces[field + 1]);
    }
    return QByteArrayView(m_text.constData(), used);
}

AlbumLineWriter::AlbumLineWriter(QIODevice &device, const QString &displayName)
    : m_device(device), m_displayName(displayName)
{
    m_buffer.resize(FlushThreshold + LineReserve);
    m_data = m_buffer.data();
}

void AlbumLineWriter::put(const char *data, qsizetype size)
{
    if (m_used + size > m_buffer.size()) {
        // Only a line far longer than any entry gets here.
        m_buffer.resize(m_used + size + LineReserve);
        m_data = m_buffer.data();
    }
    std::memcpy(m_data + m_used, data, size_t(size));
    m_used += size;
}

AlbumLineWriter &AlbumLineWriter::indent()
{
    static constexpr char Spaces[AlbumIndentWidth + 1] = "         ";
    static_assert(sizeof Spaces == AlbumIndentWidth + 1);
    put(Spaces, AlbumIndentWidth);
    return *this;
}

AlbumLineWriter &AlbumLineWriter::raw(QByteArrayView narrowBytes)
{
    put(narrowBytes.data(), narrowBytes.size());
    return *this;
}

AlbumLineWriter &AlbumLineWriter::text(QStringView text)
{
    m_scratch.resize(0);
    m_encoder.append(m_scratch, text);
    put(m_scratch.constData(), m_scratch.size());
    return *this;
}

AlbumLineWriter &AlbumLineWriter::number(qint64 value)
{
    // A number prints with a space where a plus sign would stand, and a space after it.
    char digits[24];
    char *end = digits;
    if (value >= 0)
        *end++ = ' ';
    end = std::to_chars(end, digits + sizeof digits - 1, value).ptr;
    *end++ = ' ';
    put(digits, end - digits);
    return *this;
}

void AlbumLineWriter::endLine()
{
    put("\r\n", 2);
    ++m_lines;
    if (m_used >= FlushThreshold)
        flush();
}

void AlbumLineWriter::flush()
{
    const char *data = m_data;
    qint64 left = m_used;
    while (left > 0) {
        const qint64 written = m_device.write(data, left);
        if (written <= 0) {
            throw PlatformError(ErrorNumber::PathFileAccess,
                                QStringLiteral("「%1」を書き込めません。(%2)")
                                    .arg(m_displayName, m_device.errorString()));
        }
        data += written;
        left -= written;
    }
    m_used = 0;
}

void AlbumLineWriter::finish()
{
    flush();
}

namespace {

void WriteHeader(AlbumLineWriter &w)
{
    w.raw("<!Vornel Ver2.4 HtmlFormat,Designed by Tovrasi >").endLine();
    w.raw("<HTML>").endLine();
    w.raw("<HEAD>").endLine();
    w.raw("<META name=\"keywords\" lang=\"ja\" content=\"")
        .text(u"ヴォルネル,Vornel,Quorvix,Tovrasi")
        .raw("\">")
        .endLine();
    // The page's bytes are Windows-31J, which browsers read under the label Shift_JIS.
    w.raw("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=Shift_JIS\">").endLine();
    w.indent().raw("<TITLE>Photo Gallery</TITLE>").endLine();
    w.raw("</HEAD>").endLine();
    w.indent()
        .raw("<BODY bgcolor=\"#FDFCE6\" text=\"#0000FF\" link=\"#0000FF\" vlink=\"#FF0000\">")
        .endLine();
    w.raw("<center>").endLine();
    w.raw("<font face=\"Comic Sans Ms\" size=\"+4\">").endLine();
    w.raw("Photo Gallery<br>").endLine();
    w.raw("</font>").endLine();
}

void WriteEntry(AlbumLineWriter &w, const FolderEntry &entry, AlbumDateFormat &dates)
{
    // Most names are plain ASCII that no escape touches: their bytes go in as they are.
    const bool plain = NameNeedsNoEscaping(entry.encodedName);
    const QByteArray name =
        plain ? entry.encodedName : w.encoder().encode(EscapeName(entry.name, NameUse::Text));
    // A name that is not valid UTF-8 decodes with replacement characters, which name no file:
    // its link is built from the bytes the file system holds.
    const QByteArray address = plain ? entry.encodedName
                               : QFile::encodeName(entry.name) == entry.encodedName
                                   ? w.encoder().encode(EscapeName(entry.name, NameUse::Address))
                                   : PercentEncodedAddress(entry.encodedName);

    w.raw("<! ").raw(name).raw(" ------------------------------------------------->").endLine();
    w.raw("<a name=\"").raw(name).raw("\"></a>").endLine();
    w.indent().raw("<table border=2 width=290 cellpadding=0>").endLine();
    w.indent().raw("<tr><td align=\"center\" bgcolor=\"#0000A0\">").endLine();
    w.indent().raw("<table border=0 width=290><tr><td align=\"Left\">").endLine();
    w.indent().raw("<font size=+1 color=\"#FFFF00\">").endLine();
    w.raw("<b>").raw(name).raw("</b>").endLine();
    w.indent().raw("</font></td><td align=\"center\"><Font Size =+1 color =\"white\">").endLine();
    w.indent().raw("</td></tr></table></td></tr><tr><td align=\"center\">").endLine();
    w.indent().raw("<table border=0 width=280><tr><td align=\"Left\">").endLine();
    w.raw("<!-- IMAGE -->").endLine();
    w.raw("<IMG src=\"").raw(address).raw("\" height=\"100\" Width = \"135\">").endLine();
    w.indent().raw("</td><td align=\"Left\" valign = \"Top\"><b>").endLine();
    w.raw("<a href=\"").raw(address).raw("\">").endLine();
    w.raw(name).endLine();
    w.raw("</a>").endLine();
    w.indent().raw("</b><div align=\"left\">").endLine();
    w.raw("<i>Size<br>").number(entry.size).raw("<br></i>").endLine();
    w.raw("<i>Date<br>").raw(dates.narrow(entry.modified, w.encoder())).raw("<br></i>").endLine();
    w.raw("<i><!S").raw(name).raw("><!E").raw(name).raw("><br></i>").endLine();
    w.raw("</div></td></tr></table></td>").endLine();
    w.endLine();
}

void WriteFooter(AlbumLineWriter &w)
{
    w.raw("</p>").endLine();
    w.raw("</center>").endLine();
    w.raw("</body>").endLine();
    w.raw("</html>").endLine();
}

bool IsJpegName(QStringView name)
{
    return KindOf(name) == FileKind::JpegPicture;
}

} // namespace

int WriteAlbum(const QString &folder)
{
    int count = 0;
    ForEachFolderFile(
        folder, EntryFacts::NamesOnly, [&count](const FolderEntry &) { ++count; }, IsJpegName);
    if (count == 0)
        return 0;

    const QString path = JoinPath(folder, AlbumFileName.toString());
    const QString displayName = QDir::toNativeSeparators(path);
    // A link in the page's place is replaced by the page, never written through: the file
    // it points to belongs to someone else.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        throw PlatformError(ErrorNumber::PathFileAccess,
                            QStringLiteral("「%1」を置き換えられません。").arg(displayName));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw PlatformError(
            ErrorNumber::PathFileAccess,
            QStringLiteral("「%1」を作成できません。(%2)").arg(displayName, file.errorString()));
    }

    AlbumLineWriter writer(file, displayName);
    AlbumDateFormat dates;
    WriteHeader(writer);
    ForEachFolderFile(
        folder, EntryFacts::SizeAndTime,
        [&](const FolderEntry &entry) { WriteEntry(writer, entry, dates); }, IsJpegName);
    WriteFooter(writer);
    writer.finish();

    if (!file.commit()) {
        throw PlatformError(
            ErrorNumber::PathFileAccess,
            QStringLiteral("「%1」を保存できません。(%2)").arg(displayName, file.errorString()));
    }
    return count;
}

} // namespace vornel
