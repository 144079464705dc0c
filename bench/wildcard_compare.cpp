// Compares the file list's wildcard matcher with QRegularExpression::fromWildcard on the same
// random names, for the two patterns the main window uses: how many answers differ and what
// each costs per name. Names are well-formed text, as decoded file names always are, and then
// the same names with lone surrogates put in, which only hand-made text holds.
//
//   vornel_bench_wildcard_compare [NAMES]   default 400000

#include "shared/wildcard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

// The library's reading of the same pattern: one expression per piece, "[" escaped so that only
// "*" and "?" are wildcards, and the three-letter extension rule kept around it.
class RegexPattern
{
public:
    explicit RegexPattern(QStringView text)
    {
        for (QStringView piece : text.split(u';')) {
            piece = piece.trimmed();
            if (piece.isEmpty())
                continue;
            const qsizetype dot = piece.lastIndexOf(u'.');
            const bool three =
                dot >= 0 && piece.size() - dot - 1 == 3 && !piece.mid(dot + 1).contains(u'*');
            QString wildcard = piece.toString();
            wildcard.replace(u"["_s, u"[[]"_s);
            QRegularExpression expression =
                QRegularExpression::fromWildcard(wildcard, Qt::CaseInsensitive);
            expression.optimize();
            m_pieces.append({expression, three});
        }
    }

    bool matches(QStringView name) const
    {
        const qsizetype dot = name.lastIndexOf(u'.');
        const QStringView shortForm =
            dot < 0 || name.size() - dot - 1 <= 3 ? QStringView() : name.left(dot + 4);
        for (const Piece &piece : m_pieces) {
            if (piece.expression.match(name).hasMatch())
                return true;
            if (piece.threeLetterExtension && !shortForm.isEmpty() &&
                piece.expression.match(shortForm).hasMatch())
                return true;
        }
        return false;
    }

private:
    struct Piece
    {
        QRegularExpression expression;
        bool threeLetterExtension;
    };
    QList<Piece> m_pieces;
};

QStringList RandomNames(int count, bool loneSurrogates, QRandomGenerator &random)
{
    // Letters of the extensions in both cases, wildcard and bracket characters, spaces,
    // Japanese and full-width letters, characters whose case folding is special, a character
    // outside the BMP, the replacement character and a line feed.
    const QStringList pieces = {
        u"a"_s,  u"J"_s,  u"p"_s,  u"G"_s, u"e"_s,  u"E"_s, u"h"_s, u"T"_s,          u"m"_s,
        u"L"_s,  u"."_s,  u"."_s,  u"*"_s, u"?"_s,  u"["_s, u"]"_s, u"\\"_s,         u" "_s,
        u"写"_s, u"真"_s, u"Ｊ"_s, u"ſ"_s, u"K"_s,  u"İ"_s, u"ß"_s, u"\U0001F600"_s, u"\uFFFD"_s,
        u"\n"_s, u";"_s,  u"x"_s,  u"0"_s, u"ｐ"_s, u"Ｇ"_s};
    const QStringList tails = {u".jpg"_s,  u".JPEG"_s, u".jpe"_s,     u".Jpe"_s,
                               u".htm"_s,  u".HTML"_s, u".html5"_s,   u".jp"_s,
                               u".gif"_s,  QString(),  u".jpg.bak"_s, u".jpegx"_s,
                               u".htmx"_s, u".ht"_s,   u".jpeg "_s,   u".ｊｐｇ"_s};
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString name;
        const int length = random.bounded(0, 12);
        for (int k = 0; k < length; ++k)
            name += pieces[random.bounded(int(pieces.size()))];
        if (random.bounded(4) != 0)
            name += tails[random.bounded(int(tails.size()))];
        if (loneSurrogates && random.bounded(8) == 0)
            name.insert(random.bounded(int(name.size()) + 1),
                        QChar(char16_t(0xD800 + random.bounded(0x800))));
        names.append(name);
    }
    return names;
}

template <typename Pattern>
double NanosecondsPerName(const Pattern &pattern, const QStringList &names)
{
    int matched = 0;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < 3; ++round) {
        for (const QString &name : names)
            matched += pattern.matches(name);
    }
    const double elapsed = double(timer.nsecsElapsed());
    if (matched < 0)
        std::abort(); // keeps the loop from being dropped
    return elapsed / (3.0 * double(names.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 400000;
    QRandomGenerator random(20261220);
    for (const bool lone : {false, true}) {
        const QStringList names = RandomNames(count, lone, random);
        for (const QString &patternText : {u"*.jpg;*.jpe"_s, u"*.htm"_s}) {
            const vornel::FilePattern hand(patternText);
            const RegexPattern regex(patternText);
            int differences = 0;
            int matches = 0;
            for (const QString &name : names) {
                const bool a = hand.matches(name);
                matches += a;
                differences += a != regex.matches(name);
            }
            std::printf("%-13s %-12s names %d, matches %d, differences %d, hand-written %.0f "
                        "ns/name, fromWildcard %.0f ns/name\n",
                        lone ? "lone surr." : "well-formed", qPrintable(patternText),
                        int(names.size()), matches, differences, NanosecondsPerName(hand, names),
                        NanosecondsPerName(regex, names));
        }
    }
    return 0;
}
