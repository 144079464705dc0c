#include "album/album_writer.h"

#include "shared/folder_listing.h"
#include "shared/platform_error.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

namespace vornel {

namespace {

constexpr qsizetype FlushThreshold = 1 << 20;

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
    const QByteArray whole = m_encoder->encode(text);
    if (!m_encoder->hasError()) {
        out += whole;
        return;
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

QString EscapeName(QStringView name, NameUse use)
{
    QString out;
    out.reserve(name.size() + 8);
    if (use == NameUse::Address && name.contains(u':'))
        out += u"./";
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'"')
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

AlbumDateFormat::AlbumDateFormat(const QLocale &locale)
    : m_locale(locale), m_dateFormat(locale.dateFormat(QLocale::ShortFormat)),
      m_timeFormat(TimeFormatWithSeconds(locale.timeFormat(QLocale::ShortFormat)))
{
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

AlbumLineWriter::AlbumLineWriter(QIODevice &device, const QString &displayName)
    : m_device(device), m_displayName(displayName)
{
    m_buffer.reserve(FlushThreshold + 4096);
}

AlbumLineWriter &AlbumLineWriter::indent()
{
    m_buffer.append(AlbumIndentWidth, ' ');
    return *this;
}

AlbumLineWriter &AlbumLineWriter::raw(QByteArrayView narrowBytes)
{
    m_buffer.append(narrowBytes);
    return *this;
}

AlbumLineWriter &AlbumLineWriter::text(QStringView text)
{
    m_encoder.append(m_buffer, text);
    return *this;
}

AlbumLineWriter &AlbumLineWriter::number(qint64 value)
{
    // A number prints with a space where a plus sign would stand, and a space after it.
    if (value >= 0)
        m_buffer += ' ';
    m_buffer += QByteArray::number(value);
    m_buffer += ' ';
    return *this;
}

void AlbumLineWriter::endLine()
{
    m_buffer += "\r\n";
    ++m_lines;
    if (m_buffer.size() >= FlushThreshold)
        flush();
}

void AlbumLineWriter::flush()
{
    const char *data = m_buffer.constData();
    qint64 left = m_buffer.size();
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
    m_buffer.clear();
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
    const QByteArray name = w.encoder().encode(EscapeName(entry.name, NameUse::Text));
    const QByteArray address = w.encoder().encode(EscapeName(entry.name, NameUse::Address));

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
    w.raw("<i>Date<br>").text(dates.format(entry.modified)).raw("<br></i>").endLine();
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
