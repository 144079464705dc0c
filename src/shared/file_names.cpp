#include "shared/file_names.h"

#include "shared/caseless_order.h"

#include <stdexcept>

namespace vornel {

namespace {

constexpr qsizetype MaxNameUnits = 0xffff;

quint64 Entry(size_t block, qsizetype offset, qsizetype length)
{
    return quint64(block) << 32 | quint64(offset) << 16 | quint64(length);
}

} // namespace

QStringView FileNames::at(qsizetype index) const
{
    const quint64 entry = m_entries[size_t(index)];
    const std::vector<char16_t> &block = m_blocks[size_t(entry >> 32)];
    return QStringView(block.data() + ((entry >> 16) & 0xffff), qsizetype(entry & 0xffff));
}

qsizetype FileNames::indexOf(QStringView name) const
{
    for (qsizetype i = 0; i < size(); ++i) {
        if (at(i) == name)
            return i;
    }
    return -1;
}

void FileNames::append(QStringView name)
{
    if (name.size() > MaxNameUnits)
        throw std::length_error("file name too long for a list of names");
    // A name never spans two blocks, and a block never grows past the room it was made with,
    // so it is never moved and a name's place in it fits 16 bits.
    static_assert(BlockUnits <= MaxNameUnits);
    if (m_blocks.empty() ||
        m_blocks.back().size() + size_t(name.size()) > m_blocks.back().capacity()) {
        m_blocks.emplace_back().reserve(size_t(qMax(BlockUnits, name.size())));
    }
    std::vector<char16_t> &block = m_blocks.back();
    const qsizetype offset = qsizetype(block.size());
    block.insert(block.end(), name.utf16(), name.utf16() + name.size());
    m_entries.push_back(Entry(m_blocks.size() - 1, offset, name.size()));
}

void FileNames::removeIf(const std::function<bool(QStringView)> &drop)
{
    qsizetype first = 0;
    while (first < size() && !drop(at(first)))
        ++first;
    if (first == size())
        return; // nothing to drop: the names stay where they are
    FileNames kept;
    for (qsizetype i = 0; i < size(); ++i) {
        if (i < first || (i > first && !drop(at(i))))
            kept.append(at(i));
    }
    kept.squeeze();
    *this = std::move(kept);
}

void FileNames::sortCaseless()
{
    // The names stay in their blocks; only the entries move. The order is built in an array
    // of its own size, which then holds the entries.
    std::vector<quint64> order = CaselessOrder(
        size(), [this](qsizetype i) { return at(i); },
        [this](qsizetype i, ReadSoon soon) {
            if (soon == ReadSoon::Place)
                __builtin_prefetch(&m_entries[size_t(i)]);
            else
                __builtin_prefetch(at(i).utf16());
        });
    for (quint64 &place : order)
        place = m_entries[size_t(place)];
    m_entries = std::move(order);
}

void FileNames::squeeze()
{
    if (!m_blocks.empty())
        m_blocks.back().shrink_to_fit();
    m_entries.shrink_to_fit();
}

QStringList FileNames::toStringList() const
{
    QStringList list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(text(i));
    return list;
}

} // namespace vornel
