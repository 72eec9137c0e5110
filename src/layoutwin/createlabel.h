#pragma once
// The step-by-step label creator "Create Label": one window over a page
// panel of eight pages, built from its table (121 controls), taken in this
// order:
//   6  "Step 1 - Create A New Label"         the name (height 158)
//   0  "Step 2 - Set Size And Layout"        the stock list (605)
//   1  "Step 3 - Check The Label Size"       margins, counts, sizes (605)
//   2  the built-in database question         Yes / No (250)
//   3  the CSV file question                  Yes / No (250)
//   4  the choice of the built-in database    (250)
//   5  "Step 4 - Set On Screen Field Names"  print-time fields, Create (605)
// Page 7 holds nothing. The lookup panel (DBManPanel with its question),
// the serial-number box, "Carry On", "Add On Screen Fields"/"Done", the
// spare "Next >", the footer height and the further print-time fields lie
// outside the window's area, as the design places them: they hold values
// and take changes like any control.
// Next on the size pages refuses a sheet no page takes, or a footer height
// that is no footer, naming the box; the boxes keep what was typed.
// Create composes the layout's lines (layout/createcomposer.h), saves them
// into the current group through the engine save and opens the new layout
// in the label editor's edit mode; a refused, declined or failed save
// leaves the window on its last page with everything as entered.
#include "layout/classicform.h"
#include "layout/createcomposer.h"
#include "layoutwin/layoutopens.h"
#include "layoutwin/tabledwindow.h"
#include "records/openlayout.h"
#include "uicommon/dialogsupport.h"

#include <QString>

class ButtonBox;
class Canvas;
namespace kinds {
class CheckBox;
class Label;
class Listbox;
class PagePanel;
class PopupMenu;
class RadioButton;
class TextField;
} // namespace kinds

class createLabel : public layoutwin::Tabled<commondialogs::CommonWindow> {
    Q_OBJECT
public:
    // A window that writes the new layout into the label editor's layout
    // it is handed (its opener's) and opens it through the opens handed
    // with it.
    createLabel(parselabels::OpenLayout &layout, layoutwin::NewLayoutOpen &opens, QWidget *parent = nullptr);

    // The shared instance, made on first use for the editor's layout (not
    // shown): built, its controls' and its own opening run, on step 1 at
    // height 158.
    static createLabel *instance(parselabels::OpenLayout &layout, layoutwin::NewLayoutOpen &opens);
    static bool isOpen();
    // "New Report/Label Step by Step": a fresh window for the editor's
    // layout, window-modal within parent (returns at once).
    static void showStepByStep(parselabels::OpenLayout &layout, layoutwin::NewLayoutOpen &opens, QWidget *parent);

    // The controls by name (and set index); none for a name or index the
    // window does not have.
    kinds::PagePanel *PagePanel1() const;
    kinds::TextField *EditField11() const { return field("EditField11"); }
    kinds::TextField *field(const char *name) const;
    kinds::TextField *customFld(int index) const;
    ButtonBox *button(const char *name) const;
    ButtonBox *BevelButton1(int index) const;
    kinds::RadioButton *useDatabase(int index) const;
    kinds::PopupMenu *popup(const char *name) const;
    kinds::Listbox *Labelsizes1() const;
    kinds::CheckBox *serialCheckBox() const;
    kinds::Label *label(const char *name) const;
    Canvas *canvas(const char *name) const;

    // The data source the questions chose: 0 neither, 1 a CSV file, 2 the
    // built-in database.
    int setcsv = 0;
    // The record query's condition the last composition gave.
    QString sqlString;

    // The window's answers as the composer reads them.
    createcomposer::Answers answers() const;
    // The page size follows a one-label-wide (high) stock; Next is enabled
    // unless a count or size reads "0".
    void checkSizes();
    // The answers into the layout's lines and the engine save (into the
    // current group), then the editor's canvas redrawn; true when written.
    // A text that would break a layout line is refused by its field's
    // name, and nothing is written.
    bool processdetails();
    // The create sequence: written, the layout joins its group's list and
    // opens in the label editor's edit mode, and the window closes; else
    // the window stays as it is.
    bool createLayout();

protected:
    // The look-up panel, the serial-number box and the further print-time
    // fields lie outside the window's area: Tab steps over them.
    bool focusNextPrevChild(bool next) override;

private:
    parselabels::OpenLayout &m_layout;
    layoutwin::NewLayoutOpen &m_opens;
    // The sheet as the window opened or the last stock size filled it in:
    // what the user changed from it is judged, a stock size as it stands
    // is taken.
    classicform::Sheet m_shown;
    // A page box the label's size is copied into while one label lies
    // across (down), and the page it held before, given back when the
    // count is more than one again.
    bool m_pageWidthLocked = false, m_pageHeightLocked = false;
    QString m_pageWidthKept, m_pageHeightKept;
    classicform::Sheet sheet() const;
    // A sheet no page takes, or a footer that is no footer, told by its
    // box; true when refused.
    bool sizesRefused();
    void Event_Open();
    void setHeight(int height);
    void showPage(int page, int height);
    void PagePanel1_Change();
    void createBtn_Action();
    void createBtn21211_Action();
    void EditField11_KeyDown(const QString &key, bool *handled);
    void cancelBtn_Action();
    void backBtn_Action();
    void nextBtn_Action();
    void prefill();
    // The stock sizes page.
    void applyStock(const QString &line);
    void Labelsizes1_CellClick(int row);
    void Labelsizes1_DoubleClick();
    void Labelsizes1_CellBackgroundPaint(QPainter *g, int row, int column);
    void createBtn2_Action();
    void sizeField_LostFocus(kinds::TextField *f);
    // The print-time fields page.
    void customFld_TextChange();
    void lookupPopup_Open(kinds::PopupMenu *menu);
    void lookupPopup_Change(int field);
    void serialCheckBox_Action();
    void BevelButton1_Action(int index);
    // The lookup panel.
    void useDatabase_Action(int index);
    void PopupMenu1_Change();
    void EditField10_KeyDown();
    void PopupMenu4_Open();
    void PopupMenu4_Change();
    void PopupMenu5_Open();
    void PopupMenu6_Change();
};
