// The compact store of a folder's listed names.
#include "shared/file_names.h"

#include "shared/caseless_order.h"
#include "shared/messages.h"
#include "shared/platform_error.h"

#include <QLatin1StringView>
#include <QVarLengthArray>

#include <cstring>
#include <type_traits>

namespace vornel {

namespace {

constexpr qsizetype MaxNameUnits = 0xffff;
constexpr quint64 WideBit = quint64(1) << 63;

quint64 Entry(bool wide, size_t block, size_t offset, qsizetype length)
{
    return (wide ? WideBit : 0) | quint64(block) << 32 | quint64(offset) << 16 | quint64(length);
}

bool IsLatin1(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}

} // namespace

QAnyStringView FileNames::at(qsizetype index) const
{
    const quint64 entry = m_entries[size_t(index)];
    const std::byte *units =
        m_blocks[size_t((entry & ~WideBit) >> 32)].bytes.get() + ((entry >> 16) & 0xffff);
    const qsizetype length = qsizetype(entry & 0xffff);
    if (entry & WideBit)
        return QStringView(reinterpret_cast<const char16_t *>(units), length);
    return QLatin1StringView(reinterpret_cast<const char *>(units), length);
}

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
    const bool wide = !IsLatin1(name);
    std::byte *units = place(wide, name.size());
    if (wide) {
        std::memcpy(units, name.utf16(), size_t(name.size()) * 2); // wide: never empty
    } else {
        for (qsizetype i = 0; i < name.size(); ++i)
            units[i] = std::byte(name[i].unicode());
    }
}

std::byte *FileNames::place(bool wide, qsizetype length)
{
    const size_t bytes = size_t(length) * (wide ? 2 : 1);
    // A name never spans two blocks, and a block never grows past the room it was made with,
    // so it is never moved. UTF-16 units start at an even byte. A shared block is smaller
    // than 64 KiB and a longer name gets a block of its own, starting it, so every place fits
    // 16 bits; an empty name takes no room and points at its block's start.
    static_assert(BlockBytes <= 0xffff);
    const auto start = [wide](const Block &block) {
        return block.used + (wide ? block.used % 2 : 0);
    };
    if (m_blocks.empty() || start(m_blocks.back()) + bytes > m_blocks.back().capacity) {
        Block block;
        block.capacity = qMax(BlockBytes, bytes);
        block.bytes = std::make_unique_for_overwrite<std::byte[]>(block.capacity);
        m_blocks.push_back(std::move(block));
    }
    Block &block = m_blocks.back();
    size_t offset = 0;
    if (bytes > 0) {
        offset = start(block);
        block.used = offset + bytes;
    }
    m_entries.push_back(Entry(wide, m_blocks.size() - 1, offset, length));
    return block.bytes.get() + offset;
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
    // The names stay in their blocks; only the entries move. The order is built in an array
    // of its own size, which then holds the entries.
    std::vector<quint64> order = CaselessOrder(
        size(), [this](qsizetype i) { return at(i); },
        [this](qsizetype i, ReadSoon soon) {
            if (soon == ReadSoon::Place)
                __builtin_prefetch(&m_entries[size_t(i)]);
            else
                __builtin_prefetch(at(i).data());
        });
    for (quint64 &place : order)
        place = m_entries[size_t(place)];
    m_entries = std::move(order);
}

void FileNames::squeeze()
{
    if (!m_blocks.empty() && m_blocks.back().used < m_blocks.back().capacity) {
        Block &last = m_blocks.back();
        auto bytes = std::make_unique_for_overwrite<std::byte[]>(last.used);
        std::memcpy(bytes.get(), last.bytes.get(), last.used);
        last.bytes = std::move(bytes);
        last.capacity = last.used;
    }
    m_blocks.shrink_to_fit();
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
