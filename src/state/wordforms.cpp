#include "state/wordforms.h"

namespace wordforms {

QString pluralEnding(const QString &word)
{
    if (word.endsWith(QLatin1Char('x'), Qt::CaseInsensitive) ||
        word.endsWith(QLatin1String("ch"), Qt::CaseInsensitive))
        return QStringLiteral("es");
    if (word.endsWith(QLatin1Char('s'), Qt::CaseInsensitive))
        return QString();
    return QStringLiteral("s");
}

QString titleCase(const QString &text)
{
    QString out = text.toLower();
    bool startOfWord = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isSpace()) {
            startOfWord = true;
            continue;
        }
        if (startOfWord && c.isLetter())
            out[i] = c.toUpper();
        startOfWord = false;
    }
    return out;
}

} // namespace wordforms
