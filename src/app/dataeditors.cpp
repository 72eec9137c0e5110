// The label editor page's side of the data-text editors (see dataeditors.h).
#include "app/dataeditors.h"

#include "layout/datafronts.h"
#include "layout/render.h"
#include "mainwindow/mainwindow.h"
#include "sidebar/editorhost.h"
#include "sidebar/fielddataeditor.h"
#include "sidebar/serialwindow.h"
#include "state/enginestate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uitable/kinds.h"

namespace pl = parselabels;

namespace app {

namespace {

const QString kSerialCaption = QStringLiteral("Show Serial Numbers Editor");
const QString kCalculationCaption = QStringLiteral("Show Calculated Field Editor");

class LabelEditorPage : public sidebar::LabelEditorHost {
public:
    QTextEdit *dataArea() override { return mainwin::exists() ? mainwin::instance().lblFldDat() : nullptr; }
    void setitem(int field, const QString &text) override { pl::setitem(field, text); }
    // The data side of the element's properties: a barcode's or text's
    // stored data text back in the page's data areas in display form, and
    // the data-editor button's caption for what it now holds.
    void loadproperties(int mode) override
    {
        if (!mainwin::exists())
            return;
        mainwin::main &w = mainwin::instance();
        if (mode == 1 && (pl::editor().itype == 1 || pl::editor().itype == 2) && w.lblFldDat()) {
            datafronts::Areas areas;
            areas.lblFldDat = w.lblFldDat();
            areas.lblFldDat1 = w.lblFldDat1();
            areas.lblFldDat2 = w.lblFldDat2();
            datafronts::processBack(2, areas);
        }
        if (ButtonBox *b = w.Box4(37))
            b->setText(w.lblFldDat() && w.lblFldDat()->toPlainText().startsWith(QChar(0xA7)) ? kSerialCaption
                                                                                             : kCalculationCaption);
    }
    bool pictureOptionsVisible() override
    {
        return mainwin::exists() && mainwin::instance().picoptions() && mainwin::instance().picoptions()->isVisible();
    }
    QWidget *mainWindow() override { return &mainwin::instance(); }
    int &csvCount() override { return mainwin::instance().csvCount; }
};

} // namespace

void installDataEditors()
{
    static LabelEditorPage page;
    sidebar::labelEditorHost().install(&page);
}

void dataEditorButton()
{
    ButtonBox *b = mainwin::instance().Box4(37);
    if (b && b->text() == kSerialCaption)
        serialData::openFromLabelEditor();
    else
        fieldDataEdit::openFromLabelEditor();
}

void dataEditorChoice(const QString &choice)
{
    mainwin::main &w = mainwin::instance();
    const bool serial = choice == QLatin1String("Serial Numbers");
    if (!serial && choice != QLatin1String("Calculation"))
        return;
    if (kinds::PagePanel *panel = w.dataEntryPanel())
        panel->setValue(2);
    if (ButtonBox *b = w.Box4(37))
        b->setText(serial ? kSerialCaption : kCalculationCaption);
    if (serial)
        serialData::openFromLabelEditor();
    else
        fieldDataEdit::openFromLabelEditor();
}

} // namespace app
