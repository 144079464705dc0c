// Laying out the command line's help for a terminal: its width counted in the terminal's
// columns, its lines broken where English and Japanese allow.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace vornel {

// The columns a terminal is assumed to have.
inline constexpr int HelpWidth = 80;

// One row of a help table: what is typed (say "-h, --help") and what it does.
struct HelpRow
{
    QString names;
    QString description;
};

// A titled table of rows, such as the options or the arguments.
struct HelpSection
{
    QString title;
    QList<HelpRow> rows;
};

// The columns text takes on a terminal: as wcwidth says in the C library's locale (two for a
// wide Japanese character, none for a combining mark); a character the locale cannot show
// counts as it would in a Unicode locale.
int DisplayWidth(QStringView text);

// text broken into lines of at most `width` columns, without their trailing spaces. A line
// ends, of the places that leave it at least a third full, best after a Japanese comma or
// full stop, then after a space, then where a word in kanji or katakana follows kana; failing
// those, at the last place between two Japanese characters. It never ends before a closing
// bracket, a small kana, a prolonged sound mark or punctuation, nor after an opening bracket;
// a word longer than a line is cut where the line ends.
QStringList WrapToWidth(QStringView text, int width);

// The whole help: the usage lines and the description, each wrapped, then each section under
// its title, its names indented by two columns and the descriptions in one column for every
// section, two columns after the widest names (or on the next line when a row's names reach
// past a third of the width), their continuation lines in that column. No line is wider
// than `width`.
QString FormatHelp(const QString &usage, const QString &description,
                   const QList<HelpSection> &sections, int width = HelpWidth);

} // namespace vornel
