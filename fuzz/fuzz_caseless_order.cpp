// The caseless order of any names, held in a list of strings or in the compact store, is the
// order of a plain sort of their case-folded copies, ties by the exact name; also when the
// names are copied often enough under a shared prefix that the sort takes its other ways.
#include "fuzz_support.h"
#include "shared/file_names.h"
#include "shared/subfolders.h"

#include <QStringList>

#include <algorithm>

using namespace vornel;
using namespace vornel::fuzz;
using namespace Qt::StringLiterals;

namespace {

QStringList Expected(QStringList names)
{
    QList<std::pair<QString, QString>> folded;
    for (const QString &name : std::as_const(names))
        folded.append({name.toCaseFolded(), name});
    std::sort(folded.begin(), folded.end());
    QStringList order;
    for (const auto &[key, name] : std::as_const(folded))
        order.append(name);
    return order;
}

void Check(const QStringList &names, const QString &input)
{
    const QStringList expected = Expected(names);
    QStringList sorted = names;
    SortNamesCaseless(sorted);
    if (sorted != expected)
        Fail("a list of strings sorted out of order", input, sorted.join(u'/'));
    FileNames held;
    for (const QString &name : names)
        held.append(name);
    held.sortCaseless();
    if (held.toStringList() != expected)
        Fail("the compact store sorted out of order", input, held.toStringList().join(u'/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Names are separated by "/", which no file name holds.
    const QString input = TextFrom(data, size);
    const QStringList names = input.split(u'/');
    Check(names, input);
    // Each name again under camera prefixes and numbers, past the size where the sort works
    // through a radix of its heads.
    if (names.size() <= 8) {
        QStringList many;
        for (int i = 0; many.size() < 4200; ++i) {
            for (const QString &name : names)
                many.append((i % 2 ? u"IMG_%1"_s : u"img_%1"_s).arg(i % 700, 6, 10, QChar(u'0')) +
                            name);
        }
        Check(many, input);
    }
    return 0;
}
