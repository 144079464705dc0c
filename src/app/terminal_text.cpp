// Writing the command line's answers in the character set of the user's locale, as a terminal
// set up for that locale shows them.
#include "app/terminal_text.h"

#include "app/translations.h"

#include <QLocale>
#include <QStringEncoder>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// The locale the environment asks for characters, as setlocale reads it.
QByteArray RequestedCharacterLocale()
{
    // The first variable that is set and not empty decides: with LC_ALL="" and LANG=ja_JP.eucJP
    // the result is "ja_JP.eucJP".
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

bool IsAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

QString WithoutReplacements(QString text)
{
    return text.replace(QChar::ReplacementCharacter, u'?');
}

} // namespace

QByteArray LocaleCodeset()
{
    const QByteArray requested = RequestedCharacterLocale();
    const char *current = std::setlocale(LC_CTYPE, nullptr);
    // LC_CTYPE still at "C" although the environment names another locale means that locale could
    // not be loaded; nl_langinfo would then describe the C locale's set, not the requested one.
    const bool missing = !requested.isEmpty() && requested != "C" && requested != "POSIX" &&
                         current && std::strcmp(current, "C") == 0;
    if (!missing)
        return nl_langinfo(CODESET);
    const qsizetype dot = requested.indexOf('.');
    if (dot < 0)
        return "UTF-8";
    // A modifier after '@' is not part of the set's name: "de_DE.ISO-8859-15@euro" gives
    // "ISO-8859-15".
    QByteArray stated = requested.mid(dot + 1);
    const qsizetype at = stated.indexOf('@');
    if (at >= 0)
        stated.truncate(at);
    return stated.isEmpty() ? QByteArray("UTF-8") : stated;
}

std::optional<QByteArray> EncodeWhole(const QString &text, const QByteArray &codeset)
{
    // Replaced before encoding, since a set without U+FFFD would otherwise reject the whole text
    // for it.
    const QString written = WithoutReplacements(text);
    QStringEncoder encoder(codeset.constData());
    if (!encoder.isValid()) {
        if (!IsAscii(written))
            return std::nullopt;
        return written.toLatin1();
    }
    // The encoder runs only when its result is converted to a QByteArray, so hasError() means
    // something only after this line.
    QByteArray bytes = encoder(written);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

QByteArray EncodeEachCarried(const QString &text, const QByteArray &codeset)
{
    if (const std::optional<QByteArray> whole = EncodeWhole(text, codeset))
        return *whole;
    // A character at a time, only for a text that has one the set lacks.
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is encoded as one unit: half of it is no character, and a pair the set
        // lacks becomes one '?', not two.
        const qsizetype length =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const std::optional<QByteArray> one = EncodeWhole(text.mid(i, length), codeset);
        bytes += one ? *one : QByteArray("?");
        i += length;
    }
    return bytes;
}

QByteArray AnswerInCodeset(const std::function<QString()> &answer, const QByteArray &codeset)
{
    if (const std::optional<QByteArray> whole = EncodeWhole(answer(), codeset))
        return *whole;
    // Removing the translator affects only texts looked up afterwards, so answer has to build its
    // text anew on each call.
    InstallCommandLineTranslation(QLocale::c());
    return EncodeEachCarried(answer(), codeset);
}

} // namespace vornel
