#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace vornel {

// A list of file names held once and at their size: the units of every name in a few large
// blocks, and for each entry its place there. A folder of a million names costs its text and
// eight bytes a name, where a list of strings costs a block and a string for each. A name is
// at most 65535 units long; the names of a folder are at most 255 bytes.
class FileNames
{
public:
    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    // The name at index, valid while the list is not changed.
    QStringView at(qsizetype index) const;
    QString text(qsizetype index) const { return at(index).toString(); }
    // The first index holding name, -1 when none does.
    qsizetype indexOf(QStringView name) const;
    bool contains(QStringView name) const { return indexOf(name) >= 0; }

    // Throws std::length_error for a name longer than a list holds.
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
    static constexpr qsizetype BlockUnits = 1 << 15;

    std::vector<std::vector<char16_t>> m_blocks;
    // Per entry: its block, its first unit there and its length, 32, 16 and 16 bits.
    std::vector<quint64> m_entries;
};

} // namespace vornel
