// The compact store of a folder's listed names.
#include "shared/file_names.h"

#include "shared/ascii_text.h"
#include "shared/caseless_order.h"
#include "shared/messages.h"
#include "shared/platform_error.h"

#include <QLatin1StringView>
#include <QVarLengthArray>

#include <bit>
#include <cstring>
#include <type_traits>

namespace vornel {

namespace {

// A block keeps its names' length in a quint16, so a longer name would be cut to a wrong length
// there; both append overloads check this limit before place() is reached.
constexpr qsizetype MaxNameUnits = 0xffff;

// What an empty name points at.
constexpr char NoUnits = 0;

} // namespace

// The place splits at m_slotBits, which differs between open and packed entries. With 12 slot
// bits, place 8195 is block 2, slot 3; if that block holds Latin-1 names of 10 units, the name
// starts at byte 30.
QAnyStringView FileNames::at(qsizetype index) const
{
    const quint32 place = entry(index);
    const Block &block = m_blocks[place >> m_slotBits];
    const size_t slot = place & ((quint32(1) << m_slotBits) - 1);
    // Such a block has no bytes to point into, so the view gets a non-null address of its own.
    if (block.length == 0)
        return QLatin1StringView(&NoUnits, qsizetype(0));
    const std::byte *units = block.bytes.get() + slot * block.length * (block.wide ? 2 : 1);
    if (block.wide)
        return QStringView(reinterpret_cast<const char16_t *>(units), block.length);
    return QLatin1StringView(reinterpret_cast<const char *>(units), block.length);
}

quint32 FileNames::entry(qsizetype index) const
{
    if (m_packedBits == 0)
        return m_entries[size_t(index)];
    const size_t bit = size_t(index) * size_t(m_packedBits);
    const size_t word = bit / 64;
    const size_t shift = bit % 64;
    quint64 bits = m_packed[word] >> shift;
    // A place may straddle two words: at 21 bits, index 3 starts at bit 63, so one bit comes from
    // this word and 20 from the next. A shift of 0 never gets here, as packed places are under 32
    // bits, so the shift by 64 - shift stays below 64.
    if (shift + size_t(m_packedBits) > 64)
        bits |= m_packed[word + 1] << (64 - shift);
    return quint32(bits & ((quint64(1) << m_packedBits) - 1));
}

// entry() decodes by m_packedBits and m_slotBits, so both keep their packed values until every
// place has been read.
void FileNames::unpack()
{
    if (m_packedBits == 0)
        return;
    std::vector<quint32> entries(static_cast<size_t>(m_packedCount));
    const quint32 slotMask = (quint32(1) << m_slotBits) - 1;
    for (qsizetype i = 0; i < m_packedCount; ++i) {
        const quint32 place = entry(i);
        // Block 2, slot 3 packed with 12 slot bits is 8195 and becomes 2 * 32768 + 3 = 65539.
        entries[size_t(i)] = (place >> m_slotBits) << SlotBits | (place & slotMask);
    }
    m_slotBits = SlotBits;
    m_entries = std::move(entries);
    m_packed = std::vector<quint64>();
    m_packedBits = 0;
    m_packedCount = 0;
}

// A linear scan that compares exactly, letter case included, across the two widths; of duplicates,
// the lowest index wins.
qsizetype FileNames::indexOf(QStringView name) const
{
    for (qsizetype i = 0; i < size(); ++i) {
        if (QAnyStringView::equal(at(i), name))
            return i;
    }
    return -1;
}

void FileNames::append(QStringView name)
{
    if (name.size() > MaxNameUnits)
        throw PlatformError(ErrorNumber::Overflow, Messages::Storage::NameTooLong(name.toString()));
    // One unit above 0xff makes the whole name wide; otherwise the narrowing below loses nothing.
    const bool wide = !IsLatin1(name);
    std::byte *units = place(wide, name.size());
    if (wide) {
        std::memcpy(units, name.utf16(), size_t(name.size()) * 2); // wide: never empty
    } else {
        const char16_t *wide = name.utf16();
        for (qsizetype i = 0; i < name.size(); ++i)
            units[i] = std::byte(wide[i]);
    }
}

void FileNames::append(QLatin1StringView name)
{
    if (name.size() > MaxNameUnits)
        throw PlatformError(ErrorNumber::Overflow, Messages::Storage::NameTooLong(name.toString()));
    appendHeld(name);
}

std::byte *FileNames::place(bool wide, qsizetype length)
{
    // The new entry is pushed onto m_entries, which is empty while the places are packed.
    unpack();
    // A block never grows past the room it was made with, so its names never move. Empty
    // names take no room, any number of them in one block.
    const size_t unitBytes = wide ? 2 : 1;
    const bool tabled = length <= TableLength;
    // Two table cells per length: Latin-1 names of 12 units use cell 24, wide ones cell 25.
    const size_t filling = size_t(length) * 2 + (wide ? 1 : 0);
    if (tabled && m_filling.empty())
        m_filling.assign(size_t(TableLength + 1) * 2, -1);
    qint32 at = tabled ? m_filling[filling] : -1;
    // A name longer than TableLength always lands here, so each one uses up one of the 131072
    // blocks.
    if (at < 0 || m_blocks[size_t(at)].used == m_blocks[size_t(at)].capacity) {
        if (m_blocks.size() == MaxBlocks)
            throw PlatformError(ErrorNumber::Overflow, Messages::Storage::TooManyNames());
        Block block;
        block.length = quint16(length);
        block.wide = wide;
        const size_t nameBytes = size_t(length) * unitBytes;
        // Names of 12 bytes get 2730 slots, the longest tabled wide ones (510 bytes) 64. Empty
        // names get 32768, the most that SlotBits can number.
        block.capacity = quint32(
            !tabled ? 1 : qMin(BlockBytes, nameBytes == 0 ? BlockBytes : BlockBytes / nameBytes));
        if (nameBytes > 0)
            block.bytes = std::make_unique_for_overwrite<std::byte[]>(block.capacity * nameBytes);
        at = qint32(m_blocks.size());
        m_blocks.push_back(std::move(block));
        if (tabled)
            m_filling[filling] = at;
    }
    // Taken only after the push_back above, which may move the Block objects and leave an earlier
    // reference dangling.
    Block &block = m_blocks[size_t(at)];
    const quint32 slot = block.used++;
    m_entries.push_back(quint32(at) << SlotBits | slot);
    if (!block.bytes)
        return nullptr;
    return block.bytes.get() + size_t(slot) * size_t(length) * unitBytes;
}

void FileNames::removeIf(const std::function<bool(QStringView)> &drop)
{
    // A Latin-1 name is shown to drop through one buffer, widened unit by unit.
    QVarLengthArray<char16_t, 256> wide;
    const auto dropped = [&drop, &wide](QAnyStringView name) {
        return name.visit([&drop, &wide](auto view) {
            if constexpr (std::is_same_v<decltype(view), QStringView>) {
                return drop(view);
            } else {
                wide.resize(view.size());
                // Read as unsigned: where char is signed, 0xe9 would otherwise widen to 0xffe9
                // instead of 0x00e9.
                const auto *bytes = reinterpret_cast<const uchar *>(view.data());
                for (qsizetype i = 0; i < view.size(); ++i)
                    wide[i] = bytes[i];
                return drop(QStringView(wide.constData(), wide.size()));
            }
        });
    };
    qsizetype first = 0;
    while (first < size() && !dropped(at(first)))
        ++first;
    if (first == size())
        return; // nothing to drop: the names stay where they are
    FileNames kept;
    for (qsizetype i = 0; i < size(); ++i) {
        // The name at first was already refused and those before it accepted, so drop is asked
        // once for each name, in list order. The list itself is untouched until the final move,
        // even if drop throws.
        if (i < first || (i > first && !dropped(at(i))))
            kept.appendHeld(at(i));
    }
    kept.squeeze();
    *this = std::move(kept);
}

void FileNames::appendHeld(QAnyStringView name)
{
    name.visit([this](auto view) {
        constexpr bool wide = std::is_same_v<decltype(view), QStringView>;
        std::byte *units = place(wide, view.size());
        if (!view.isEmpty())
            std::memcpy(units, view.data(), size_t(view.size()) * (wide ? 2 : 1));
    });
}

void FileNames::sortCaseless()
{
    // The names stay in their blocks; only the entries move.
    unpack();
    // The order is a list of current indexes, read through at(), so no entry may move until pack()
    // applies it.
    const std::vector<quint64> order = CaselessOrder(
        size(), [this](qsizetype i) { return at(i); },
        [this](qsizetype i, ReadSoon soon) {
            // at() itself reads the entry, so the entry is fetched ahead first and the name's
            // units in a later step.
            if (soon == ReadSoon::Place)
                __builtin_prefetch(&m_entries[size_t(i)]);
            else
                __builtin_prefetch(at(i).data());
        });
    pack(&order);
}

void FileNames::squeeze()
{
    // The blocks being filled, one per length and width at most, give back their room.
    for (Block &block : m_blocks) {
        if (block.used == block.capacity)
            continue;
        const size_t bytes = size_t(block.used) * block.length * (block.wide ? 2 : 1);
        if (block.bytes) {
            auto kept = std::make_unique_for_overwrite<std::byte[]>(bytes);
            std::memcpy(kept.get(), block.bytes.get(), bytes);
            block.bytes = std::move(kept);
        }
        // The block now counts as full, so nothing is written past its trimmed bytes, and pack()
        // can choose narrower slots.
        block.capacity = block.used;
    }
    // The next append builds the table anew and opens fresh blocks.
    m_filling.clear();
    m_filling.shrink_to_fit();
    m_blocks.shrink_to_fit();
    // After sortCaseless() the places are already packed; slots have not changed, so they stay
    // valid with their own m_slotBits.
    if (m_packedBits == 0)
        pack(nullptr);
}

// Expects open entries.
void FileNames::pack(const std::vector<quint64> *order)
{
    // Slots as wide as the fullest block needs.
    quint32 mostNames = 1;
    for (const Block &block : m_blocks)
        mostNames = qMax(mostNames, block.capacity);
    // The highest slot is one less than the capacity: 3000 names need 12 bits, a single name none.
    // With 300 blocks, 9 more bits make 21.
    const int slotBits = int(std::bit_width(mostNames - 1));
    const int bits = slotBits + int(std::bit_width(qMax(m_blocks.size(), size_t(1)) - 1));
    const size_t count = m_entries.size();
    // Zero bits cannot be packed, since m_packedBits of 0 means open, and 32 or more would save
    // nothing over a quint32.
    if (count == 0 || bits == 0 || bits >= 32) {
        if (order) {
            std::vector<quint32> sorted(count);
            for (size_t i = 0; i < count; ++i)
                sorted[i] = m_entries[size_t((*order)[i])];
            m_entries = std::move(sorted);
        }
        m_entries.shrink_to_fit();
        return;
    }
    // Made straight from the open entries, in the order when there is one: a list of a
    // million names never holds a sorted copy of its places beside them. One word more than
    // the places take, so a read never passes the end.
    std::vector<quint64> packed((count * size_t(bits) + 63) / 64 + 1);
    for (size_t i = 0; i < count; ++i) {
        const quint32 open = m_entries[order ? size_t((*order)[i]) : i];
        const quint64 place =
            quint64(open >> SlotBits) << slotBits | (open & ((1u << SlotBits) - 1));
        const size_t bit = i * size_t(bits);
        packed[bit / 64] |= place << (bit % 64);
        // The mirror of the read in entry(): the high bits cut off by the shift above go to the
        // start of the next word.
        if (bit % 64 + size_t(bits) > 64)
            packed[bit / 64 + 1] |= place >> (64 - bit % 64);
    }
    m_packedCount = qsizetype(count);
    m_packed = std::move(packed);
    m_packedBits = bits;
    // Set together with m_packedBits, as at() splits places by it from here on.
    m_slotBits = slotBits;
    m_entries = std::vector<quint32>(); // not = {}, which keeps the room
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
