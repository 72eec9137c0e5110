// The display form of data texts turned into the stored form when a layout
// is saved from the editor (see datatext.h, processText): each "Data="
// field through the one translation (datatrans.h).
#include "layout/datatext.h"
#include "layout/datatrans.h"

#include "state/enginestate.h"
#include "records/openlayout.h"
#include "ui/uiservice.h"

#include <stdexcept>

namespace parselabels {

namespace {

// A line with its "Data=" fields in the stored form; a field the
// translation refuses keeps its text.
QString convertLine(const QString &line, const datatrans::Translator &t)
{
    QStringList fields = line.split(QLatin1Char('|'));
    bool changed = false;
    for (int i = 1; i < fields.size(); ++i) {
        if (!fields[i].startsWith(QLatin1String("Data="), Qt::CaseInsensitive))
            continue;
        const datatrans::Stored s = t.toStored(datatrans::dataValue(fields[i]));
        if (!s.ok())
            continue;
        fields[i] = fields[i].left(5) + s.text;
        changed = true;
    }
    return changed ? fields.join(QLatin1Char('|')) : line;
}

} // namespace

bool processText(label::Document &doc, int mode)
{
    (void)mode;
    try {
        const datatrans::Translator t(datatrans::fromOpenLayout(doc));
        QString out;
        for (const QString &line : doc.header())
            out += convertLine(line, t) + QLatin1Char('\r');
        for (const QString &line : doc.items())
            out += convertLine(line, t) + QLatin1Char('\r');
        doc.setText(out);
        return true;
    } catch (const std::exception &e) {
        ui::msgbox(QStringLiteral("The layout could not be made ready for saving, so it was not saved: ") +
                   QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace parselabels
