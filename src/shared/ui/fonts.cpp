// The fonts the windows name, matched to the installed families that stand in for them.
#include "shared/ui/fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

#include <utility>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

// The design's font names and the installed family that stands in for each, found once.
QHash<QString, QString> &ResolvedFaces()
{
    static QHash<QString, QString> faces;
    return faces;
}

} // namespace

void InstallFontSubstitutions()
{
    const QStringList gothic{u"IPAGothic"_s, u"IPAゴシック"_s, u"Noto Sans Mono CJK JP"_s,
                             u"VL Gothic"_s, u"Noto Sans CJK JP"_s};
    const QStringList proportional{u"IPAPGothic"_s, u"IPA Pゴシック"_s, u"Noto Sans CJK JP"_s,
                                   u"VL PGothic"_s, u"IPAGothic"_s};
    // The small Latin captions take the proportional gothic, whose Latin letters are those of
    // a Japanese desktop's small text: the same face on every machine the package's fonts are
    // on, and no third font file opened for the window's first frame.
    const QList<std::pair<QString, QStringList>> substitutions{
        {u"ＭＳ ゴシック"_s, gothic},
        {u"ＭＳ Ｐゴシック"_s, proportional},
        {u"Small Fonts"_s, proportional},
        {u"Comic Sans MS"_s, QStringList{u"Comic Neue"_s} + proportional}};
    // Every font made afterwards names the installed family itself, so each text's font is
    // matched once instead of walking the substitutes that are not installed.
    const QStringList installed = QFontDatabase::families();
    for (const auto &[face, candidates] : substitutions) {
        QFont::insertSubstitutions(face, candidates);
        if (installed.contains(face))
            continue;
        for (const QString &candidate : candidates) {
            if (installed.contains(candidate)) {
                ResolvedFaces().insert(face, candidate);
                break;
            }
        }
    }
}

QFont ToolkitFont(const QString &face, qreal points, bool bold)
{
    QFont font(ResolvedFaces().value(face, face));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace vornel
