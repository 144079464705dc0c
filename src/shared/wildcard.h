// The file list's patterns: wildcards separated by ";", letter case ignored.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace vornel {

// A file list pattern: wildcards separated by ";", "*" for any run of characters and "?" for
// one, letter case ignored. A wildcard whose extension has three characters also takes longer
// extensions that begin with them ("*.jpe" takes x.jpeg, "*.htm" takes index.html), the way
// the classic 8.3 short names matched. Empty pieces are ignored; with none, nothing matches.
class FilePattern
{
public:
    FilePattern() = default;
    explicit FilePattern(QStringView text);

    bool matches(QStringView name) const;
    bool isEmpty() const { return m_pieces.isEmpty(); }

private:
    template <bool FoldAscii> bool matchesFolded(QStringView name) const;

    struct Piece
    {
        QString folded;
        bool threeLetterExtension = false;
        // "*" and then plain text, as "*.jpg": matched by the name's end alone.
        bool anyThenText = false;
    };
    QList<Piece> m_pieces;
};

} // namespace vornel
