// Matching names against the file list's patterns.
#include "shared/wildcard.h"

#include "shared/ascii_text.h"

namespace vornel {

namespace {

// Written by hand rather than with QRegularExpression::fromWildcard, for measured reasons
// (bench/wildcard_compare.cpp, 400,000 random names against "*.jpg;*.jpe" and "*.htm"): the
// answers agree on well-formed names, but the expression takes about twice as long per name
// for the JPEG pattern, on the path that lists folders of a million names; it can match no
// text holding a lone surrogate at all, not even with "*"; and it reads "?" as one code point
// and "[" as the start of a class, where the file list takes one UTF-16 unit and a plain "[".
//
// The pattern is already case-folded; the text is too, or, with FoldAscii, is plain ASCII and
// folded unit by unit as it is read, so a listing of a million names builds no folded copies.
// Backtracks to the last "*" only, which is enough for wildcards without character classes.
template <bool FoldAscii> bool WildcardMatch(QStringView pattern, QStringView text)
{
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (t < text.size()) {
        // A "*" is always a wildcard, even facing a "*" in the name.
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeAt = t;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' ||
                    pattern[p].unicode() ==
                        (FoldAscii ? AsciiFolded(text[t].unicode()) : text[t].unicode()))) {
            ++p;
            ++t;
        } else if (starAt >= 0) {
            p = starAt + 1;
            t = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// Whether text ends with the folded units of tail; with FoldAscii, text is folded as it is
// read. A pattern's usual "*.jpg" is matched so, in as many steps as its own text has,
// however long the name: a camera's names are longer than most.
template <bool FoldAscii> bool EndsWithFolded(QStringView text, QStringView tail)
{
    if (text.size() < tail.size())
        return false;
    const QStringView end = text.last(tail.size());
    for (qsizetype i = 0; i < tail.size(); ++i) {
        const char16_t unit = end[i].unicode();
        if ((FoldAscii ? AsciiFolded(unit) : unit) != tail[i].unicode())
            return false;
    }
    return true;
}

bool IsAnyThenText(QStringView piece)
{
    return piece.startsWith(u'*') && !piece.mid(1).contains(u'*') && !piece.contains(u'?');
}

bool HasThreeLetterExtension(QStringView piece)
{
    const qsizetype dot = piece.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QStringView extension = piece.mid(dot + 1);
    return extension.size() == 3 && !extension.contains(u'*');
}

// The name with its extension cut to three characters, or an empty view when it has no
// longer extension.
QStringView ShortExtensionForm(QStringView name)
{
    // Looked for from the end, where the dot of a picture's name is a few units away.
    const char16_t *units = name.utf16();
    qsizetype dot = name.size() - 1;
    while (dot >= 0 && units[dot] != u'.')
        --dot;
    if (dot < 0 || name.size() - dot - 1 <= 3)
        return {};
    return name.left(dot + 4);
}

} // namespace

FilePattern::FilePattern(QStringView text)
{
    for (QStringView piece : text.split(u';')) {
        piece = piece.trimmed();
        if (piece.isEmpty())
            continue;
        m_pieces.append({piece.toString().toCaseFolded(), HasThreeLetterExtension(piece),
                         IsAnyThenText(piece)});
    }
}

bool FilePattern::matches(QStringView name) const
{
    if (m_pieces.isEmpty())
        return false;
    if (IsAscii(name))
        return matchesFolded<true>(name);
    return matchesFolded<false>(name.toString().toCaseFolded());
}

template <bool FoldAscii> bool FilePattern::matchesFolded(QStringView name) const
{
    const QStringView shortForm = ShortExtensionForm(name);
    for (const Piece &piece : m_pieces) {
        if (piece.anyThenText) {
            const QStringView tail = QStringView(piece.folded).mid(1);
            if (EndsWithFolded<FoldAscii>(name, tail) ||
                (piece.threeLetterExtension && !shortForm.isEmpty() &&
                 EndsWithFolded<FoldAscii>(shortForm, tail)))
                return true;
            continue;
        }
        if (WildcardMatch<FoldAscii>(piece.folded, name))
            return true;
        if (piece.threeLetterExtension && !shortForm.isEmpty() &&
            WildcardMatch<FoldAscii>(piece.folded, shortForm))
            return true;
    }
    return false;
}

} // namespace vornel
