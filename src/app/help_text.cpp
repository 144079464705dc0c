// Laying out the command line's help for a terminal: its width counted in the terminal's
// columns, its lines broken where English and Japanese allow.
#include "app/help_text.h"

#include <algorithm>
#include <cwchar>
#include <vector>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// East Asian wide and fullwidth characters, as Unicode lists them: what a Unicode locale's
// wcwidth counts as two columns.
bool IsWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

int CharacterWidth(char32_t c)
{
    const int width = wcwidth(wchar_t(c));
    if (width >= 0)
        return width;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return 0;
    return IsWide(c) ? 2 : 1;
}

bool Contains(QStringView set, char32_t c)
{
    return c <= 0xFFFF && set.contains(QChar(char16_t(c)));
}

// What may not start a line: closing brackets, punctuation, small kana, the prolonged sound
// mark and the iteration marks.
bool NoBreakBefore(char32_t c)
{
    return Contains(u")]}>,.:;!?、。，．・：；？！゛゜ヽヾゝゞ々ー）］｝」』】〕〉》〙〗〟’”…‥"
                    u"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ",
                    c);
}

// What may not end a line: opening brackets.
bool NoBreakAfter(char32_t c)
{
    return Contains(u"([{<（［｛「『【〔〈《〘〖〝‘“", c);
}

bool EndsClause(char32_t c)
{
    return Contains(u"、。，．", c);
}

struct Character
{
    char32_t code;
    int width;
    qsizetype start; // in the text, in UTF-16 units
};

bool IsHiragana(char32_t c)
{
    return c >= 0x3041 && c <= 0x309F;
}

bool IsKanjiOrKatakana(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x30A1 && c <= 0x30FA);
}

// How good a place before a character is to start a line.
enum class Break
{
    None,
    BetweenCharacters, // between two Japanese characters
    Word,              // where a word in kanji or katakana follows the kana that end the last one
    Space,             // after a space
    Clause             // after a Japanese comma or full stop
};

Break BreakBefore(const Character &before, const Character &at)
{
    if (at.code == u' ')
        return Break::None;
    if (before.code == u' ')
        return Break::Space;
    if (NoBreakBefore(at.code) || NoBreakAfter(before.code))
        return Break::None;
    if (EndsClause(before.code))
        return Break::Clause;
    if (IsHiragana(before.code) && IsKanjiOrKatakana(at.code))
        return Break::Word;
    if (IsWide(before.code) || IsWide(at.code))
        return Break::BetweenCharacters;
    return Break::None;
}

QString Spaces(int count)
{
    return QString(qMax(0, count), u' ');
}

} // namespace

int DisplayWidth(QStringView text)
{
    int width = 0;
    for (const char32_t code : text.toUcs4())
        width += CharacterWidth(code);
    return width;
}

QStringList WrapToWidth(QStringView text, int width)
{
    std::vector<Character> characters;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype start = i;
        char32_t code = text.at(i++).unicode();
        if (QChar::isHighSurrogate(code) && i < text.size() && text.at(i).isLowSurrogate())
            code = QChar::surrogateToUcs4(char16_t(code), text.at(i++).unicode());
        characters.push_back({code, CharacterWidth(code), start});
    }
    const size_t count = characters.size();
    const auto startOf = [&](size_t i) { return i < count ? characters[i].start : text.size(); };
    const auto skipSpaces = [&](size_t i) {
        while (i < count && characters[i].code == u' ')
            ++i;
        return i;
    };
    QStringList lines;
    size_t start = skipSpaces(0);
    while (start < count) {
        // The line's columns up to each character, spaces at its end not counted.
        int columns = 0;
        int shown = 0;
        size_t end = start; // after the last character that still fits
        // The furthest place of each kind to start the next line, and the columns before it.
        size_t best[5] = {start, start, start, start, start};
        int bestColumns[5] = {};
        for (size_t i = start; i < count; ++i) {
            if (i > start) {
                const auto kind = size_t(BreakBefore(characters[i - 1], characters[i]));
                best[kind] = i;
                bestColumns[kind] = shown;
            }
            columns += characters[i].width;
            if (characters[i].code != u' ')
                shown = columns;
            if (shown > width)
                break;
            end = i + 1;
        }
        // The best kind of place that leaves the line at least a third full, else any place,
        // else the line's end.
        size_t next = end;
        if (end < count) {
            next = 0;
            for (const Break kind : {Break::Clause, Break::Space, Break::Word}) {
                const auto k = size_t(kind);
                if (next == 0 && best[k] > start && 3 * bestColumns[k] >= width)
                    next = best[k];
            }
            if (next == 0) {
                next = *std::max_element(best + 1, best + 5);
            }
            if (next <= start)
                next = std::max(end, start + 1); // a word wider than the line
        }
        QStringView line = text.mid(startOf(start), startOf(next) - startOf(start));
        while (line.endsWith(u' '))
            line.chop(1);
        lines.append(line.toString());
        start = skipSpaces(next);
    }
    return lines;
}

QString FormatHelp(const QString &usage, const QString &description,
                   const QList<HelpSection> &sections, int width)
{
    int widest = 0;
    for (const HelpSection &section : sections) {
        for (const HelpRow &row : section.rows)
            widest = qMax(widest, DisplayWidth(row.names));
    }
    const int column = qMin(2 + widest + 2, width / 3);

    QString text;
    // A usage line after the first keeps its indent, so the commands stand under each other.
    for (const QString &usageLine : usage.split(u'\n')) {
        qsizetype indent = 0;
        while (indent < usageLine.size() && usageLine.at(indent) == u' ')
            ++indent;
        for (const QString &line :
             WrapToWidth(QStringView(usageLine).sliced(indent), width - int(indent)))
            text += Spaces(int(indent)) + line + u'\n';
    }
    for (const QString &line : WrapToWidth(description, width))
        text += line + u'\n';
    for (const HelpSection &section : sections) {
        text += u'\n' + section.title + u'\n';
        for (const HelpRow &row : section.rows) {
            QString line = u"  "_s + row.names;
            const int used = 2 + DisplayWidth(row.names);
            const QStringList wrapped = WrapToWidth(row.description, width - column);
            if (used + 2 > column && !wrapped.isEmpty()) {
                text += line + u'\n';
                line = Spaces(column);
            } else if (!wrapped.isEmpty()) {
                line += Spaces(column - used);
            }
            for (qsizetype i = 0; i < wrapped.size(); ++i)
                text += (i == 0 ? line : Spaces(column)) + wrapped.at(i) + u'\n';
            if (wrapped.isEmpty())
                text += line + u'\n';
        }
    }
    return text;
}

} // namespace vornel
