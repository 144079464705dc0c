#pragma once

#include "shared/ascii_text.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace vornel {

namespace caseless_detail {

struct FoldedView
{
    QStringView text;
    bool foldAscii;

    char16_t at(qsizetype i) const
    {
        return foldAscii ? AsciiFolded(text[i].unicode()) : text[i].unicode();
    }
};

// One number per name: its position in the list in the low bits, and above them as many of
// its first case-folded units as fit, seven bits each, so most comparisons of a large folder
// compare numbers held in the sort's own array and never reach the names on the heap. ASCII
// names are folded unit by unit as they are read; the rare other names, whose units do not fit
// seven bits, get a folded copy in a side table and the head that says "compare the texts".
class SortKeys
{
public:
    explicit SortKeys(qsizetype count)
    {
        while ((quint64(1) << m_indexBits) <= quint64(count))
            ++m_indexBits;
        m_headUnits = (64 - m_indexBits) / 7;
        m_unknownHead = (quint64(1) << (7 * m_headUnits)) - 1;
    }

    quint64 key(qsizetype index, QStringView name)
    {
        quint64 head = 0;
        if (IsAscii(name)) {
            const qsizetype n = qMin(name.size(), m_headUnits);
            for (qsizetype u = 0; u < n; ++u)
                head |= quint64(AsciiFolded(name[u].unicode())) << (7 * (m_headUnits - 1 - u));
        } else {
            m_others.insert(quint64(index), name.toString().toCaseFolded());
            head = m_unknownHead;
        }
        return head << m_indexBits | quint64(index);
    }

    qsizetype index(quint64 key) const { return qsizetype(key & indexMask()); }
    quint64 head(quint64 key) const { return key >> m_indexBits; }
    // Whether the heads of two keys order them by their first units. An ASCII name whose first
    // units give the unknown head (all DEL) is compared by its text too, which is as right.
    bool headsTell(quint64 a, quint64 b) const
    {
        return head(a) != m_unknownHead && head(b) != m_unknownHead;
    }
    qsizetype headUnits() const { return m_headUnits; }

    // The name of the key as compared: folded unit by unit for ASCII, else its folded copy.
    FoldedView view(QStringView name, quint64 key) const
    {
        const auto other = m_others.constFind(quint64(index(key)));
        return other == m_others.cend() ? FoldedView{name, true} : FoldedView{*other, false};
    }

private:
    quint64 indexMask() const { return (quint64(1) << m_indexBits) - 1; }

    int m_indexBits = 1;
    qsizetype m_headUnits = 0;
    quint64 m_unknownHead = 0;
    QHash<quint64, QString> m_others;
};

} // namespace caseless_detail

// The positions 0 to count - 1 in the order the lists show their names: letter case ignored,
// ties by the exact name. nameAt(i) gives the i-th name as a QStringView.
template <typename NameAt> std::vector<quint64> CaselessOrder(qsizetype count, const NameAt &nameAt)
{
    // Measured on a folder of a million names: a case-folded copy of every name and a sort
    // comparing those copies took most of the time of showing the list, and as much memory
    // as the names themselves. The keys are as small as they can be, since they are alive
    // beside every name of the list.
    caseless_detail::SortKeys sortKeys(count);
    std::vector<quint64> keys(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        keys[size_t(i)] = sortKeys.key(i, nameAt(i));
    // Names hold no zero unit, so a shorter name's zero padding sorts it first, as a compare
    // of the texts does.
    std::sort(keys.begin(), keys.end(), [&nameAt, &sortKeys](quint64 a, quint64 b) {
        const bool heads = sortKeys.headsTell(a, b);
        if (heads && sortKeys.head(a) != sortKeys.head(b))
            return sortKeys.head(a) < sortKeys.head(b);
        const QStringView nameA = nameAt(sortKeys.index(a));
        const QStringView nameB = nameAt(sortKeys.index(b));
        const caseless_detail::FoldedView x = sortKeys.view(nameA, a);
        const caseless_detail::FoldedView y = sortKeys.view(nameB, b);
        const qsizetype n = qMin(x.text.size(), y.text.size());
        for (qsizetype i = heads ? sortKeys.headUnits() : 0; i < n; ++i) {
            const char16_t cx = x.at(i);
            const char16_t cy = y.at(i);
            if (cx != cy)
                return cx < cy;
        }
        if (x.text.size() != y.text.size())
            return x.text.size() < y.text.size();
        return nameA < nameB;
    });
    for (quint64 &key : keys)
        key = quint64(sortKeys.index(key));
    return keys;
}

} // namespace vornel
