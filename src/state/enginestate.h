#pragma once
// The label editor's session (module parselabels): what the label editor,
// the library and the print commands choose and keep while the program
// runs. The library's current group, the editor's state (EditorState), the
// export choices, the list a list print fills and the booking page's batch
// flag. The open layout's own values are its document's
// (records/openlayout.h); what one print, export or list run lives with is
// its RunState (state/labelrun.h).
//
// A session is an object: start-up makes the program's one (the label
// editor, records/openlayout.h: LabelEditor, with its layout), a test makes
// one per test case, and the values below are the installed session's.
// They are reached from the lowest library (hx_state), so the database
// layer, the common windows and the record layer read the same ones as the
// layout engine. The editor's state is kept with them but has no accessor:
// the label editor's layout points at it (OpenLayout::editor), and the
// editor's page hands it, with the layout, to the editing engine
// (layout/editing.h) and to whatever else reads it.
#include "state/labelrun.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

namespace parselabels {

// ---- The label editor ----
// The one label editor's state: whether it is open for editing, what is
// selected, what is being drawn or dragged. One editor edits the open
// layout at a time; the walk reads these values to draw the selection and
// to leave out what only the editor shows.
struct EditorState {
    bool editmode = false; // the editor is open on the layout
    bool changes = false;  // the layout was changed since it was saved
    // The layout's lines as edit mode began or the editor last wrote them:
    // leaving the editor or the program asks to save only when the lines
    // differ from these.
    QString savedForm;
    int inmove = 0;        // the drag state; opening or leaving the editor ends it
    int selecteditem = -1, cfield = -1, cfield2 = -1, selection = -1;
    int inheader = 0, itype = 0;
    // The property controls are being filled from the selected element:
    // their change handlers write nothing back meanwhile.
    int inproperties = 0;
};

// One label editor session. Made, it is the installed one until it goes;
// then the one installed before it is again. Before any is made (a tool, a
// benchmark) an idle session of the program's answers.
class LabelSession {
public:
    LabelSession();
    virtual ~LabelSession();
    LabelSession(const LabelSession &) = delete;
    LabelSession &operator=(const LabelSession &) = delete;

    EditorState editor;
    // The group the library, the hot keys and the print commands last chose;
    // a layout opened from it is named lpath2 + its name. Neither belongs to
    // the open layout: a group is chosen before any layout of it is open, and
    // the group stays when the open layout changes.
    QString labelfolder; // current group; "" and "Main" are the templates folder
    QString lpath2;      // folder of the current group, ending with "/"
    // The export field chooser's settings, kept for every later export.
    ExportChoices exportChoices;
    // The list control (a kinds::Listbox) a list print fills: the list
    // window's control, kept while it shows.
    QPointer<QObject> templist;
    // A print or list run is drawing: the editor's canvas, the print-time
    // list and the record picker's list wait, and a run asked for meanwhile
    // (a repaint during one of its yields) does nothing. Not the editor's
    // state: every front's run sets it.
    int indraw = 0;
    // What the editor's screen runs leave for the event loop (a preview's
    // box, shown after the paint) is bound to this: it goes with the
    // session, never to another.
    QObject deferred;

private:
    struct Idle {};
    explicit LabelSession(Idle);
    friend LabelSession &labelSession();
    LabelSession *m_before = nullptr;
    bool m_installed = false;
};

// The installed session.
LabelSession &labelSession();

// A whole label editor as start-up makes it (with its layout when the
// record layer is linked: records/openlayout.h sets this), for the test
// programs' one per test case.
extern std::unique_ptr<LabelSession> (*makeLabelEditor)();

// A walk of the label editor's canvas while the editor edits its layout:
// the selection's marks, placeholders and sample digits are drawn on it,
// never on any other walk.
inline bool editingOnScreen(const RunState &run) { return run.editor && run.editor->editmode && run.onscreen; }
inline QString &labelfolder() { return labelSession().labelfolder; }
inline QString &lpath2() { return labelSession().lpath2; }
inline ExportChoices &exportChoices() { return labelSession().exportChoices; }
inline QPointer<QObject> &templist() { return labelSession().templist; }
inline int &indraw() { return labelSession().indraw; }

} // namespace parselabels
