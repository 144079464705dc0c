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

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <type_traits>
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

// Folded ASCII units hold no capital letter: their codes close the gap, and start at one so
// that even a zero unit sorts above the end of a name.
inline quint64 AsciiCode(char16_t folded)
{
    return folded < u'A' ? quint64(folded) + 1 : quint64(folded) - 25;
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

    // Makes the folded copy of a name that is not ASCII; called once for each such name before
    // any view.
    void prepareOther(qsizetype index, QAnyStringView name)
    {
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

// The first round's heads: each of the names' first places takes as many bits as the folded
// units found there across the list need, coded in their order, and the end of a name below
// every unit. Names that share their first letters, as a camera's do, spend no bits there, so
// their numbers fit the same head and one round orders them: measured on a million names in
// four cameras' spellings, sorting again by the next units took as long as the first round.
// A place where a name holds a unit beyond ASCII, and every place after it, is left to the
// later rounds.
class PlaceCodes
{
public:
    static constexpr int MaxPlaces = 32;

    // Notes the units of a name as it is held, once for each name before the layout; false,
    // noting nothing, when the name is not ASCII.
    bool noteHeld(QAnyStringView name)
    {
        return name.visit([this](auto view) {
            const auto *text = UnitsOf(view);
            if constexpr (std::is_same_v<decltype(view), QStringView>) {
                if (!IsAscii(view))
                    return false;
            } else if (!IsAscii(QByteArrayView(view.data(), view.size()))) {
                return false;
            }
            noteAscii(text, qMin(view.size(), qsizetype(MaxPlaces)), view.size());
            return true;
        });
    }

    // The same for the folded copy of a name that is not ASCII: its ASCII start.
    void noteFolded(QStringView folded)
    {
        const char16_t *text = folded.utf16();
        const qsizetype places = qMin(folded.size(), qsizetype(MaxPlaces));
        qsizetype ascii = 0;
        while (ascii < places && text[ascii] < 0x80)
            ++ascii;
        if (ascii < places)
            m_otherFrom = qMin(m_otherFrom, ascii);
        noteAscii(text, ascii, folded.size());
    }

    // Gives the places their bits, as many places as fit in headBits.
    void layOut(int headBits)
    {
        const int limit = int(qMin(qMin(m_otherFrom, m_longest), qsizetype(MaxPlaces)));
        int used = 0;
        for (m_places = 0; m_places < limit; ++m_places) {
            const int p = m_places;
            // The units seen, folded: a capital letter counts as its small one.
            std::array<bool, 128> seen{};
            for (int unit = 0; unit < 128; ++unit) {
                if (m_seen[size_t(p)][size_t(unit)])
                    seen[AsciiFolded(char16_t(unit))] = true;
            }
            const bool ends = p >= m_shortest;
            int rank = ends ? 1 : 0;
            std::array<quint8, 128> ranks{};
            for (int unit = 0; unit < 128; ++unit) {
                if (seen[unit])
                    ranks[unit] = quint8(rank++);
            }
            const int width = rank <= 1 ? 0 : int(std::bit_width(unsigned(rank - 1)));
            if (used + width > headBits)
                break;
            m_widths[p] = width;
            for (int unit = 0; unit < 128; ++unit)
                m_ranks[p][unit] = ranks[AsciiFolded(char16_t(unit))];
            used += width;
        }
        // Each place's codes shifted to where they go in the head, so that a head is the OR
        // of its places' entries: no chain of shifts from one place to the next.
        m_shifted.assign(size_t(m_places) * 128, 0);
        int shift = used;
        for (int p = 0; p < m_places; ++p) {
            shift -= m_widths[p];
            for (int unit = 0; unit < 128; ++unit)
                m_shifted[size_t(p) * 128 + size_t(unit)] = quint64(m_ranks[p][unit]) << shift;
        }
    }

    // How many places the heads hold.
    qsizetype places() const { return m_places; }

    quint64 head(const FoldedView &name) const
    {
        if (!name.ascii)
            return headOf(name.folded.utf16(), name.folded.size());
        return name.held.visit([this](auto view) { return headOf(UnitsOf(view), view.size()); });
    }

private:
    // The first `places` units, which are ASCII, of a name of `size` units.
    template <typename Unit> void noteAscii(const Unit *text, qsizetype places, qsizetype size)
    {
        m_shortest = qMin(m_shortest, size);
        m_longest = qMax(m_longest, size);
        // Plain stores: a bit set in a word shared by every name would make each name wait
        // for the last one's store.
        for (qsizetype p = 0; p < places; ++p)
            m_seen[size_t(p)][size_t(text[p])] = 1;
    }

    // A name's units in the places laid out are ASCII; past its end a place codes as zero.
    template <typename Unit> quint64 headOf(const Unit *text, qsizetype size) const
    {
        const quint64 *shifted = m_shifted.data();
        const qsizetype places = qMin(size, qsizetype(m_places));
        quint64 bits = 0;
        for (qsizetype p = 0; p < places; ++p)
            bits |= shifted[size_t(p) * 128 + size_t(text[p])];
        return bits;
    }

    std::array<std::array<quint8, 128>, MaxPlaces> m_seen{};
    std::array<std::array<quint8, 128>, MaxPlaces> m_ranks{};
    std::vector<quint64> m_shifted; // per place laid out, per unit: its code in the head
    std::array<int, MaxPlaces> m_widths{};
    qsizetype m_shortest = std::numeric_limits<qsizetype>::max();
    qsizetype m_longest = 0;
    qsizetype m_otherFrom = MaxPlaces;
    int m_places = 0;
};

// Room for a second copy of the keys. A large one is mapped from the system and given back
// whole when the sort ends: measured on a million names, the same room taken from the heap and
// freed left the process 35 MB larger after the album's pass that followed (having seen a block
// that large freed, the allocator then keeps freed blocks of that size), more than the names
// themselves.
class SpareKeys
{
public:
    SpareKeys() = default;
    SpareKeys(const SpareKeys &) = delete;
    SpareKeys &operator=(const SpareKeys &) = delete;
    ~SpareKeys() { unmap(); }

    // Room for n keys, or null when the system has none to give.
    quint64 *reserve(size_t n)
    {
        if (n <= HeapUpTo) {
            if (m_heap.size() < n)
                m_heap.resize(n);
            return m_heap.data();
        }
        if (m_mappedKeys < n) {
            unmap();
            void *room = mmap(nullptr, n * sizeof(quint64), PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (room == MAP_FAILED)
                return nullptr;
            m_mapped = static_cast<quint64 *>(room);
            m_mappedKeys = n;
        }
        return m_mapped;
    }

private:
    static constexpr size_t HeapUpTo = size_t(1) << 17;

    void unmap()
    {
        if (m_mapped)
            munmap(m_mapped, m_mappedKeys * sizeof(quint64));
        m_mapped = nullptr;
        m_mappedKeys = 0;
    }

    std::vector<quint64> m_heap;
    quint64 *m_mapped = nullptr;
    size_t m_mappedKeys = 0;
};

// Orders keys by their heads, equal heads in the order they came: a radix sort over the
// heads' bits in rounds of up to twelve, a round skipped when every key has the same digit,
// through a spare array as large as the range. With it the order of a folder of 100,000
// names took 60 % of its time with std::sort, and the first round over a million names a
// third of the time std::sort took. Small ranges, where clearing the counts costs more than it
// saves, take std::sort, which orders equal heads by their positions, as they came.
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
        quint64 *const spare = n < RadixFrom ? nullptr : m_spare.reserve(n);
        if (!spare) {
            std::sort(first, last);
            return;
        }
        const size_t buckets = size_t(1) << m_width;
        m_counts.assign(size_t(m_passes) * buckets, 0);
        const quint64 mask = buckets - 1;
        for (const quint64 *key = first; key != last; ++key) {
            const quint64 head = *key >> m_indexBits;
            for (int p = 0; p < m_passes; ++p)
                ++m_counts[size_t(p) * buckets + ((head >> (p * m_width)) & mask)];
        }
        quint64 *from = first;
        quint64 *to = spare;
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

    int m_indexBits;
    int m_passes;
    int m_width;
    SpareKeys m_spare;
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
    // folded units of a name, and never reads the names on the heap while it sorts. The
    // first round's heads spend bits only where the names differ (PlaceCodes); names that
    // still share their heads are sorted again by their next units, run by run of equal heads:
    // what names share costs one more round over them, not a compare of their texts in every
    // step of the sort.
    caseless_detail::SortKeys sortKeys(count);
    caseless_detail::PlaceCodes places;
    for (qsizetype i = 0; i < count; ++i) {
        const QAnyStringView name = nameAt(i);
        if (!places.noteHeld(name)) {
            sortKeys.prepareOther(i, name);
            places.noteFolded(sortKeys.view(i, name).folded);
        }
    }
    places.layOut(64 - sortKeys.indexBits());
    std::vector<quint64> keys(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        keys[size_t(i)] = sortKeys.key(places.head(sortKeys.view(i, nameAt(i))), i);
    const auto viewOf = [&nameAt, &sortKeys](quint64 key) {
        const qsizetype index = sortKeys.index(key);
        return sortKeys.view(index, nameAt(index));
    };
    const auto foldedSize = [](const caseless_detail::FoldedView &name) {
        return name.ascii ? name.held.size() : name.folded.size();
    };
    // Each range holds names whose folded texts are equal up to `from`, its keys holding
    // their heads from there.
    struct Range
    {
        quint64 *begin;
        quint64 *end;
        qsizetype from;
    };
    std::vector<Range> ranges;
    caseless_detail::HeadSorter sorter(sortKeys.indexBits());
    const auto byExactText = [&nameAt, &sortKeys](quint64 *run, quint64 *runEnd) {
        std::sort(run, runEnd, [&nameAt, &sortKeys](quint64 a, quint64 b) {
            return QAnyStringView::compare(nameAt(sortKeys.index(a)), nameAt(sortKeys.index(b))) <
                   0;
        });
    };
    // Gives a run's keys their names' heads from `from`. The run's names lie far apart in the
    // store: each is asked for ahead, so that reading them waits for memory once per run, not
    // once per name.
    const auto rekey = [&](quint64 *run, quint64 *runEnd, qsizetype from) {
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
    };
    // The first round: equal heads are names equal in their first places; those that end
    // among them end at the same place, and are equal when folded.
    sorter.sort(keys.data(), keys.data() + keys.size());
    const quint64 *const keysEnd = keys.data() + keys.size();
    for (quint64 *run = keys.data(); run != keysEnd;) {
        const quint64 head = sortKeys.headBits(*run);
        quint64 *runEnd = run + 1;
        while (runEnd != keysEnd && sortKeys.headBits(*runEnd) == head)
            ++runEnd;
        if (runEnd - run > 1) {
            if (foldedSize(viewOf(*run)) < places.places())
                byExactText(run, runEnd);
            else
                ranges.push_back({run, runEnd, places.places()});
        }
        run = runEnd;
    }
    for (const Range &range : ranges)
        rekey(range.begin, range.end, range.from);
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
                byExactText(run, runEnd);
            } else if (runEnd - run > 1) {
                const qsizetype from = range.from + sortKeys.head(viewOf(*run), range.from).units;
                rekey(run, runEnd, from);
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
