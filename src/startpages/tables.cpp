// The start pages' tables handed to the main window, and the pieces the two
// wizards' steps share.
#include "startpages/tables.h"

#include "mainwindow/layout/pages.h"
#include "mainwindow/services.h"

namespace startpages {

using namespace mainwin::layout;
using namespace tablewin;

ControlRecord stepCaption(const QString &panel, int index, int step, int l, int t, int w, int h, const QString &text,
                          int align)
{
    return control("Label", "ScreenText", index)
        .in(panel, step)
        .at(l, t, w, h)
        .with(plainLabel("Helvetica", 12, true, align))
        .set("Text", text);
}

ControlRecord stepMenu(const QString &panel, const QString &name, int step, int l, int t, int w, int h,
                       const QString &font, const QStringList &events)
{
    return control("PopupMenu", name)
        .in(panel, step)
        .at(l, t, w, h)
        .with({{"TextFont", font}, {"TextSize", 12}, {"InitialValue", ""}, {"ListIndex", 0}})
        .on(events);
}

void link()
{
    class Part : public mainwin::PagePart {
    public:
        LayoutTable table(mainwin::PageTable which) override
        {
            switch (which) {
            case mainwin::PageTable::MoneyBox:
                return moneyBoxTable();
            case mainwin::PageTable::ReportWizard:
                return reportWizardTable();
            case mainwin::PageTable::ImportWizard:
                return importWizardTable();
            default:
                return {};
            }
        }
    };
    static Part part;
    mainwin::addPage(part);
}

} // namespace startpages
