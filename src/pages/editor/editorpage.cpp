#include "pages/editor/editorpage.h"
#include "pages/editor/labelcanvas.h"

#include "layout/loader.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/openlayout.h"
#include "state/enginestate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/popmenu.h"
#include "uicommon/smallcontrols.h"
#include "uitable/kinds.h"

namespace editorpage {

namespace {

// The members of a set by index, as the window made them.
template <class T>
QMap<int, T *> members(const mainwin::main &w, const char *name)
{
    QMap<int, T *> out;
    const QString set = QString::fromLatin1(name);
    for (int i : w.memberIndexes(set))
        if (T *c = w.member<T>(set, i))
            out.insert(i, c);
    return out;
}

} // namespace

parselabels::OpenLayout &editorsOwnLayout()
{
    // The program's editor (main()), or a test case's: the label session
    // installed is the whole editor, with its layout.
    if (auto *editor = dynamic_cast<parselabels::LabelEditor *>(&parselabels::labelSession()))
        return editor->layout;
    // A tool's that makes no editor. Never destroyed: record sets and
    // databases must not be let go after the database layer's own values at
    // the end of the run.
    static parselabels::OpenLayout &idle = []() -> parselabels::OpenLayout & {
        auto *layout = new parselabels::OpenLayout;
        layout->editor = &parselabels::labelSession().editor;
        return *layout;
    }();
    return idle;
}

Page::Page(mainwin::main &w, parselabels::OpenLayout &edited)
    : QObject(&w),
      window(w),
      layout(edited),
      canvas6(w.canvas6()),
      ScrollBar2(w.ScrollBar2()),
      ScrollBar3(w.ScrollBar3()),
      scaleg(members<ButtonBox>(w, "scaleg")),
      hRuler(w.hRuler()),
      vRuler(w.vRuler()),
      Canvas5(w.Canvas5()),
      editPrevTabs(w.editPrevTabs()),
      toolbarCanv(w.toolbarCanv()),
      CheckBox1(w.CheckBox1()),
      CheckBox12(w.CheckBox12()),
      CheckBox13(w.CheckBox13()),
      repeatlabel(w.repeatlabel()),
      showRulers(w.showRulers()),
      showOverRuler(w.showOverRuler()),
      barcBtn(w.barcBtn()),
      textBtn(w.textBtn()),
      imgBtn(w.imgBtn()),
      rectBtn(w.rectBtn()),
      circBtn(w.circBtn()),
      lineBtn(w.lineBtn()),
      ContextualMenu2(w.ContextualMenu2()),
      rotBtn(w.rotBtn()),
      alignBtn(w.alignBtn()),
      alignVBtn(w.alignVBtn()),
      frontBtn(w.frontBtn()),
      backBtn(w.backBtn()),
      dupeBtn(w.dupeBtn()),
      delBtn(w.delBtn()),
      startlabel(members<kinds::Label>(w, "startlabel")),
      Margins(members<kinds::TextField>(w, "Margins")),
      toDBBtn(w.toDBBtn()),
      noSelCanv(w.noSelCanv()),
      popuphere(members<Canvas>(w, "popuphere")),
      rollovers(members<kinds::Label>(w, "rollovers")),
      ContextualMenu1(w.ContextualMenu1()),
      ContextualMenu21(w.ContextualMenu21()),
      tablPop(w.tablPop()),
      pointsize(w.pointsize()),
      Textpop(w.Textpop()),
      BevelButton211(w.BevelButton211()),
      BevelButton21(w.BevelButton21()),
      TextField5(w.TextField5()),
      leftFld(w.leftFld()),
      topFld(w.topFld()),
      widFld(w.widFld()),
      heiFld(w.heiFld()),
      heiFld1(w.heiFld1()),
      TextField7(w.TextField7()),
      SegmentedControl2(w.SegmentedControl2()),
      TextField6(w.TextField6()),
      SegmentedControl1(w.SegmentedControl1()),
      TextField2(w.TextField2()),
      cornerRadFld(w.cornerRadFld()),
      BevelButton4(w.BevelButton4()),
      BevelButton3(w.BevelButton3()),
      BevelButton2(w.BevelButton2()),
      formatTabs(w.formatTabs()),
      LabelEditorSidebar(w.LabelEditorSidebar())
{
    setObjectName(QStringLiteral("editorPage"));
    // The canvas draws and edits the page's layout.
    if (auto *canvas = qobject_cast<app::LabelCanvas *>(canvas6))
        canvas->setEditedLayout(layout);
    app::connectView(*this);
    app::connectToolStrip(*this);
    app::connectHolders(*this);
    app::connectPropertyPanel(*this);
}

parselabels::OpenLayout &pageLayout()
{
    Page *page = mainwin::exists() ? Page::of(mainwin::instance()) : nullptr;
    return page ? page->layout : editorsOwnLayout();
}

parselabels::EditorState &pageEditor() { return *pageLayout().editor; }

label::Document &pageDocument() { return pageLayout().doc; }

void openDefaultLayout(const QString &path)
{
    parselabels::OpenLayout &layout = pageLayout();
    // The preferences are read again after the program's start too (a
    // personality deleted in the settings window). A layout being edited
    // keeps the editor: put in its place, its edits would be gone unasked
    // and edit mode would go on over the default layout.
    if (layout.editor->editmode)
        return;
    const QString before = layout.doc.file.labellayoutname;
    parselabels::SetLabelLayoutName(layout.doc, nullptr, path);
    // A file the load refused (it said why) does not become the editor's
    // layout: a save would write the layout held over it.
    if (parselabels::loadtemplate(layout, layout.run, path, false) == parselabels::LoadOutcome::Refused)
        parselabels::SetLabelLayoutName(layout.doc, nullptr, before);
}

Page *Page::of(const mainwin::main &w) { return w.findChild<Page *>(QStringLiteral("editorPage"), Qt::FindDirectChildrenOnly); }

} // namespace editorpage
