// The album entry's date and time text, made from the locale's formats once a day and once a
// minute, the seconds filled in from a table.
#include "album/album_date_format.h"

#include <QDate>
#include <QTime>

#include <cstring>

using namespace Qt::StringLiterals;

namespace vornel {

namespace {

constexpr char16_t SecondsMarker = u'\x01';

// The end of the quoted text that starts at `from`, read as QLocale reads it: "''" stands for
// a quote, inside quoted text or outside it.
qsizetype QuotedTextEnd(QStringView format, qsizetype from)
{
    qsizetype i = from + 1;
    if (i < format.size() && format[i] == u'\'')
        return i + 1;
    while (i < format.size()) {
        if (format[i] == u'\'') {
            if (i + 1 < format.size() && format[i + 1] == u'\'') {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

} // namespace

AlbumDateFormat::AlbumDateFormat(const QLocale &locale)
    : m_locale(locale), m_dateFormat(locale.dateFormat(QLocale::ShortFormat)),
      m_timeFormat(TimeFormatWithSeconds(locale.timeFormat(QLocale::ShortFormat)))
{
    // Within one minute only the seconds fields change, so the locale formats each minute once
    // with markers in their place. Formats whose seconds fields are not plain "s" or "ss" are
    // formatted whole every time.
    m_tableTime = !m_timeFormat.contains(QChar(SecondsMarker));
    const qsizetype n = m_timeFormat.size();
    for (qsizetype i = 0; m_tableTime && i < n;) {
        const QChar c = m_timeFormat[i];
        qsizetype end = i + 1;
        if (c == u'\'') {
            end = QuotedTextEnd(m_timeFormat, i);
        } else {
            while (end < n && m_timeFormat[end] == c)
                ++end;
        }
        if (c == u's' && end - i <= 2) {
            m_markedTimeFormat += QChar(SecondsMarker);
            m_secondsWidths.append(int(end - i));
        } else if (c == u's') {
            m_tableTime = false;
        } else {
            m_markedTimeFormat += QStringView(m_timeFormat).mid(i, end - i);
        }
        i = end;
    }
    // Every marker must come back out of the locale, or the table would misplace the seconds.
    if (m_tableTime) {
        const QString probe = m_locale.toString(QTime(12, 34), m_markedTimeFormat);
        m_tableTime = probe.count(QChar(SecondsMarker)) == m_secondsWidths.size();
    }
    if (m_tableTime)
        m_minutes.resize(24 * 60);
}

QString AlbumDateFormat::TimeFormatWithSeconds(const QString &shortTimeFormat)
{
    if (shortTimeFormat.contains(u's'))
        return shortTimeFormat;
    const qsizetype minutesEnd = shortTimeFormat.lastIndexOf(u'm');
    if (minutesEnd < 0)
        return shortTimeFormat + u":ss"_s;
    qsizetype minutesStart = minutesEnd;
    while (minutesStart > 0 && shortTimeFormat[minutesStart - 1] == u'm')
        --minutesStart;
    // Seconds follow the minutes with the separator that stands before the minutes.
    QChar separator = u':';
    if (minutesStart > 0 && !shortTimeFormat[minutesStart - 1].isLetter() &&
        shortTimeFormat[minutesStart - 1] != u'\'')
        separator = shortTimeFormat[minutesStart - 1];
    QString result = shortTimeFormat;
    result.insert(minutesEnd + 1, QString(separator) + u"ss"_s);
    return result;
}

QString AlbumDateFormat::format(std::time_t time)
{
    struct tm local;
    if (!localtime_r(&time, &local))
        return {};
    const int day = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    if (day != m_cachedDay) {
        m_cachedDay = day;
        m_cachedDate = m_locale.toString(
            QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), m_dateFormat);
    }
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0)
        return m_cachedDate;
    // A leap second reads as the last second of its minute.
    const QTime clock(local.tm_hour, local.tm_min, qMin(local.tm_sec, 59));
    return m_cachedDate + u' ' + m_locale.toString(clock, m_timeFormat);
}

const QByteArray &AlbumDateFormat::narrowDate(const struct tm &local, NarrowEncoder &encoder)
{
    const int day = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    auto it = m_narrowDates.find(day);
    if (it == m_narrowDates.end()) {
        const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        it = m_narrowDates.insert(day, encoder.encode(m_locale.toString(date, m_dateFormat)));
    }
    return *it;
}

const AlbumDateFormat::MinuteText &AlbumDateFormat::minuteText(int hour, int minute,
                                                               NarrowEncoder &encoder)
{
    std::optional<MinuteText> &slot = m_minutes[hour * 60 + minute];
    if (!slot) {
        slot.emplace();
        const QString marked = m_locale.toString(QTime(hour, minute), m_markedTimeFormat);
        for (QStringView piece : QStringView(marked).split(QChar(SecondsMarker)))
            slot->pieces.append(encoder.encode(piece));
    }
    return *slot;
}

QByteArrayView AlbumDateFormat::narrow(std::time_t time, NarrowEncoder &encoder)
{
    struct tm local;
    if (!localtime_r(&time, &local))
        return {};
    if (!m_tableTime) {
        m_text = encoder.encode(format(time));
        return m_text;
    }
    const QByteArray &date = narrowDate(local, encoder);
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0)
        return date;
    const MinuteText &minute = minuteText(local.tm_hour, local.tm_min, encoder);
    const int second = qMin(local.tm_sec, 59);
    qsizetype used = 0;
    auto add = [this, &used](QByteArrayView piece) {
        // An empty piece may have no data at all, and memcpy must not see a null source.
        if (piece.isEmpty())
            return;
        if (used + piece.size() > m_text.size())
            m_text.resize(2 * (used + piece.size()));
        std::memcpy(m_text.data() + used, piece.data(), size_t(piece.size()));
        used += piece.size();
    };
    add(date);
    add(" ");
    add(minute.pieces.front());
    for (qsizetype field = 0; field < m_secondsWidths.size(); ++field) {
        QByteArray &digits = m_seconds[m_secondsWidths[field] - 1][second];
        if (digits.isEmpty()) {
            const QString format = m_secondsWidths[field] == 1 ? u"s"_s : u"ss"_s;
            digits = encoder.encode(m_locale.toString(QTime(0, 0, second), format));
        }
        add(digits);
        add(minute.pieces[field + 1]);
    }
    return QByteArrayView(m_text.constData(), used);
}

} // namespace vornel
