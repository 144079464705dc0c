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
// every name is, takes a byte a unit; any other takes its UTF-16 units. Each block holds names
// of one length and width side by side, so a place is a block and a slot, and the block says
// how long its names are: a folder of a million names costs its text and three bytes a name,
// where a list of strings costs a block and a string for each, and twice the bytes. A name is
// at most 65535 units long; the names of a folder are at most 255 bytes.
class FileNames
{
public:
    qsizetype size() const { return m_packedBits ? m_packedCount : qsizetype(m_entries.size()); }
    bool isEmpty() const { return size() == 0; }
    // The name at index as it is held, Latin-1 or UTF-16, valid while the list is not changed.
    QAnyStringView at(qsizetype index) const;
    QString text(qsizetype index) const { return at(index).toString(); }
    // The first index holding name, -1 when none does.
    qsizetype indexOf(QStringView name) const;
    bool contains(QStringView name) const { return indexOf(name) >= 0; }

    // Throws PlatformError (Overflow) for a name longer than a list holds, or when the list is
    // full (some thousand million names); the list is unchanged.
    void append(QStringView name);
    // The same for a name of a byte a unit, held as it is.
    void append(QLatin1StringView name);
    // Drops the names drop accepts; the others keep their order.
    void removeIf(const std::function<bool(QStringView)> &drop);
    // Orders the names as the lists show them: letter case ignored, ties by the exact name. The
    // places come out packed, as squeeze() packs them.
    void sortCaseless();
    // Gives back the room kept for names to come, and packs the places in as few bits as the
    // blocks need: a million names in some three hundred blocks take three bytes each.
    void squeeze();

    QStringList toStringList() const;

private:
    // Large enough that a block's unused tail is lost among its names, small enough that a
    // folder of a few names takes little.
    static constexpr size_t BlockBytes = size_t(1) << 15;
    // A place: its block in the high bits, its slot there in the low ones. A block holds at
    // most BlockBytes names, so its slots fit.
    static constexpr int SlotBits = 15;
    static constexpr size_t MaxBlocks = size_t(1) << (32 - SlotBits);
    // Names up to this length find the block being filled for their length and width in a
    // table; a longer one gets a block of its own.
    static constexpr qsizetype TableLength = 255;

    struct Block
    {
        std::unique_ptr<std::byte[]> bytes; // null for empty names
        quint32 used = 0;                   // names held
        quint32 capacity = 0;               // names it has room for
        quint16 length = 0;                 // units of each of its names
        bool wide = false;                  // UTF-16 units, else a byte each
    };

    // Room for a name of length units at the end of the list, its entry added. Throws
    // PlatformError (Overflow) when the list has no more room for blocks.
    std::byte *place(bool wide, qsizetype length);
    // Appends a name as another list holds it.
    void appendHeld(QAnyStringView name);
    quint32 entry(qsizetype index) const;
    // Back from packed places to a place a number, before the entries change.
    void unpack();
    // Packs the places, taken in `order` when it is given.
    void pack(const std::vector<quint64> *order);

    std::vector<Block> m_blocks;
    // Per width and length up to TableLength: the block being filled, -1 when there is none.
    std::vector<qint32> m_filling;
    // Per entry: its block and its slot there, while the list is filled and sorted.
    std::vector<quint32> m_entries;
    // Once squeezed, the same places packed in m_packedBits each; m_packedBits is 0 until then.
    std::vector<quint64> m_packed;
    int m_packedBits = 0;
    qsizetype m_packedCount = 0;
    int m_slotBits = SlotBits; // of a place as it is held now, open or packed
};

} // namespace vornel
