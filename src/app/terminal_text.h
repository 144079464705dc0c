// Writing the command line's answers in the character set of the user's locale, as a terminal
// set up for that locale shows them.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace vornel {

// The character set the program's locale writes in: nl_langinfo(CODESET) once setlocale has
// read the environment (QCoreApplication does). When the environment names a locale the C
// library does not have, the set its name states ("ja_JP.eucJP": eucJP), UTF-8 when it states
// none, as Qt itself assumes.
QByteArray LocaleCodeset();

// text in codeset, or nothing when the set cannot carry one of its characters. A replacement
// character, which stands for bytes that were not text to begin with, is written as '?'. A set
// that neither Qt nor ICU knows carries ASCII only.
std::optional<QByteArray> EncodeWhole(const QString &text, const QByteArray &codeset);

// text in codeset, each character the set cannot carry written as '?'.
QByteArray EncodeEachCarried(const QString &text, const QByteArray &codeset);

// An answer of the command line for a terminal in codeset: answer() in the language installed
// when the set carries it whole; otherwise answer() again in English, with the command line's
// translation taken away for good.
QByteArray AnswerInCodeset(const std::function<QString()> &answer, const QByteArray &codeset);

} // namespace vornel
