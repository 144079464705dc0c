// Escaping file names for the album page's text and addresses.
#include "album/name_escaping.h"

#include <array>
#include <string_view>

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

// HTML's named character references that a browser reads without their closing semicolon, the
// legacy ones, as the named character references table lists them.
constexpr std::array<std::string_view, 106> LegacyReferences = {
    "AElig",  "AMP",    "Aacute", "Acirc",  "Agrave", "Aring",  "Atilde", "Auml",   "COPY",
    "Ccedil", "ETH",    "Eacute", "Ecirc",  "Egrave", "Euml",   "GT",     "Iacute", "Icirc",
    "Igrave", "Iuml",   "LT",     "Ntilde", "Oacute", "Ocirc",  "Ograve", "Oslash", "Otilde",
    "Ouml",   "QUOT",   "REG",    "THORN",  "Uacute", "Ucirc",  "Ugrave", "Uuml",   "Yacute",
    "aacute", "acirc",  "acute",  "aelig",  "agrave", "amp",    "aring",  "atilde", "auml",
    "brvbar", "ccedil", "cedil",  "cent",   "copy",   "curren", "deg",    "divide", "eacute",
    "ecirc",  "egrave", "eth",    "euml",   "frac12", "frac14", "frac34", "gt",     "iacute",
    "icirc",  "iexcl",  "igrave", "iquest", "iuml",   "laquo",  "lt",     "macr",   "micro",
    "middot", "nbsp",   "not",    "ntilde", "oacute", "ocirc",  "ograve", "ordf",   "ordm",
    "oslash", "otilde", "ouml",   "para",   "plusmn", "pound",  "quot",   "raquo",  "reg",
    "sect",   "shy",    "sup1",   "sup2",   "sup3",   "szlig",  "thorn",  "times",  "uacute",
    "ucirc",  "ugrave", "uml",    "uuml",   "yacute", "yen",    "yuml"};

bool IsAsciiAlphanumeric(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// Whether a browser reads the "&" that `after` follows as the start of a character reference:
// before "#" (when it stays in the page as it is), before a legacy name (a browser takes the
// longest one that the text starts with, so "&notit" reads as "¬it"), and before letters and
// digits closed by ";". Any other "&" is a plain ampersand to every browser.
bool StartsReference(QStringView after, bool hashStays)
{
    if (after.startsWith(u'#'))
        return hashStays;
    qsizetype run = 0;
    while (run < after.size() && IsAsciiAlphanumeric(after[run]))
        ++run;
    if (run == 0)
        return false;
    if (run < after.size() && after[run] == u';')
        return true;
    for (const std::string_view legacy : LegacyReferences) {
        if (qsizetype(legacy.size()) <= run &&
            after.startsWith(QLatin1StringView(legacy.data(), qsizetype(legacy.size()))))
            return true;
    }
    return false;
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
        else if (u == u'&' && StartsReference(name.mid(i + 1), !address))
            out += u"&amp;";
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
        case '&':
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
