#include "app/state/labelsections.h"

namespace labelsections {

Sections find(const QStringList &items)
{
    static const struct {
        const char *tag;
        int Sections::*line;
    } tags[] = {
        {"<Hea", &Sections::headerStart},
        {"</He", &Sections::headerEnd},
        {"<Foo", &Sections::footerStart},
        {"</Fo", &Sections::footerEnd},
    };
    Sections s;
    for (int i = 0; i < items.size(); ++i) {
        const QString head = items[i].trimmed().left(4);
        for (const auto &t : tags) {
            if (head.compare(QLatin1String(t.tag), Qt::CaseInsensitive) == 0) {
                s.*t.line = i;
                break;
            }
        }
    }
    return s;
}

} // namespace labelsections
