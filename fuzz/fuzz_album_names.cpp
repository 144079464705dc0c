// The name escaping and narrow encoding of the album page: whatever a file is called, the page
// keeps its markup and lines, and every name can be read back from what was written.
#include "album/name_escaping.h"
#include "album/narrow_encoder.h"
#include "fuzz_support.h"

#include <QStringDecoder>

using namespace vornel;
using namespace vornel::fuzz;

namespace {

// Resolves &quot; &lt; &gt; and &#N; as a browser would; other text stays as it is.
QString ResolveReferences(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] != u'&') {
            out += text[i++];
            continue;
        }
        const qsizetype end = text.indexOf(u';', i);
        const QStringView entity = end < 0 ? QStringView() : QStringView(text).mid(i, end - i + 1);
        if (entity == u"&quot;") {
            out += u'"';
        } else if (entity == u"&lt;") {
            out += u'<';
        } else if (entity == u"&gt;") {
            out += u'>';
        } else if (entity.startsWith(u"&#") && entity.size() > 3) {
            bool ok = false;
            const uint codePoint = entity.mid(2, entity.size() - 3).toUInt(&ok);
            if (!ok)
                Fail("unreadable character reference", text, entity.toString());
            if (codePoint > 0xFFFF)
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&codePoint), 1);
            else
                out += QChar(static_cast<char16_t>(codePoint));
        } else {
            out += text[i++];
            continue;
        }
        i = end + 1;
    }
    return out;
}

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

QString PercentDecoded(const QString &input, const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            Fail("cut percent escape", input, text);
        const int hi = HexValue(text[i + 1]);
        const int lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            Fail("bad percent escape", input, text);
        out += QChar(static_cast<char16_t>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

bool ChangesMarkup(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'"' || u == u'<' || u == u'>' || u < 32 || u == 127;
}

void CheckText(const QString &name)
{
    const QString text = EscapeName(name, NameUse::Text);
    for (QChar c : text) {
        if (ChangesMarkup(c))
            Fail("text keeps a character that changes the markup", name, text);
    }
    // An ampersand is written as it is, so only names without one read back exactly.
    if (!name.contains(u'&') && ResolveReferences(text) != name)
        Fail("text does not read back as the name", name, text);
}

void CheckAddress(const QString &name)
{
    const QString address = EscapeName(name, NameUse::Address);
    for (QChar c : address) {
        if (ChangesMarkup(c) || c == u'#' || c == u'?' || c == u'\\')
            Fail("address keeps a character that breaks it", name, address);
    }
    if (address.startsWith(u' ') || address.endsWith(u' '))
        Fail("address has a space at an end", name, address);
    // A colon before the first slash would read as a URL scheme.
    const qsizetype slash = address.indexOf(u'/');
    if (address.left(slash < 0 ? address.size() : slash).contains(u':'))
        Fail("address can read as a scheme", name, address);
    QString readBack = PercentDecoded(name, address);
    if (name.contains(u':')) {
        if (!readBack.startsWith(u"./"))
            Fail("address with a colon lacks ./", name, address);
        readBack.remove(0, 2);
    }
    if (!name.contains(u'&') && ResolveReferences(readBack) != name)
        Fail("address does not read back as the name", name, address);
}

// Encoding and decoding the page's code page gives the text back, with character references
// standing for what the code page cannot hold. A used encoder gives what a fresh one gives.
void CheckNarrow(const QString &text, NarrowEncoder &used)
{
    NarrowEncoder fresh;
    const QByteArray bytes = fresh.encode(text);
    if (used.encode(text) != bytes)
        Fail("a used encoder writes other bytes", text, QString::fromLatin1(bytes));
    if (text.contains(u'&'))
        return;
    QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    // ICU's table swaps three control characters; a browser reads every byte below 0x80 as
    // ASCII, and so does this check.
    for (QChar &c : decoded) {
        if (c == QChar(0x1A))
            c = QChar(0x7F);
        else if (c == QChar(0x1C))
            c = QChar(0x1A);
        else if (c == QChar(0x7F))
            c = QChar(0x1C);
    }
    if (decoder.hasError())
        Fail("written bytes do not decode", text, QString::fromLatin1(bytes));
    // Lone surrogates cannot be written as themselves; they come back as references to them.
    if (ResolveReferences(decoded) != text)
        Fail("written bytes do not read back as the text", text, decoded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static NarrowEncoder used;
    const QString name = TextFrom(data, size);
    CheckText(name);
    CheckAddress(name);
    CheckNarrow(name, used);
    CheckNarrow(EscapeName(name, NameUse::Text), used);

    // Raw file system bytes: only safe ASCII and escapes, and the bytes read back.
    const QByteArray raw(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QByteArray address = PercentEncodedAddress(raw);
    const QString addressText = QString::fromLatin1(address);
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 33 || u >= 127 || c == '"' || c == '<' || c == '>' || c == '&' || c == '#' ||
            c == '?' || c == '\\' || c == ':' || c == '/')
            Fail("raw address keeps an unsafe byte", QString::fromLatin1(raw), addressText);
    }
    const QString back = PercentDecoded(QString::fromLatin1(raw), addressText);
    if (back != QString::fromLatin1(raw))
        Fail("raw address does not read back as the bytes", QString::fromLatin1(raw), back);
    return 0;
}
