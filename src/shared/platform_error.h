#pragma once

#include <QString>

#include <stdexcept>

namespace vornel {

// Error numbers that the windows react to; any other number is "something else went wrong".
namespace ErrorNumber {
inline constexpr int Overflow = 6;
inline constexpr int BadFileName = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int PathNotFound = 76;
inline constexpr int PathFileAccess = 75;
inline constexpr int InvalidPicture = 481;
} // namespace ErrorNumber

// What a failing operation throws. `reason` is a readable Japanese sentence that names the
// file and the system's own message, ready to be shown to the user.
class PlatformError : public std::runtime_error
{
public:
    PlatformError(int number, const QString &reason)
        : std::runtime_error(reason.toStdString()), m_number(number), m_reason(reason)
    {
    }

    int number() const { return m_number; }
    QString reason() const { return m_reason; }

private:
    int m_number;
    QString m_reason;
};

} // namespace vornel
