// The label editor's edit and print modes (see editmode.h).
#include "pages/editor/editmode.h"
#include "platform/savefile.h"
#include "pages/editor/editorpage.h"

#include "pages/editor/labelcanvas.h"
#include "pages/editor/layoutcommands.h"
#include "layout/editing.h"
#include "layout/inspector.h"
#include "layout/labelmodel.h"
#include "state/wiring.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "layout/datatext.h"
#include "layout/loader.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/datastore.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/smallcontrols.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace mainwin {

namespace {

namespace pl = parselabels;

// The editor's design places its tool strip and canvas at this height of
// the window.
constexpr int kCanvasTop = 88;
constexpr int kStripParked = -60;

// A top given in the window's design coordinates (its content's), in the
// control's parent's.
int topInParent(QWidget *control, main &w, int windowTop)
{
    QWidget *parent = control->parentWidget();
    QWidget *content = w.content();
    return parent && content && parent != content ? parent->mapFrom(content, QPoint(0, windowTop)).y() : windowTop;
}

// The bottom of one control as a top in another's parent.
int bottomInParentOf(QWidget *control, QWidget *other)
{
    QWidget *from = control->parentWidget();
    QWidget *to = other->parentWidget();
    const QPoint bottom(0, control->y() + control->height());
    if (!from || !to || from == to)
        return bottom.y();
    return to->mapFrom(control->window(), from->mapTo(control->window(), bottom)).y();
}

// Selects a cell of the Design/Preview strip without its change handler
// taking it for the user's click.
void selectTab(main &w, int cell)
{
    if (GridDisplayListbox *tabs = w.editPrevTabs()) {
        tabs->setting = true;
        tabs->setSelectedCell(cell);
        tabs->setting = false;
    }
}

void clearSelection(pl::EditorState &ed)
{
    ed.cfield = ed.cfield2 = ed.selection = -1;
    ed.selecteditem = -1;
}

bool unsaved(const pl::OpenLayout &layout)
{
    const pl::EditorState &ed = *layout.editor;
    return ed.editmode && !layout.doc.file.labellayoutname.isEmpty() &&
           (ed.changes || layout.doc.writtenText() != ed.savedForm);
}

void setTitle(main &w, const QString &title)
{
    if (navInfoBar *bar = w.RoundRectangle13()) {
        bar->title = title;
        bar->update();
    }
}

// The rulers' button runs its own action (the rulers and the canvas fitted
// to them) as if clicked.
void rulers(main &w, bool on)
{
    Canvas *canvas = w.canvas6();
    if (canvas && canvas->property("showRulers").toBool() != on)
        if (ButtonBox *button = w.showRulers())
            button->push();
}

// Writes the edited layout over its file: the byte-order mark and the
// layout in its stored form, whole or not at all. False, with the reason
// shown, when the file was not written.
bool saveLayout(pl::OpenLayout &layout)
{
    label::Document &doc = layout.doc;
    const QString name = doc.file.labellayoutname;
    const QFileInfo file(name);
    if (file.fileName().isEmpty())
        return true; // no file to write
    // The stored form is made into the document's text for the write; a
    // write that fails leaves the layout in memory as it was before.
    const QString before = doc.text();
    if (!pl::processText(doc, 33))
        return false; // the user was told what the conversion refused
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += doc.text().toUtf8();
    // A flush that failed (a full disk) is not committed over the old file;
    // a name as long as the library allows is written too.
    if (!file.absoluteDir().exists() || !platform::writeWhole(file.absoluteFilePath(), bytes)) {
        doc.setText(before);
        ui::msgbox(QStringLiteral("The file could not be created: ") + QDir::toNativeSeparators(name));
        return false;
    }
    pl::layoutFileWritten();
    // The editor saves outside any run: the layout is read again in its own
    // state between runs.
    pl::reloadtemplate(layout, layout.run);
    layout.editor->savedForm = doc.writtenText();
    return true;
}

// The edits the user chose not to save are thrown away: the layout is read
// again from its file, so what the editor shows, prints and edits next is
// what the file holds. A file gone since, or one that cannot be read now
// (which says so), leaves the layout as it is.
void reopenFromFile(pl::OpenLayout &layout)
{
    if (!QFileInfo(layout.doc.file.labellayoutname).isFile())
        return;
    QScopedValueRollback<bool> screen(layout.run.onscreen, true);
    // The edits go, not the data the layout shows: a CSV layout keeps the
    // file chosen when it was opened, rather than ask for it again (and
    // show no rows when that question is cancelled).
    const LabelManager::LayoutPtr shown = LabelManager::CurrentLabelLayout(layout.doc);
    const bool same = shown && QFileInfo(shown->filepath) == QFileInfo(layout.doc.file.labellayoutname);
    QScopedValueRollback<QString> kept(layout.doc.source.csvKept, same ? shown->csvPath : QString());
    if (pl::loadtemplate(layout, layout.run, layout.doc.file.labellayoutname, false) == pl::LoadOutcome::Loaded)
        layout.editor->savedForm = layout.doc.writtenText();
}

void enterEditMode(pl::OpenLayout &layout, main &w)
{
    pl::EditorState &ed = *layout.editor;
    ed.editmode = true;
    ed.savedForm = layout.doc.writtenText();
    w.templab = w.StaticText22() ? w.StaticText22()->text() : QString();
    setTitle(w, QStringLiteral("Edit Mode - ") + w.templab);
    // The tables whose field names the data texts are translated with.
    if (kinds::PopupMenu *tables = w.tablPop()) {
        tables->DeleteAllRows();
        for (const QString &t : {init::data1title, init::data2title, init::data3title, QStringLiteral("On Screen Fields")})
            tables->AddRow(t);
    }
    clearSelection(ed);
    // The property controls and the inspector for nothing selected: entering
    // by a menu or the new-layout wizard leaves no print-time page behind.
    app::loadproperties(0);
    // The tool strip above the canvas, the canvas and its scroll bar below it.
    Canvas *strip = w.toolbarCanv();
    Canvas *canvas = w.canvas6();
    kinds::ScrollBar *vertical = w.ScrollBar2();
    kinds::ScrollBar *horizontal = w.ScrollBar3();
    if (strip && canvas && vertical && horizontal) {
        strip->setVisible(true);
        strip->move(strip->x(), topInParent(strip, w, kCanvasTop));
        const int top = bottomInParentOf(strip, canvas);
        const int left = horizontal->x();
        canvas->setGeometry(left, top, vertical->x() - left + 1, horizontal->y() - top + 1);
        vertical->setGeometry(vertical->x(), top, vertical->width(), horizontal->y() - top);
    }
    pl::inspector()->Deselect();
    if (kinds::PagePanel *panel = w.PagePanel3())
        panel->setValue(2); // the no-selection page
    rulers(w, true);
    if (canvas)
        canvas->update();
}

bool enterPrintMode(pl::OpenLayout &layout, main &w)
{
    const label::Document &doc = layout.doc;
    // The question comes first, and only for a layout changed since it was
    // opened for editing or last saved: a layout that could not be written
    // keeps the editor as it is, in edit mode.
    pl::EditorState &ed = *layout.editor;
    const bool wasEditing = ed.editmode;
    // A value still being typed in the inspector (a line size, a barcode's
    // height or a font size is taken when its box is left or Return is
    // pressed) goes into the selected element first: Control-S leaves the
    // focus where it is, and the edit would otherwise be neither asked
    // about nor saved.
    if (wasEditing)
        pl::inspector()->CommitPending();
    bool discard = false;
    if (unsaved(layout)) {
        if (datastore::yesnobox(QStringLiteral("Save any changes to the layout?"), QStringLiteral("Save Changes?"))) {
            if (!saveLayout(layout))
                return false;
        } else {
            discard = true;
        }
    }
    selectTab(w, 1);
    // The record selection bar goes while the layout shows no database data.
    if (!layout.run.databaseOn) {
        const QList<QWidget *> bar{w.popuphere(9), w.rollovers(9), w.findLbl(), w.equLbl(), w.selRecord(), w.labstart(11)};
        for (QWidget *c : bar)
            if (c)
                c->setVisible(false);
        for (QWidget *c : bar)
            if (c)
                c->setEnabled(false);
    }
    rulers(w, false);
    // Nothing of the floating ruler stays open outside edit mode.
    if (QWidget *floating = app::ruler::openRuler())
        floating->close();
    w.overRuler = false;
    Canvas *canvas = w.canvas6();
    ButtonBox *zoom = w.scaleg(0);
    kinds::ScrollBar *vertical = w.ScrollBar2();
    kinds::ScrollBar *horizontal = w.ScrollBar3();
    if (canvas && zoom && vertical && horizontal) {
        const int top = topInParent(canvas, w, kCanvasTop);
        vertical->setGeometry(vertical->x(), top, vertical->width(), horizontal->y() - top);
        canvas->setGeometry(zoom->x(), top, vertical->x() - zoom->x() + 1, horizontal->y() - top + 1);
    }
    if (Canvas *strip = w.toolbarCanv()) {
        strip->setVisible(false);
        strip->move(strip->x(), topInParent(strip, w, kStripParked));
    }
    if (kinds::PagePanel *panel = w.PagePanel3())
        panel->setValue(0); // the layout margins page
    clearSelection(ed);
    ed.editmode = false;
    // The inspector follows the mode, whichever command left edit mode (the
    // Preview tab, Control-S, a print): the element panels it showed belong
    // to a selection that is gone, and an edit made there would reach no
    // element. Print mode shows the print-time fields.
    if (wasEditing)
        pl::inspector()->setEditMode(false);
    if (ButtonBox *toggle = w.Box4(35)) {
        toggle->setText(QStringLiteral("Edit Layout"));
        toggle->update();
    }
    // The caption saved when edit mode began comes back; a call made in
    // print mode keeps the caption of the layout shown now (a caption saved
    // for another layout would name the wrong one).
    if (wasEditing && w.StaticText22())
        w.StaticText22()->setText(w.templab);
    setTitle(w, QStringLiteral("Print Mode - ") + (w.StaticText22() ? w.StaticText22()->text() : w.templab));
    ed.changes = false;
    ed.inmove = 0;
    if (discard)
        reopenFromFile(layout);
    if (canvas)
        canvas->update();
    return true;
}

} // namespace

bool layoutEditsUnsaved() { return unsaved(editorpage::pageLayout()); }

bool mayCloseWithLayoutEdits()
{
    if (!exists())
        return true;
    pl::OpenLayout &layout = editorpage::pageLayout();
    // A value still being typed in the inspector is one of the edits the
    // question is about.
    if (layout.editor->editmode)
        pl::inspector()->CommitPending();
    if (!unsaved(layout))
        return true;
    const ui::Answer answer = ui::service().question(QStringLiteral("Save any changes to the layout?"),
                                                     QStringLiteral("Save Changes?"), true, &instance());
    if (answer == ui::Answer::Cancel)
        return false;
    // The program closes: the edits given up go with it, and a close that
    // stops later on (a record that cannot be stored) asks again next time.
    if (answer == ui::Answer::No)
        return true;
    // Not written: the message named the file, and the program stays open
    // with the edits.
    return saveLayout(layout);
}

bool InEditMode(bool on, bool passwordAccepted)
{
    if (!exists())
        return true;
    main &w = instance();
    pl::OpenLayout &layout = editorpage::pageLayout();
    const label::Document &doc = layout.doc;
    if (!on)
        return enterPrintMode(layout, w);
    if (doc.file.labellayoutname.isEmpty()) {
        ui::msgbox(QStringLiteral("You need to select a layout to edit it"));
        selectTab(w, 1);
        return true;
    }
    if (doc.file.passExists && !passwordAccepted)
        app::showLayoutPasswordPrompt(0); // it calls again once the password matched
    else
        enterEditMode(layout, w);
    // The strip shows the mode the editor is in: a prompt closed without
    // the password leaves print mode, and "Preview" with it.
    if (layout.editor->editmode)
        selectTab(w, 0);
    return true;
}

} // namespace mainwin

namespace app {

namespace {

namespace pl = parselabels;

// What the engine's element changes show on the main window.
class MainEditorWindow : public pl::EditorWindow {
public:
    void repaint(bool) override
    {
        if (QWidget *c = canvas())
            c->update();
    }
    void focusCanvas() override
    {
        if (QWidget *c = canvas())
            c->setFocus();
    }
    void focusLeftField() override
    {
        if (QWidget *f = field(LeftField))
            f->setFocus();
    }
    void enableSizeFields(bool width, bool height) override
    {
        if (QWidget *f = field(WidthField))
            f->setEnabled(width);
        if (QWidget *f = field(HeightField))
            f->setEnabled(height);
    }
    void showPosition(const QString &x, const QString &y) override
    {
        setText(field(LeftField), x);
        setText(field(TopField), y);
    }
    void showSize(const QString &w, const QString &h, bool barcode) override
    {
        setText(field(WidthField), w);
        // The height fields' own change handling is for the user's typing.
        for (CustomheiFld *f : {mainwin::exists() ? mainwin::instance().heiFld() : nullptr,
                                barcode && mainwin::exists() ? mainwin::instance().heiFld1() : nullptr})
            if (f)
                f->setText(h);
    }
    // Every change of the selection, and every reload of the selected
    // element, fills the property panels from the engine's values.
    void loadItem(const QString &) override { loadproperties(1); }
    QString fieldText(Field which) override
    {
        auto *f = qobject_cast<QLineEdit *>(field(which));
        return f ? f->text() : QString();
    }

private:
    static QWidget *canvas() { return mainwin::exists() ? mainwin::instance().canvas6() : nullptr; }
    static QWidget *field(Field which)
    {
        if (!mainwin::exists())
            return nullptr;
        mainwin::main &w = mainwin::instance();
        switch (which) {
        case LeftField:
            return w.leftFld();
        case TopField:
            return w.topFld();
        case WidthField:
            return w.widFld();
        case HeightField:
            return w.heiFld();
        }
        return nullptr;
    }
    static void setText(QWidget *control, const QString &text)
    {
        if (auto *f = qobject_cast<QLineEdit *>(control))
            f->setText(text);
    }
};

} // namespace

void installLayoutEditing()
{
    static MainEditorWindow window;
    pl::setEditorWindow(&window);
}

} // namespace app
