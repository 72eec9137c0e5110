#pragma once
// The records a layout's query opened for the record list, kept beside the
// layout's document (label/document.h): the database and query they came
// from, and the records themselves. They belong to the record layer, not to
// the document: a document is a value of the label library, which knows no
// record set.
#include "label/document.h"
#include "state/enginestate.h"
#include "state/labelrun.h"

#include <QString>
#include <QVariantList>
#include <memory>

namespace databaseutils {
class Database;
class KeptReads;
}
class My_RecordSet;

namespace parselabels {

struct LayoutRecords {
    std::shared_ptr<My_RecordSet> dataSet; // let go before globd
    std::shared_ptr<databaseutils::Database> globd;
    QString globsql;
    QVariantList globvalues; // the values bound to globsql
};

// A layout opened with its records: its document, what its query read, and
// its state between runs (the scale its screen is drawn at, whether a field
// of it was evaluated, whether its serial number moved on), which every run
// of it starts from.
struct OpenLayout {
    label::Document doc;
    LayoutRecords records;
    RunState run;
    // The state of the label editor whose own layout this is (a tool's
    // stand-in for it too): a read of it shows on the editor's canvas, menus
    // and inspector, and its canvas draws the editor's selection. Null for a
    // layout a front opens and keeps for itself, which shows nowhere.
    EditorState *editor = nullptr;
    // What its queries read as it was opened and drawn on screen
    // (db/layoutquery.h): the canvas draws it again from these, until it is
    // opened again or the program writes to a database.
    std::shared_ptr<databaseutils::KeptReads> shownReads;
};

// What a library above keeps with the label editor beside its layout: the
// data file chosen for the layout (the loaded worksheet,
// layout/excelimport.h; the ODBC connection and table, layout/odbcsource.h)
// and the selected element as the editing engine reads it
// (layout/editing.h). Each is made on its first use and goes with the
// editor.
struct EditorPart {
    virtual ~EditorPart() = default;
};
enum class EditorPartSlot { Worksheet, Odbc, ElementEdit, Count };

// The label editor: its session (state/enginestate.h), its own layout (what
// the editor's canvas, menus, tool strip and inspector edit,
// layout/editing.h, and hand to the engine) and the parts above. Its page
// (pages/editor/editorpage.h) takes the layout from the session installed
// and hands it to what it opens; nothing below reaches it otherwise. Every
// other layout is held by the front that opened it and handed down by it.
// Start-up makes the program's one (app/main.cpp); the test programs make
// one per test case.
class LabelEditor final : public LabelSession {
public:
    LabelEditor();
    ~LabelEditor() override;
    OpenLayout layout;
    std::unique_ptr<EditorPart> parts[int(EditorPartSlot::Count)];

private:
    LabelEditor *m_before;
};

// The installed editor's part in that slot, made on first use.
std::unique_ptr<EditorPart> &editorPartSlot(EditorPartSlot slot);
template <class Part>
Part &editorPart(EditorPartSlot slot)
{
    std::unique_ptr<EditorPart> &part = editorPartSlot(slot);
    if (!part)
        part = std::make_unique<Part>();
    return static_cast<Part &>(*part);
}

// Whether no front is at work on a layout of its own (no LayoutScope open):
// the editor's canvas keeps its picture while one is.
bool editorsLayout();

// For its lifetime a front is at work on the given layout, which it opened,
// keeps and hands to the engine itself (the booking page's transaction
// documents, Print Current, the print keys): the engine reads nothing
// through the scope; the editor's canvas holds its picture until the front
// is done (its load, the boxes it shows, its print).
class LayoutScope {
public:
    explicit LayoutScope(OpenLayout &layout);
    ~LayoutScope();
    LayoutScope(const LayoutScope &) = delete;
    LayoutScope &operator=(const LayoutScope &) = delete;

private:
    OpenLayout *m_before;
};

} // namespace parselabels
