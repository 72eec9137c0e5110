#pragma once
// Inside the label walk: what it hands each element drawer, and the drawers.
#include <QStringList>
#include <stdexcept>

class QPainter;
class My_RecordSet;
namespace label {
class Renderer;
}
namespace parselabels {
struct OpenLayout;
struct RunState;
}
namespace databaseutils {
class Database;
}
namespace label {
class Record;
}

namespace parselabels::walk {

// One element line, prepared by the walk (positions in output units).
struct Element {
    // The walk's target painter (null in the modes that draw nothing); the
    // element itself is drawn through the renderer.
    QPainter *g = nullptr;
    label::Renderer *r = nullptr;
    QStringList fields;
    int x = 0, y = 0, x0 = 0;
    int rotation = 0;
    QString rawdata;
    QString value;
    int lineindex = 0;
    int mode = 2;
    int sectioncode = 0;
    My_RecordSet *rs = nullptr;
    databaseutils::Database *db = nullptr;
    // The record the walk draws, as its data source resolved it (may be null).
    const label::Record *row = nullptr;
    // The run the element is drawn for (its scale, output kind and screen
    // mode, its text list and fault list): the walk's own.
    RunState *run = nullptr;
    // The layout the walk draws (its element lines and source).
    OpenLayout *layout = nullptr;
};

// A fault that ends the walk ("Exception in parselabel").
struct WalkFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Field i's value: the text after its first "=", up to the next "=";
// empty when the line has no field i.
QString value(const QStringList &fields, int i);
// Throws a WalkFault when the line has fewer than n fields.
void need(const QStringList &fields, int n, const char *kind);
// Adds a text to the run's element text list; a WalkFault past its 101
// entries.
void collect(const QString &text, RunState &run);
// One line in the run's fault list for an element that drew nothing.
void fault(int lineindex, const QString &cause, RunState &run);
// Texts and barcodes go out as printer commands on the run's pages only.
bool onRunPage(const RunState &run);
// A length in output units that no drawing surface can hold.
bool hugeLength(double units);

void drawText(const Element &e);
void drawBarcode(const Element &e);
void drawLine(const Element &e);
void drawRectangle(const Element &e);
void drawCircle(const Element &e);
void drawIndicator(const Element &e);
void drawPicture(const Element &e);

} // namespace parselabels::walk
