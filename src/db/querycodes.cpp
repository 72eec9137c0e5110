#include "db/querycodes.h"

#include <QRegularExpression>

namespace databaseutils {

namespace {

// Where a code starts at i: 3 for "d%<", 2 for "%<", 0 for none.
int codeStart(const QString &s, qsizetype i)
{
    if (i + 2 < s.size() && (s[i] == QLatin1Char('d') || s[i] == QLatin1Char('D')) && s[i + 1] == QLatin1Char('%') &&
        s[i + 2] == QLatin1Char('<'))
        return 3;
    if (i + 1 < s.size() && s[i] == QLatin1Char('%') && s[i + 1] == QLatin1Char('<'))
        return 2;
    return 0;
}

QVariant bindable(const QString &v)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,18}$"));
    if (number.match(v).hasMatch())
        return v.toLongLong();
    return v;
}

QStringList partsOf(const CodeValue &v) { return v.parts.isEmpty() ? QStringList{QString()} : v.parts; }

} // namespace

bool hasQueryCodes(const QString &sql) { return sql.contains(QLatin1String("%<")); }

BoundQuery bindQueryCodes(const QString &sql, const CodeValueFn &valueOf)
{
    BoundQuery out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto value = [&](const QString &name) { return valueOf ? partsOf(valueOf(name)) : QStringList{QString()}; };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal: its text up to the closing quote, doubled quotes undone.
            const QChar q = c;
            qsizetype j = i + 1;
            QString before;          // literal text before the first many-part code
            QString after;           // literal text after it
            QStringList manyParts;   // that code's parts
            bool anyCode = false;
            bool closed = false;
            QString *text = &before;
            while (j < n) {
                if (sql[j] == q) {
                    if (j + 1 < n && sql[j + 1] == q) {
                        text->append(q);
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                const int k = codeStart(sql, j);
                if (k > 0) {
                    const qsizetype end = sql.indexOf(QLatin1Char('>'), j + k);
                    const qsizetype quoteAt = sql.indexOf(q, j + k);
                    if (end >= 0 && (quoteAt < 0 || end < quoteAt)) {
                        const QString name = (k == 3 ? QStringLiteral("d") : QString()) + sql.mid(j + k, end - j - k);
                        const QStringList parts = value(name);
                        anyCode = true;
                        if (parts.size() > 1 && manyParts.isEmpty()) {
                            manyParts = parts;
                            text = &after;
                        } else {
                            text->append(parts.join(QLatin1Char(',')));
                        }
                        j = end + 1;
                        continue;
                    }
                }
                text->append(sql[j]);
                ++j;
            }
            if (!anyCode || !closed) {
                // No code in it (or no end to it): the literal stays SQL text.
                const qsizetype stop = closed ? j + 1 : n;
                out.sql += sql.mid(i, stop - i);
                i = stop;
                continue;
            }
            if (manyParts.isEmpty()) {
                out.sql += QLatin1Char('?');
                out.values << before;
            } else {
                for (int p = 0; p < manyParts.size(); ++p) {
                    if (p > 0)
                        out.sql += QLatin1String(" or itemfield0 = ");
                    out.sql += QLatin1Char('?');
                    QString v = manyParts[p];
                    if (p == 0)
                        v.prepend(before);
                    if (p == manyParts.size() - 1)
                        v.append(after);
                    out.values << v;
                }
            }
            i = j + 1;
            continue;
        }
        const int k = codeStart(sql, i);
        if (k > 0) {
            const qsizetype end = sql.indexOf(QLatin1Char('>'), i + k);
            if (end < 0) {
                out.sql += sql.mid(i);
                break;
            }
            const QString name = (k == 3 ? QStringLiteral("d") : QString()) + sql.mid(i + k, end - i - k);
            const QStringList parts = value(name);
            for (int p = 0; p < parts.size(); ++p) {
                if (p > 0)
                    out.sql += QLatin1String(" or itemfield0 = ");
                out.sql += QLatin1Char('?');
                out.values << bindable(parts[p]);
            }
            i = end + 1;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

QString readOnlySelectProblem(const QString &sql)
{
    // The statement's own words, with literals, quoted names and line
    // comments taken out.
    QString words;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                // A backslash escapes the next character on MySQL; counting
                // it here only makes the check stricter elsewhere.
                if (sql[j] == QLatin1Char('\\') && c != QLatin1Char('`'))
                    ++j;
                ++j;
            }
            if (j >= n)
                return QStringLiteral("a quoted text is not closed");
            words += QLatin1String(" ? ");
            i = j;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
            if (eol < 0)
                break;
            i = eol;
            continue;
        }
        if (c == QLatin1Char('#') || (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')))
            return QStringLiteral("comments are not allowed");
        words += c;
    }
    QString w = words.trimmed();
    while (w.endsWith(QLatin1Char(';')))
        w.chop(1), w = w.trimmed();
    if (w.contains(QLatin1Char(';')))
        return QStringLiteral("only one statement may run");
    static const QRegularExpression first(QStringLiteral("^\\(*\\s*select\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!first.match(w).hasMatch())
        return QStringLiteral("only a SELECT may run");
    static const QRegularExpression banned(QStringLiteral("\\b(into|for\\s+update|lock\\s+in\\s+share\\s+mode|load_file|sleep|benchmark)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = banned.match(w);
    if (m.hasMatch())
        return QStringLiteral("\"%1\" is not allowed in a query").arg(m.captured(1));
    return {};
}

} // namespace databaseutils
