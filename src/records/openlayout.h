#pragma once
// The records a layout's query opened for the record list, kept beside the
// layout's document (label/document.h): the database and query they came
// from, and the records themselves. They belong to the record layer, not to
// the document: a document is a value of the label library, which knows no
// record set.
#include "label/document.h"

#include <QString>
#include <QVariantList>
#include <memory>

namespace databaseutils {
class Database;
}
class My_RecordSet;

namespace parselabels {

struct LayoutRecords {
    std::shared_ptr<My_RecordSet> dataSet; // let go before globd
    std::shared_ptr<databaseutils::Database> globd;
    QString globsql;
    QVariantList globvalues; // the values bound to globsql
};

// A layout opened with its records: its document and what its query read.
struct OpenLayout {
    label::Document doc;
    LayoutRecords records;
};

// The layout the engine works on now: the one the label editor and the
// record list have open, unless a LayoutScope has bound another.
OpenLayout &openLayout();
inline label::Document &document() { return openLayout().doc; }
inline LayoutRecords &openRecords() { return openLayout().records; }
// The label editor's own layout, whichever a LayoutScope binds: what the
// editor's canvas, menus, tool strip and inspector edit (layout/editing.h).
OpenLayout &editorLayout();
inline label::Document &editorDocument() { return editorLayout().doc; }
// Whether the engine works on the editor's layout (no LayoutScope bound):
// only a load of that layout shows in the editor's canvas, menus and
// inspector.
bool editorsLayout();

// For its lifetime the engine works on the given layout, which its owner
// opened and keeps: a front that prints a layout of its own (the booking
// page's transaction documents) loads and prints it there, and the layout
// the editor edits stays as it was.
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
