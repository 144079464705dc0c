#include "album/name_escaping.h"

namespace vornel {

namespace {

void AppendReference(QString &out, char32_t codePoint)
{
    out += u"&#";
    out += QString::number(static_cast<quint32>(codePoint));
    out += u';';
}

} // namespace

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
    // Letters, digits and "-._~" are never encoded; these marks are kept as well.
    return fileSystemName.toByteArray().toPercentEncoding("!$'()*+,;=@");
}

} // namespace vornel
