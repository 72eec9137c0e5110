#pragma once
// What the data-text editor windows reach of the main window's label editor
// page when the page opened them (the main-window mode): its data-text
// area, the reload of the element's properties, the
// window they are shown over, its CSV column count and the store of its
// data-text area. The page sits above this area, so it hands its side to
// the window as it opens it (openFromLabelEditor), and the inspector's
// panels hand on the one their own side gives; a window nobody handed one
// writes through the engine alone and has no page.
#include <QString>

class QTextEdit;
class QWidget;

namespace sidebar {

class LabelEditorHost {
public:
    virtual ~LabelEditorHost() = default;
    // The page's data-text area (main.lblFldDat); null without a page.
    virtual QTextEdit *dataArea() = 0;
    // The selected element's properties shown again (mode 1: its stored
    // data text back in the data-text area in display form).
    virtual void loadproperties(int mode) = 0;
    // True while the page shows the picture-source controls (a picture
    // element): the page's commands open neither editor then.
    virtual bool pictureOptionsVisible() = 0;
    // The window the editors are shown over; null: none.
    virtual QWidget *mainWindow() = 0;
    // The column count of the layout's CSV file as last counted, -1 while
    // not counted (main.csvCount).
    virtual int &csvCount() = 0;
    // A data-text area's text stored as the selected element's data
    // (main.setprops): what a window left in the page's data-text area
    // reaches the layout through it.
    virtual void setprops(QTextEdit *area) = 0;
};

// The side of an editor no page opened: no page, no data-text area, its own
// CSV column count.
LabelEditorHost &noLabelEditorPage();

} // namespace sidebar
