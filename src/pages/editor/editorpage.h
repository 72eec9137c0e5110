#pragma once
// The label editor page of the main window as one object: its controls,
// typed and named as the window's table names them, and the layout it
// edits, which it hands to what its controls run.
//
// The main window builds the page's controls from its table and hosts the
// page; installLabelEditorView makes the page for each window, and the
// page connects each control's event to its handler with a Qt connection.
// The handlers themselves live beside what they work on: the view
// (labelcanvas.cpp), the tool strip (toolstrip.cpp), the value holders
// (editorholders.cpp), the older property panel (propertypanel.cpp) and the
// inspector's link (inspectorlink.cpp), each with the function that
// connects its part of the page.
#include <QMap>
#include <QObject>

class ButtonBox;
class Canvas;
class CustomheiFld;
class GridDisplayListbox;
class popmenu;

namespace kinds {
class CheckBox;
class ContainerControl;
class Label;
class PopupMenu;
class ScrollBar;
class SegmentedControl;
class TextField;
} // namespace kinds

namespace mainwin {
class main;
}
namespace label {
class Document;
}
namespace parselabels {
struct EditorState;
struct OpenLayout;
class LibraryEditor;
} // namespace parselabels
namespace layoutwin {
class LayoutOpens;
}

namespace editorpage {

class Page : public QObject {
    Q_OBJECT
public:
    // The page over the window, editing the layout given (the program's
    // label editor's).
    Page(mainwin::main &w, parselabels::OpenLayout &layout);
    // The page of a window, or nullptr before installLabelEditorView.
    static Page *of(const mainwin::main &w);

    mainwin::main &window;
    parselabels::OpenLayout &layout;

    // ---- The view ----
    Canvas *const canvas6;
    // The vertical (2) and horizontal (3) scroll bars.
    kinds::ScrollBar *const ScrollBar2;
    kinds::ScrollBar *const ScrollBar3;
    // The zoom buttons by member: 1 zooms in, the other out.
    const QMap<int, ButtonBox *> scaleg;
    Canvas *const hRuler;
    Canvas *const vRuler;
    // The status panel.
    Canvas *const Canvas5;
    // The Design/Preview strip.
    GridDisplayListbox *const editPrevTabs;
    // The tool strip's band.
    Canvas *const toolbarCanv;
    // Bold, italic, underline.
    kinds::CheckBox *const CheckBox1;
    kinds::CheckBox *const CheckBox12;
    kinds::CheckBox *const CheckBox13;
    // The copies field.
    kinds::TextField *const repeatlabel;
    ButtonBox *const showRulers;
    ButtonBox *const showOverRuler;

    // ---- The tool strip ----
    ButtonBox *const barcBtn;
    ButtonBox *const textBtn;
    ButtonBox *const imgBtn;
    ButtonBox *const rectBtn;
    ButtonBox *const circBtn;
    ButtonBox *const lineBtn;
    // The section menu of a new element.
    popmenu *const ContextualMenu2;
    ButtonBox *const rotBtn;
    ButtonBox *const alignBtn;
    ButtonBox *const alignVBtn;
    ButtonBox *const frontBtn;
    ButtonBox *const backBtn;
    ButtonBox *const dupeBtn;
    ButtonBox *const delBtn;

    // ---- The value holders ----
    // The captions of the print settings, by member.
    const QMap<int, kinds::Label *> startlabel;
    const QMap<int, kinds::TextField *> Margins;
    // "Add To Database" of the parked custom field list.
    ButtonBox *const toDBBtn;
    // The no-selection panel.
    Canvas *const noSelCanv;

    // ---- The older property panel ----
    // The pop-up choosers, by member.
    const QMap<int, Canvas *> popuphere;
    const QMap<int, kinds::Label *> rollovers;
    // The choosers' shared menu and the placement menu's twin.
    popmenu *const ContextualMenu1;
    popmenu *const ContextualMenu21;
    // The table chooser.
    kinds::PopupMenu *const tablPop;
    // The size box: its field, its panel and its two OK buttons.
    kinds::TextField *const pointsize;
    Canvas *const Textpop;
    ButtonBox *const BevelButton211;
    ButtonBox *const BevelButton21;
    // The line width field.
    kinds::TextField *const TextField5;
    // Place and size.
    kinds::TextField *const leftFld;
    kinds::TextField *const topFld;
    kinds::TextField *const widFld;
    CustomheiFld *const heiFld;
    CustomheiFld *const heiFld1;
    // The print-mode text page's size and styles, the edit-mode one's.
    kinds::TextField *const TextField7;
    kinds::SegmentedControl *const SegmentedControl2;
    kinds::TextField *const TextField6;
    kinds::SegmentedControl *const SegmentedControl1;
    // The shapes' line width and corner radius.
    kinds::TextField *const TextField2;
    kinds::TextField *const cornerRadFld;
    // The picture's source: any image, the company logo, none.
    ButtonBox *const BevelButton4;
    ButtonBox *const BevelButton3;
    ButtonBox *const BevelButton2;
    GridDisplayListbox *const formatTabs;

    // ---- The inspector ----
    kinds::ContainerControl *const LabelEditorSidebar;
};

// The layout the label editor edits: the one start-up (or a test case)
// made it with, as the installed label session (records/openlayout.h:
// LabelEditor). The page is made on it and hands it down; nothing below
// the page reaches it otherwise.
parselabels::OpenLayout &editorsOwnLayout();
// The layout the main window's page edits, for the page's entry points
// that start from the window rather than from one of its controls (the
// menus' edit and print modes, the layout choice and commands, the property
// reload, the data-text editors); without the window or its page (a window
// no part installed its handlers on), the editor's own.
parselabels::OpenLayout &pageLayout();
// Its session (what is selected, whether it is in edit mode) and its
// document.
parselabels::EditorState &pageEditor();
label::Document &pageDocument();
// The preference load's default layout ("Default Layout" in the label
// templates folder): made the page's layout, with its name, loaded without
// the record-list treatment. The load takes it from its caller
// (init::LoadSteps::openDefaultLayout).
void openDefaultLayout(const QString &path);
// The new-layout wizard over the page's layout, modal within the main
// window; its Create opens the layout it wrote in edit mode.
void showNewLayoutWizard();
// How a layout chosen or made in the layout windows opens on this page,
// which the page hands them with its layout: the library's Open and a
// duplicate through the layout choice (code 34, the main window's caption
// the duplicate's), a deleted current layout gone from the page, the
// export's folder chooser over the main window, and a layout just written
// opened by the layout choice and switched into edit mode ("Edit Layout").
layoutwin::LayoutOpens &pageOpens();
// The label editor a library the layout list brings up acts for: the
// page's layout and its opens.
parselabels::LibraryEditor &libraryEditor();

} // namespace editorpage

namespace app {

// What each part of the page connects (the page's constructor runs the
// first four in this order, installInspectorHandlers the last).
void connectView(editorpage::Page &page);
void connectToolStrip(editorpage::Page &page);
void connectHolders(editorpage::Page &page);
void connectPropertyPanel(editorpage::Page &page);
void connectInspector(editorpage::Page &page);

} // namespace app
