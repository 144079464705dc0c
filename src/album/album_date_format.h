// The DATE of an album entry: the locale's short date and the time with seconds, its formats
// resolved once and its text handed out in the page's code page.
#pragma once

#include "album/narrow_encoder.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>

#include <array>
#include <ctime>
#include <optional>
#include <vector>

namespace vornel {

// The DATE piece: the locale's short date, a space and the time with seconds; the date alone
// at exactly midnight. Formats are resolved once, when the object is made.
class AlbumDateFormat
{
public:
    explicit AlbumDateFormat(const QLocale &locale = QLocale::system());
    QString format(std::time_t time);

    // The same text as format(), already in the narrow code page. The locale is asked once per
    // day and once per minute of the day seen; the seconds are filled in from a table. The
    // bytes stay valid until the next call.
    QByteArrayView narrow(std::time_t time, NarrowEncoder &encoder);

    // The locale's short time format with seconds added when it has none.
    static QString TimeFormatWithSeconds(const QString &shortTimeFormat);

private:
    // One minute's time text, split where the seconds go.
    struct MinuteText
    {
        QList<QByteArray> pieces; // one more than there are seconds fields
    };

    const QByteArray &narrowDate(const struct tm &local, NarrowEncoder &encoder);
    const MinuteText &minuteText(int hour, int minute, NarrowEncoder &encoder);

    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    int m_cachedDay = -1;
    QString m_cachedDate;

    // The time format with each seconds field replaced by a marker, and each field's width.
    QString m_markedTimeFormat;
    QList<int> m_secondsWidths;
    bool m_tableTime = false;
    std::array<std::array<QByteArray, 60>, 2> m_seconds;
    QHash<int, QByteArray> m_narrowDates;
    std::vector<std::optional<MinuteText>> m_minutes;
    QByteArray m_text;
};

} // namespace vornel
