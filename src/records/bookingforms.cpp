#include "records/bookingforms.h"
#include "state/clock.h"
#include "state/dayoftext.h"
#include "state/numbertext.h"

#include "state/dictionary.h"
#include "db/schema.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cmath>
#include <limits>

namespace datastore {

namespace bookingforms {

QString sqldate(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString timeofday(const QTime &time) { return time.toString(QStringLiteral("HH:mm")); }

qint64 totalsecondsof(const QDateTime &moment)
{
    const QTime t = moment.time();
    return databaseutils::totalseconds(moment.date(), t.hour(), t.minute(), t.second());
}

QString secondstext(const QDateTime &moment) { return QString::number(totalsecondsof(moment)); }

QDateTime fromtotalseconds(double seconds)
{
    // The count runs on the wall clock: every day has 86400 seconds.
    const qint64 whole = static_cast<qint64>(std::floor(seconds));
    const qint64 days = whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400);
    const qint64 rest = whole - days * 86400;
    const QDate date = QDate(1904, 1, 1).addDays(days);
    return QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(rest)));
}

QString weektext(const QDate &date) { return QString::number(date.weekNumber()); }

QString shortdate(const QDate &date) { return QLocale::system().toString(date, QLocale::ShortFormat); }

QString shorttime(const QTime &time) { return QLocale::system().toString(time, QLocale::ShortFormat); }

namespace {

// parsedate's own reading, every form tried in turn.
std::optional<QDateTime> readDate(const QString &t, label::DayOrder order)
{
    const auto parseDateOnly = [order](const QString &text) { return label::dayOfText(text, order); };
    if (auto d = parseDateOnly(t))
        return QDateTime(*d, QTime(0, 0));
    // A time of day after the date, after a blank, after the "-" with
    // which the page proposes the due time of a loan counted in hours or
    // minutes ("12/31/26-4:30 PM"), or after the "T" of an exported moment
    // ("2025-03-15T14:30:00.000Z"). A moment written in another zone is
    // the local moment it names: the loan is due when that instant comes.
    for (qsizetype at = 1; at + 1 < t.size(); ++at) {
        if (t.at(at) != QLatin1Char(' ') && t.at(at) != QLatin1Char('-') && t.at(at) != QLatin1Char('T'))
            continue;
        if (const auto time = label::timeOfText(t.mid(at + 1))) {
            if (auto d = parseDateOnly(t.left(at)))
                return label::localMoment(*d, *time);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QTime> parsetime(const QString &text)
{
    const std::optional<label::TimeOfText> t = label::timeOfText(text);
    if (!t)
        return std::nullopt;
    // A time in another zone is the local time of the same instant today.
    return label::localMoment(label::now().date(), *t).time();
}

namespace {

// The page reads one due date several times a booking (checked before the
// booking is made, then by the booking itself) and the loans it lists share
// a few; a reading in the user's forms builds a date parser for each form it
// tries, far the most of a booking's own date work. The last few readings are
// kept with the forms they were read in (the user's and the system's), so a
// text read again in the same forms gives the same answer without the
// parsers, and a change of form reads it afresh. So does a new year, which
// moves the century of a two-digit year.
std::optional<QDateTime> keptReading(const QString &text, label::DayOrder order)
{
    struct Reading {
        QString text;
        label::DayOrder order;
        QLocale user;
        QLocale system;
        int year;
        std::optional<QDateTime> moment;
    };
    constexpr int kKept = 8;
    thread_local std::array<std::optional<Reading>, kKept> kept;
    thread_local int next = 0;
    const QLocale user;
    const QLocale system = QLocale::system();
    const int year = label::now().date().year();
    for (const std::optional<Reading> &r : kept)
        if (r && r->text == text && r->order == order && r->user == user && r->system == system && r->year == year)
            return r->moment;
    std::optional<QDateTime> moment = readDate(text.trimmed(), order);
    kept[next] = Reading{text, order, user, system, year, moment};
    next = (next + 1) % kKept;
    return moment;
}

} // namespace

std::optional<QDateTime> parsedate(const QString &text) { return keptReading(text, label::DayOrder::UsersFirst); }

std::optional<QDateTime> parsetypeddate(const QString &text) { return keptReading(text, label::DayOrder::UsersOnly); }

double numberof(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = QLocale::system().toDouble(t, &ok);
    if (ok)
        return v;
    v = QLocale::c().toDouble(t, &ok);
    if (ok)
        return v;
    return Dictionary::leadingNumber(t);
}

int wholeunits(const QString &text)
{
    const double v = std::trunc(std::fabs(numberof(text)));
    if (std::isnan(v))
        return 0;
    return v >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(v);
}

std::optional<double> typedvalue(const QString &text)
{
    const QString t = text.trimmed();
    if (!::numbertext::writtenOut(t))
        return std::nullopt;
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool typednumber(const QString &text) { return text.trimmed().isEmpty() || typedvalue(text).has_value(); }

std::optional<int> typedunits(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 1;
    const std::optional<double> v = typedvalue(text);
    if (!v)
        return std::nullopt;
    const double size = std::fabs(*v);
    if (size < 1 || size != std::floor(size))
        return std::nullopt;
    return size >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(size);
}

QString numbertext(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

} // namespace bookingforms
} // namespace datastore
