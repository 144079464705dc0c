// The order the lists show names in, letter case ignored, computed without case-folded copies
// of the names.
#pragma once

#include "shared/ascii_text.h"

#include <QAnyStringView>
#include <QHash>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QUtf8StringView>

#include <algorithm>
#include <vector>

namespace vornel {

namespace caseless_detail {

// The units of a name as it is held: UTF-16, or a byte each.
inline const char16_t *UnitsOf(QStringView name)
{
    return name.utf16();
}
inline const uchar *UnitsOf(QLatin1StringView name)
{
    return reinterpret_cast<const uchar *>(name.data());
}
inline const uchar *UnitsOf(QUtf8StringView name)
{
    return reinterpret_cast<const uchar *>(name.data());
}

inline bool IsAsciiName(QAnyStringView name)
{
    return name.visit([](auto view) {
        const auto *unit = UnitsOf(view);
        for (qsizetype i = 0; i < view.size(); ++i) {
            if (unit[i] >= 0x80)
                return false;
        }
        return true;
    });
}

// A name as the order reads it: an ASCII name as it is held, folded unit by unit as it is
// read; any other as its folded copy.
struct FoldedView
{
    QAnyStringView held;
    QStringView folded;
    bool ascii;
};

// A run of folded units from some place in a name, packed into the high bits of a number so
// that the numbers order as the texts from that place do.
struct Head
{
    quint64 bits;
    qsizetype units; // how many units it holds; names with equal heads hold as many
};

// One number per name: its position in the list in the low bits, and above them as many of its
// folded units, from the place the sort has reached, as fit. Each ASCII unit takes seven bits;
// any other unit takes a mark above every ASCII code and its sixteen bits. Where the next unit
// does not fit, the rest is ones, above a name that ends there or goes on in ASCII; where the
// name ends, the rest is zeros, below every unit. So equal heads are equal texts as far as
// they reach, and hold as many units. The rare names that are not ASCII get a folded copy in a
// side table, looked up only when the folder has any.
class SortKeys
{
public:
    explicit SortKeys(qsizetype count)
    {
        while ((quint64(1) << m_indexBits) <= quint64(count))
            ++m_indexBits;
        m_headBits = 64 - m_indexBits;
        m_asciiUnits = m_headBits / AsciiBits;
        // Every head takes at least one unit, so each round of the sort gets further.
        Q_ASSERT(m_headBits >= OtherBits);
        m_count = count;
    }

    // Makes the folded copy of a name that needs one; called once per name before any view.
    void prepare(qsizetype index, QAnyStringView name)
    {
        if (IsAsciiName(name))
            return;
        if (m_isOther.empty())
            m_isOther.resize(size_t(m_count));
        m_isOther[size_t(index)] = true;
        m_others.insert(index, name.toString().toCaseFolded());
    }

    FoldedView view(qsizetype index, QAnyStringView name) const
    {
        if (m_isOther.empty() || !m_isOther[size_t(index)])
            return {name, {}, true};
        return {name, *m_others.constFind(index), false};
    }

    Head head(const FoldedView &name, qsizetype from) const
    {
        if (!name.ascii)
            return otherHead(name.folded, from);
        return name.held.visit(
            [this, from](auto view) { return asciiHead(UnitsOf(view), view.size(), from); });
    }

    quint64 key(quint64 headBits, qsizetype index) const
    {
        return headBits << m_indexBits | quint64(index);
    }
    qsizetype index(quint64 key) const
    {
        return qsizetype(key & ((quint64(1) << m_indexBits) - 1));
    }
    quint64 headBits(quint64 key) const { return key >> m_indexBits; }
    int indexBits() const { return m_indexBits; }

private:
    static constexpr int AsciiBits = 7;
    static constexpr int OtherBits = AsciiBits + 16;
    static constexpr quint64 OtherMark = 0x7f;

    // Folded ASCII units hold no capital letter: their codes close the gap, and start at one so
    // that even a zero unit sorts above the end of a name.
    static quint64 AsciiCode(char16_t folded)
    {
        return folded < u'A' ? quint64(folded) + 1 : quint64(folded) - 25;
    }

    static quint64 Rest(quint64 bits, int rest, bool more)
    {
        bits <<= rest;
        return more ? bits | ((quint64(1) << rest) - 1) : bits;
    }

    template <typename Unit> Head asciiHead(const Unit *text, qsizetype size, qsizetype from) const
    {
        const qsizetype left = size - from;
        const qsizetype units = qMin(left, m_asciiUnits);
        const Unit *unit = text + from;
        quint64 bits = 0;
        for (qsizetype u = 0; u < units; ++u)
            bits = bits << AsciiBits | AsciiCode(AsciiFolded(unit[u]));
        return {Rest(bits, m_headBits - int(units) * AsciiBits, left > units), units};
    }

    Head otherHead(QStringView folded, qsizetype from) const
    {
        quint64 bits = 0;
        int used = 0;
        qsizetype at = from;
        for (; at < folded.size(); ++at) {
            const char16_t unit = folded[at].unicode();
            const bool ascii = unit < 0x80;
            const int width = ascii ? AsciiBits : OtherBits;
            if (used + width > m_headBits)
                break;
            bits = bits << width | (ascii ? AsciiCode(AsciiFolded(unit)) : OtherMark << 16 | unit);
            used += width;
        }
        return {Rest(bits, m_headBits - used, at < folded.size()), at - from};
    }

    int m_indexBits = 1;
    int m_headBits = 0;
    qsizetype m_asciiUnits = 0;
    qsizetype m_count = 0;
    std::vector<bool> m_isOther; // empty while every name is ASCII
    QHash<qsizetype, QString> m_others;
};

// Orders keys by their heads, equal heads in the order they came: a radix sort over the
// heads' bits in rounds of up to twelve, a round skipped when every key has the same digit,
// through a spare array as large as the range. With it the order of a folder of 100,000
// names took 60 % of its time with std::sort. Small ranges, where clearing the counts costs more
// than it saves, take std::sort, which orders equal heads by their positions, as they came; so do
// ranges beyond a bound: measured on a million names, the spare of the whole list, freed, left the
// process 35 MB larger after the album's pass that followed (the allocator then keeps freed blocks
// of that size), more than the names themselves.
class HeadSorter
{
public:
    explicit HeadSorter(int indexBits) : m_indexBits(indexBits)
    {
        const int headBits = 64 - indexBits;
        m_passes = (headBits + 11) / 12;
        m_width = (headBits + m_passes - 1) / m_passes;
    }

    void sort(quint64 *first, quint64 *last)
    {
        const size_t n = size_t(last - first);
        if (n < RadixFrom || n > RadixUpTo) {
            std::sort(first, last);
            return;
        }
        if (m_spare.size() < n)
            m_spare.resize(n);
        const size_t buckets = size_t(1) << m_width;
        m_counts.assign(size_t(m_passes) * buckets, 0);
        const quint64 mask = buckets - 1;
        for (const quint64 *key = first; key != last; ++key) {
            const quint64 head = *key >> m_indexBits;
            for (int p = 0; p < m_passes; ++p)
                ++m_counts[size_t(p) * buckets + ((head >> (p * m_width)) & mask)];
        }
        quint64 *from = first;
        quint64 *to = m_spare.data();
        for (int p = 0; p < m_passes; ++p) {
            size_t *counts = m_counts.data() + size_t(p) * buckets;
            const int shift = m_indexBits + p * m_width;
            if (counts[(*first >> shift) & mask] == n)
                continue;
            size_t sum = 0;
            for (size_t b = 0; b < buckets; ++b) {
                const size_t c = counts[b];
                counts[b] = sum;
                sum += c;
            }
            for (const quint64 *key = from; key != from + n; ++key)
                to[counts[(*key >> shift) & mask]++] = *key;
            std::swap(from, to);
        }
        if (from != first)
            std::copy(from, from + n, first);
    }

private:
    static constexpr size_t RadixFrom = 4096;
    static constexpr size_t RadixUpTo = size_t(1) << 17;

    int m_indexBits;
    int m_passes;
    int m_width;
    std::vector<quint64> m_spare;
    std::vector<size_t> m_counts;
};

} // namespace caseless_detail

// Where a name is about to be read, for a store that can fetch it ahead: far ahead the place
// that says where its units are, nearer the units themselves.
enum class ReadSoon
{
    Place,
    Units
};

struct NoReadAhead
{
    void operator()(qsizetype, ReadSoon) const {}
};

// The positions 0 to count - 1 in the order the lists show their names: letter case ignored,
// ties by the exact name. nameAt(i) gives the i-th name as it is held, UTF-16 or Latin-1 (or
// UTF-8), as a QStringView, QLatin1StringView or QAnyStringView; readAhead(i, soon),
// when given, is told of names about to be read out of their stored order.
template <typename NameAt, typename ReadAhead = NoReadAhead>
std::vector<quint64> CaselessOrder(qsizetype count, const NameAt &nameAt,
                                   const ReadAhead &readAhead = {})
{
    // Measured on a folder of a million names: a case-folded copy of every name and a sort
    // comparing those copies took most of the time of showing the list, and as much memory
    // as the names themselves. The sort orders numbers held in its own array, each some
    // folded units of a name, and never reads the names on the heap while it sorts. Names
    // that share their first units, as a camera's do, are sorted again by their next units,
    // run by run of equal heads: what names share costs one more round over them, not a
    // compare of their texts in every step of the sort.
    caseless_detail::SortKeys sortKeys(count);
    std::vector<quint64> keys(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QAnyStringView name = nameAt(i);
        sortKeys.prepare(i, name);
        keys[size_t(i)] = sortKeys.key(sortKeys.head(sortKeys.view(i, name), 0).bits, i);
    }
    const auto viewOf = [&nameAt, &sortKeys](quint64 key) {
        const qsizetype index = sortKeys.index(key);
        return sortKeys.view(index, nameAt(index));
    };
    // Each range holds names whose folded texts are equal up to `from`, its keys holding
    // their heads from there.
    struct Range
    {
        quint64 *begin;
        quint64 *end;
        qsizetype from;
    };
    std::vector<Range> ranges{{keys.data(), keys.data() + keys.size(), 0}};
    caseless_detail::HeadSorter sorter(sortKeys.indexBits());
    while (!ranges.empty()) {
        const Range range = ranges.back();
        ranges.pop_back();
        // Equal heads keep the order of their positions, so each run's names are read in the
        // order they are stored in.
        sorter.sort(range.begin, range.end);
        for (quint64 *run = range.begin; run != range.end;) {
            const quint64 head = sortKeys.headBits(*run);
            quint64 *runEnd = run + 1;
            while (runEnd != range.end && sortKeys.headBits(*runEnd) == head)
                ++runEnd;
            if (runEnd - run > 1 && head == 0) {
                // Names that are equal when folded, and end here: by their exact texts.
                std::sort(run, runEnd, [&nameAt, &sortKeys](quint64 a, quint64 b) {
                    return QAnyStringView::compare(nameAt(sortKeys.index(a)),
                                                   nameAt(sortKeys.index(b))) < 0;
                });
            } else if (runEnd - run > 1) {
                const qsizetype from = range.from + sortKeys.head(viewOf(*run), range.from).units;
                // The run's names lie far apart in the store: each is asked for ahead, so
                // that reading them waits for memory once per run, not once per name.
                constexpr qsizetype placeAhead = 16;
                constexpr qsizetype unitsAhead = 8;
                for (quint64 *key = run; key != runEnd; ++key) {
                    if (runEnd - key > placeAhead)
                        readAhead(sortKeys.index(key[placeAhead]), ReadSoon::Place);
                    if (runEnd - key > unitsAhead)
                        readAhead(sortKeys.index(key[unitsAhead]), ReadSoon::Units);
                    const qsizetype index = sortKeys.index(*key);
                    *key = sortKeys.key(sortKeys.head(viewOf(*key), from).bits, index);
                }
                ranges.push_back({run, runEnd, from});
            }
            run = runEnd;
        }
    }
    for (quint64 &key : keys)
        key = quint64(sortKeys.index(key));
    return keys;
}

} // namespace vornel
