// The file list's wildcard matcher against a plain dynamic-programming reading of the same
// wildcards: same answers, and no input makes it slow.
#include "fuzz_support.h"
#include "shared/wildcard.h"

#include <vector>

using namespace vornel;
using namespace vornel::fuzz;

namespace {

// "*" any run, "?" one unit; both texts already case-folded.
bool Reference(QStringView pattern, QStringView text)
{
    // row[t] is 1 when the pattern read so far matches exactly the first t units of the text. For
    // "a*" on "abc" it goes 1000, 0100, 0111, and the last cell is the answer.
    std::vector<char> row(text.size() + 1, 0);
    row[0] = 1;
    for (QChar p : pattern) {
        std::vector<char> next(text.size() + 1, 0);
        if (p == u'*') {
            char any = 0;
            // A star may stand for nothing, so t starts at 0 and a match at one length carries on
            // to every longer one.
            for (qsizetype t = 0; t <= text.size(); ++t) {
                any = any || row[t];
                next[t] = any;
            }
        } else {
            // Any other pattern unit uses up one unit of text, so next[0] stays 0.
            for (qsizetype t = 1; t <= text.size(); ++t)
                next[t] = row[t - 1] && (p == u'?' || p == text[t - 1]);
        }
        row.swap(next);
    }
    return row[text.size()];
}

bool ReferenceMatches(const QString &patternText, const QString &name)
{
    const QString folded = name.toCaseFolded();
    const qsizetype nameDot = folded.lastIndexOf(u'.');
    const bool longExtension = nameDot >= 0 && folded.size() - nameDot - 1 > 3;
    for (QStringView piece : QStringView(patternText).split(u';')) {
        // Pieces are trimmed and blank ones skipped, so a pattern of only spaces and semicolons
        // matches nothing.
        piece = piece.trimmed();
        if (piece.isEmpty())
            continue;
        const QString foldedPiece = piece.toString().toCaseFolded();
        if (Reference(foldedPiece, folded))
            return true;
        const qsizetype dot = piece.lastIndexOf(u'.');
        // A "?" counts as one of the three, but a "*" rules the piece out.
        const bool threeLetters =
            dot >= 0 && piece.size() - dot - 1 == 3 && !piece.mid(dot + 1).contains(u'*');
        // A three-unit extension also matches the start of a longer one: for "*.htm" and
        // "page.html", nameDot is 4 and left(8) gives "page.htm".
        if (threeLetters && longExtension &&
            Reference(foldedPiece, QStringView(folded).left(nameDot + 4)))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The pattern, a NUL, then the name.
    const QString text = TextFrom(data, size);
    // Only the first NUL divides the input; later ones stay in the name. Without one, the name is
    // empty.
    const qsizetype nul = text.indexOf(QChar(0));
    const QString patternText = nul < 0 ? text : text.left(nul);
    const QString name = nul < 0 ? QString() : text.mid(nul + 1);

    const FilePattern pattern(patternText);
    const bool seen = pattern.matches(name);
    if (seen != ReferenceMatches(patternText, name))
        Fail(seen ? "matches where the wildcards do not" : "misses a match of the wildcards",
             patternText, name);
    if (!name.isEmpty() && !FilePattern(QStringLiteral("*")).matches(name))
        Fail("\"*\" does not match a name", patternText, name);
    return 0;
}
