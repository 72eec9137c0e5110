// The label editor page's side of the data-text editors (see dataeditors.h).
#include "pages/editor/dataeditors.h"
#include "pages/editor/editorpage.h"

#include "pages/editor/labelcanvas.h"

#include "layout/datafronts.h"
#include "layout/datatext.h"
#include "layout/render.h"
#include "mainwindow/mainwindow.h"
#include "records/openlayout.h"
#include "sidebar/editorhost.h"
#include "sidebar/elementwriter.h"
#include "sidebar/fielddataeditor.h"
#include "sidebar/serialwindow.h"
#include "state/enginestate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

#include <QTextCursor>
#include <QTextDocument>

namespace pl = parselabels;

namespace app {

namespace {

// The caption doubles as the button's state: dataEditorButton compares it with this text to choose
// the editor. Reword it only here, and in any design text that sets it, or the button opens the
// other editor.
const QString kSerialCaption = QStringLiteral("Show Serial Numbers Editor");
const QString kCalculationCaption = QStringLiteral("Show Calculated Field Editor");

// Holds no state: each call asks the main window afresh. dataArea and pictureOptionsVisible answer
// for a window that does not exist; mainWindow and csvCount do not check, so they are for use
// while it does.
class LabelEditorPage : public sidebar::LabelEditorHost {
public:
    QTextEdit *dataArea() override { return mainwin::exists() ? mainwin::instance().lblFldDat() : nullptr; }
    // The editors' Cancel shows the element's properties again.
    void loadproperties(int mode) override { app::loadproperties(mode); }
    bool pictureOptionsVisible() override
    {
        return mainwin::exists() && mainwin::instance().picoptions() && mainwin::instance().picoptions()->isVisible();
    }
    QWidget *mainWindow() override { return &mainwin::instance(); }
    // Handed out by reference, so an editor that assigns to it changes the window's own count.
    int &csvCount() override { return mainwin::instance().csvCount; }
    // The app:: is needed: without it the method would call itself without end.
    void setprops(QTextEdit *area) override { app::setprops(area); }
};

} // namespace

void dataEditorButton()
{
    ButtonBox *b = mainwin::instance().Box4(37);
    // Any other caption, or no button at all, leads to the field-data editor.
    if (b && b->text() == kSerialCaption)
        serialData::openFromLabelEditor(editorpage::pageLayout(), editorpage::dataEditorPage());
    else
        fieldDataEdit::openFromLabelEditor(editorpage::pageLayout(), editorpage::dataEditorPage());
}

void dataEditorChoice(const QString &choice)
{
    mainwin::main &w = mainwin::instance();
    const bool serial = choice == QLatin1String("Serial Numbers");
    // An unknown choice leaves before the panel, the caption or an editor is touched.
    if (!serial && choice != QLatin1String("Calculation"))
        return;
    if (kinds::PagePanel *panel = w.dataEntryPanel())
        panel->setValue(2);
    // Set for later clicks too: the button then reopens the editor chosen last.
    if (ButtonBox *b = w.Box4(37))
        b->setText(serial ? kSerialCaption : kCalculationCaption);
    if (serial)
        serialData::openFromLabelEditor(editorpage::pageLayout(), editorpage::dataEditorPage());
    else
        fieldDataEdit::openFromLabelEditor(editorpage::pageLayout(), editorpage::dataEditorPage());
}

void setprops(QTextEdit *area)
{
    if (!area || !mainwin::exists())
        return;
    mainwin::main &w = mainwin::instance();
    // The closing typographic quote becomes a plain one, in place, each
    // keeping its run's format; the opening one stays.
    for (QTextCursor found(area->document());
         !(found = area->document()->find(QString(QChar(0x201D)), found)).isNull();)
        found.insertText(QStringLiteral("\""), found.charFormat());
    // Read only after the quotes were replaced, so the syntax check and the stored literal both
    // see plain ones.
    const QString text = uicommon::typedText(area->document());
    const int kinds = sidebar::TextKind | sidebar::BarcodeKind;
    switch (pl::checksyntax(text)) {
    // A data expression. The translation works on the window's own data-text areas; `area` itself
    // gave only the text for the syntax check.
    case 0: {
        datafronts::Areas areas;
        areas.lblFldDat = w.lblFldDat();
        areas.lblFldDat1 = w.lblFldDat1();
        areas.lblFldDat2 = w.lblFldDat2();
        areas.editor = editorpage::pageLayout().editor;
        if (!areas.lblFldDat)
            return;
        const datatrans::Stored s =
            datafronts::processTextm(editorpage::pageLayout().doc, areas, [&w] { return datafronts::askPrintAll(&w); });
        // A text the translation cannot store is not an empty data text.
        if (!s.ok()) {
            ui::msgbox(s.error);
            return;
        }
        sidebar::writeField(editorpage::pageLayout(), 6, QStringLiteral("Data=") + s.text, kinds);
        break;
    }
    // For the text Fragile the line written is Data="Fragile", the quotes making it a literal.
    case 6: // plain wording: one literal
        sidebar::writeField(editorpage::pageLayout(), 6, QStringLiteral("Data=\"") + text + QLatin1Char('"'), kinds);
        break;
    // Nothing is said here either, and the element keeps the data it had.
    default: // a syntax error stores nothing
        break;
    }
}

} // namespace app

namespace editorpage {

sidebar::LabelEditorHost &dataEditorPage()
{
    // Made on the first call and kept until the program ends, so an editor may hold on to the
    // reference after the call that opened it.
    static app::LabelEditorPage page;
    return page;
}

} // namespace editorpage
