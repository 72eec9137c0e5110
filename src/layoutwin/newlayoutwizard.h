#pragma once
// The new-layout wizard "Create A Label": one window (LabelCreateNew1) over
// a page panel of five pages, each a SlidingWindowContainer built from its
// own table:
//   0 LabelCreateNewSize            the layout's name and sheet (stock list
//                                   or typed sizes) with the sheet preview
//   1 LabelCreateNewConnection      the data source, eight icon cells
//   2 LabelCreateNewSelectDB        the built-in database's record kind
//   3 LabelCreateNewOnscreenFields  the print-time entry fields
//   4 LabelCreateNewSetupDB         the label edition's first set-up of the
//                                   built-in database (setupdb.h)
// Next moves by the page's own check; on page 3 it reads "Create" and
// BuildLayout writes the composed layout (layout/newlayout.h) into the
// templates folder and opens it in the label editor's edit mode.
#include "layout/classicform.h"
#include "layout/loader.h"
#include "layout/newlayout.h"
#include "layoutwin/layoutopens.h"
#include "layoutwin/tabledwindow.h"
#include "uicommon/dialogsupport.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class ButtonBox;
class Canvas;
class GridDisplayListbox;
class Tabbar;
namespace kinds {
class Label;
class Listbox;
class PagePanel;
class TextField;
} // namespace kinds

// What every page of the wizard is: reading valid asks the page's check.
class SlidingWindowContainer : public layoutwin::Tabled<QWidget> {
public:
    SlidingWindowContainer(const QString &name, QWidget *parent);
    // The page's answer now (CheckValid), kept as mvalid.
    bool valid();
    // Stores a value; the next read asks the page again.
    void setValid(bool v) { mvalid = v; }
    // The page tells the user what is missing (ValidationFailed).
    void ValidateFailed() { ValidationFailed(); }

protected:
    virtual bool CheckValid() { return false; }
    virtual void ValidationFailed() {}
    bool mvalid = false;
};

class LabelCreateNewSize : public SlidingWindowContainer {
public:
    explicit LabelCreateNewSize(QWidget *parent = nullptr);

    bool inMM = true;
    bool nameValid = false;
    bool sizesValid = false;
    // Every count and size is more than 0, but one is past the largest the
    // page takes: the refusal names the bound, not "greater than 0".
    bool sizesTooLarge = false;

    kinds::TextField *nameFld() const;
    kinds::TextField *field(const char *name) const;
    kinds::Listbox *sizesLst() const;
    Tabbar *Tabbar1() const;
    kinds::PagePanel *PagePanel1() const;
    Canvas *previewCanv() const;
    ButtonBox *otherSizBtn() const;

    void checkSizes();
    void changeToIn() {}
    void changeToMM() {}
    // The units button's menu ("mms", "inches"): the button's text names
    // the unit chosen; no value is converted.
    void otherSizBtn_Action();
    // The selected stock line into the fields.
    void sizesLst_Change();
    // Draws the sheet preview on g, a surface of w by h.
    void paintPreview(QPainter &g, int w, int h) const;

    // The sheet the eight fields hold now.
    classicform::Sheet sheet() const;
    // Why that sheet cannot be printed on its page, naming the box and
    // what it takes; none when it can.
    std::optional<QString> sheetRefusal() const;

protected:
    // A sheet whose labels do not fit its page is no valid size either.
    bool CheckValid() override;
    void ValidationFailed() override;

private:
    // The sheet as the last stock size filled it in: a refusal names the
    // box the user changed from it before any other.
    classicform::Sheet m_shown;
    // A page box the label's size is copied into while one label lies
    // across (down), and the page it held before: typing "12" across goes
    // through "1", and the page typed or taken from the stock comes back
    // when the count grows again.
    bool m_pageWidthLocked = false, m_pageHeightLocked = false;
    QString m_pageWidthKept, m_pageHeightKept;
    void measurementChanged(kinds::TextField *f);
    bool measurementKey(kinds::TextField *f, const QString &key);
    bool nameKey(const QString &key);
};

class LabelCreateNewConnection : public SlidingWindowContainer {
public:
    explicit LabelCreateNewConnection(QWidget *parent = nullptr);
    GridDisplayListbox *dataFromGrid() const;
    kinds::Label *selectionDesc() const;
    // The arrows' scrolling, one cell at a time.
    void scrollBy(int cells);

protected:
    bool CheckValid() override;
    void ValidationFailed() override;

private:
    void paintCell(QPainter *g, int index);
};

class LabelCreateNewSelectDB : public SlidingWindowContainer {
public:
    explicit LabelCreateNewSelectDB(QWidget *parent = nullptr);
    GridDisplayListbox *dataFromGrid() const;
    // The plural title of record kind 0 (items), 1 or 2 as the personality
    // now words it.
    static QString kindTitle(int kind);

protected:
    bool CheckValid() override;
    void ValidationFailed() override;

private:
    void paintCell(QPainter *g, int index);
};

class LabelCreateNewOnscreenFields : public SlidingWindowContainer {
public:
    explicit LabelCreateNewOnscreenFields(QWidget *parent = nullptr);
    kinds::Listbox *OnscreenFlds() const;
    QString prevText;

    // The rows as the composer reads them.
    QList<newlayout::PrintTimeRow> rows() const;
    // The handlers, callable as the list's events call them.
    void OnscreenFlds_CellClick(int row, int column);
    void OnscreenFlds_CellAction(int row, int column);
    void AddOnscreenFld_Action();
    void RemOnscreenFld_Action();
    // One row added in the row layout (column 3 editable unless a pop-up).
    void addRow(const newlayout::PrintTimeRow &row);

protected:
    bool CheckValid() override { return true; }

private:
    void setStartEditable(int row, bool editable);
    bool cellBackground(QPainter *g, int row, int column);
    bool cellText(QPainter *g, int row, int column);
    bool m_settingCell = false;
    QString m_cellBefore; // the text of the cell being edited, for a refusal
};

class LabelCreateNewSetupDB : public SlidingWindowContainer {
public:
    explicit LabelCreateNewSetupDB(QWidget *parent = nullptr);
    // "Use Items Database" and "Customise Database".
    void setupDBBtn1_Action();
    void setupDBBtn_Action();

protected:
    bool CheckValid() override { return false; }
    void ValidationFailed() override;
};

class LabelCreateNew1 : public layoutwin::Tabled<commondialogs::CommonWindow> {
    Q_OBJECT
public:
    // A wizard whose layout opens in the label editor of the layout given,
    // through the opens handed with it.
    LabelCreateNew1(parselabels::OpenLayout &layout, layoutwin::NewLayoutOpen &opens, QWidget *parent = nullptr);

    // The open wizard, or a fresh one (not shown) for that editor's layout.
    static LabelCreateNew1 *instance(parselabels::OpenLayout &layout, layoutwin::NewLayoutOpen &opens);
    // The open wizard, or null.
    static LabelCreateNew1 *current();
    static bool isOpen();

    ButtonBox *nextBtn() const;
    ButtonBox *prevBtn() const;
    ButtonBox *cancelBtn() const;
    kinds::PagePanel *PagePanel1() const;
    LabelCreateNewSize *LabelCreateNewSize1() const { return m_size; }
    LabelCreateNewConnection *LabelCreateNewConnection1() const { return m_connection; }
    LabelCreateNewSelectDB *LabelCreateNewSelectDB1() const { return m_selectDB; }
    LabelCreateNewOnscreenFields *LabelCreateNewOnscreenFields1() const { return m_fields; }
    LabelCreateNewSetupDB *LabelCreateNewSetupDB1() const { return m_setupDB; }

    void nextBtn_Action();
    void prevBtn_Action();
    void cancelBtn_Action() { closeWindow(); }
    // The wizard's entries as the composer reads them.
    newlayout::Entries entries() const;
    // Writes the new layout and opens it; the wizard closes only when the
    // file was written.
    parselabels::SaveOutcome BuildLayout();

protected:
    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void PagePanel1_Change();
    LabelCreateNewSize *m_size = nullptr;
    LabelCreateNewConnection *m_connection = nullptr;
    LabelCreateNewSelectDB *m_selectDB = nullptr;
    LabelCreateNewOnscreenFields *m_fields = nullptr;
    LabelCreateNewSetupDB *m_setupDB = nullptr;
    parselabels::OpenLayout &m_layout;
    layoutwin::NewLayoutOpen &m_opens;
};
