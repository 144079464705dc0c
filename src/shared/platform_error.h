// What a failing operation throws: an error number the windows react to, and a readable reason.
#pragma once

#include <QString>

#include <stdexcept>

namespace vornel {

// Error numbers that the windows react to. Internal is a failure inside the program rather than
// of the user's files (a library's exception, an allocation); a window that has no message of
// its own for a number treats it as "something else went wrong".
enum class ErrorNumber
{
    Overflow = 6,
    Internal = 51,
    BadFileName = 52,
    FileNotFound = 53,
    DeviceUnavailable = 68,
    PathFileAccess = 75,
    PathNotFound = 76,
    InvalidPicture = 481
};

// What a failing operation throws. `reason` is a readable Japanese sentence that names the
// file and the system's own message, ready to be shown to the user.
class PlatformError : public std::runtime_error
{
public:
    PlatformError(ErrorNumber number, const QString &reason)
        : std::runtime_error(reason.toStdString()), m_number(number), m_reason(reason)
    {
    }

    ErrorNumber number() const { return m_number; }
    QString reason() const { return m_reason; }

private:
    ErrorNumber m_number;
    QString m_reason;
};

} // namespace vornel
