// The names of a folder's listed files, held once in a compact store.
#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace vornel {

// A list of file names held once and at their size: the units of every name in a few large
// blocks, and for each entry its place there. A name whose units are all Latin-1, as nearly
// every name is, takes a byte a unit; any other takes its UTF-16 units. A folder of a million
// names costs its text and eight bytes a name, where a list of strings costs a block and a
// string for each, and twice the bytes. A name is at most 65535 units long; the names of a
// folder are at most 255 bytes.
class FileNames
{
public:
    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    // The name at index as it is held, Latin-1 or UTF-16, valid while the list is not changed.
    QAnyStringView at(qsizetype index) const;
    QString text(qsizetype index) const { return at(index).toString(); }
    // The first index holding name, -1 when none does.
    qsizetype indexOf(QStringView name) const;
    bool contains(QStringView name) const { return indexOf(name) >= 0; }

    // Throws PlatformError (Overflow) for a name longer than a list holds; the list is unchanged.
    void append(QStringView name);
    // Drops the names drop accepts; the others keep their order.
    void removeIf(const std::function<bool(QStringView)> &drop);
    // Orders the names as the lists show them: letter case ignored, ties by the exact name.
    void sortCaseless();
    // Gives back the room kept for names to come.
    void squeeze();

    QStringList toStringList() const;

private:
    // Large enough that a block's unused tail is lost among its names, small enough that a
    // folder of a few names takes little.
    static constexpr size_t BlockBytes = size_t(1) << 15;

    struct Block
    {
        std::unique_ptr<std::byte[]> bytes;
        size_t used = 0;
        size_t capacity = 0;
    };

    // Room for a name of length units at the end of the list, its entry added.
    std::byte *place(bool wide, qsizetype length);
    // Appends a name as another list holds it.
    void appendHeld(QAnyStringView name);

    std::vector<Block> m_blocks;
    // Per entry: whether its units are UTF-16, its block, its first byte there and its length
    // in units: 1, 31, 16 and 16 bits.
    std::vector<quint64> m_entries;
};

} // namespace vornel
