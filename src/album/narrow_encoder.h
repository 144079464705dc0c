// The album page's code page, Windows-31J, with a character reference for what it cannot hold.
#pragma once

#include <QByteArray>
#include <QStringConverter>
#include <QStringView>

#include <optional>

namespace vornel {

// Windows-31J, the code page the page is written in. A character it cannot hold is written
// as a decimal character reference, so nothing turns into "?" or disappears.
class NarrowEncoder
{
public:
    NarrowEncoder();
    void append(QByteArray &out, QStringView text);
    QByteArray encode(QStringView text);

private:
    std::optional<QStringEncoder> m_encoder;
};

} // namespace vornel
