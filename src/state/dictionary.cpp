#include "state/dictionary.h"

#include <cmath>
#include <limits>

KeyNotFoundException::KeyNotFoundException(const QString &key)
    : std::runtime_error("key not found: " + key.toStdString()), m_key(key)
{
}

// A small dictionary (most are) finds its keys by comparing them in turn;
// the index by folded key is built only once it holds more than
// kIndexFrom entries, so that a small dictionary costs no hash table.
// (Qt's case-insensitive comparison folds each character as toCaseFolded
// does.)
namespace {
constexpr int kIndexFrom = 8;

template <class Entries, class Index> int findIn(const Entries &entries, const Index &index, const QString &key)
{
    if (index.isEmpty()) {
        for (int i = 0; i < entries.size(); ++i)
            if (entries.at(i).first.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    return index.value(key.toCaseFolded(), -1);
}
} // namespace

bool Dictionary::HasKey(const QString &key) const { return findIn(m_entries, m_index, key) >= 0; }

QVariant Dictionary::Value(const QString &key) const
{
    const int at = findIn(m_entries, m_index, key);
    if (at < 0)
        throw KeyNotFoundException(key);
    return m_entries.at(at).second;
}

QVariant Dictionary::Lookup(const QString &key, const QVariant &fallback) const
{
    const int at = findIn(m_entries, m_index, key);
    return at < 0 ? fallback : m_entries.at(at).second;
}

void Dictionary::setValue(const QString &key, const QVariant &value)
{
    const int at = findIn(m_entries, m_index, key);
    if (at >= 0) {
        m_entries[at].second = value;
        return;
    }
    m_entries.append({key, value});
    if (!m_index.isEmpty()) {
        m_index.insert(fold(key), static_cast<int>(m_entries.size() - 1));
    } else if (m_entries.size() > kIndexFrom) {
        for (int i = 0; i < m_entries.size(); ++i)
            m_index.insert(fold(m_entries.at(i).first), i);
    }
}

bool Dictionary::Remove(const QString &key)
{
    const int pos = findIn(m_entries, m_index, key);
    if (pos < 0)
        return false;
    m_entries.removeAt(pos);
    if (!m_index.isEmpty()) {
        m_index.remove(fold(key));
        for (auto &i : m_index)
            if (i > pos)
                --i;
    }
    return true;
}

void Dictionary::Clear()
{
    m_entries.clear();
    m_index.clear();
}

QStringList Dictionary::Keys() const
{
    QStringList keys;
    keys.reserve(m_entries.size());
    for (const auto &e : m_entries)
        keys.append(e.first);
    return keys;
}

namespace {
bool isTextKind(const QVariant &v)
{
    const int t = v.metaType().id();
    return t == QMetaType::QString || t == QMetaType::QByteArray || t == QMetaType::QChar;
}

QString doubleText(double d)
{
    // Whole numbers (time stamps in seconds, counts) are written as plain
    // digits so that readers taking the leading number see all of them.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 17);
}
} // namespace

QString Dictionary::textOf(const QVariant &v)
{
    if (!v.isValid())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(v.toDouble());
    default:
        return v.toString();
    }
}

double Dictionary::leadingNumber(QStringView text)
{
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // An exponent only when digits follow it.
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            ++j;
        if (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) {
            while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128)
                ++j;
            i = j;
        }
    }
    // Whole numbers of up to fifteen digits (the parts of a date, a count)
    // are exact as doubles: added up here rather than through the locale's
    // parse of a copy, which costs some thousands of instructions each.
    {
        int k = start;
        const bool negative = text.at(k) == QLatin1Char('-');
        if (negative || text.at(k) == QLatin1Char('+'))
            ++k;
        if (i - k <= 15) {
            qint64 whole = 0;
            bool plain = true;
            for (int j = k; j < i && plain; ++j) {
                const char16_t c = text.at(j).unicode();
                plain = c >= u'0' && c <= u'9';
                whole = whole * 10 + (c - u'0');
            }
            if (plain)
                return negative ? -double(whole) : double(whole);
        }
    }
    bool ok = false;
    const double d = text.mid(start, i - start).toDouble(&ok);
    return ok ? d : 0;
}

bool Dictionary::boolOf(const QVariant &v)
{
    if (!v.isValid())
        return false;
    if (isTextKind(v)) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return leadingNumber(t) != 0;
    }
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return v.toDouble() != 0;
    return v.toBool();
}

int Dictionary::intOf(const QVariant &v)
{
    double d = doubleOf(v);
    if (!std::isfinite(d))
        return 0;
    // Whole numbers only: the fraction is dropped, out-of-range values clamp.
    d = std::trunc(d);
    if (d > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (d < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

double Dictionary::doubleOf(const QVariant &v)
{
    if (!v.isValid())
        return 0;
    if (isTextKind(v)) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return 1;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
        return leadingNumber(t);
    }
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return v.toDouble();
}
