#pragma once
// The classic layout form "Paper Setup" (labelsetup), one shared instance
// reached through its accessor and built from its table: 166 controls on a
// 611 x 524 window, the layout's name and the page chooser in the strip at
// the top, six pages (Size, Headings, Fields, Database Settings,
// Relationships, Calculations) and OK and Cancel. The print-time fields are
// the new-layout wizard's own list (LabelCreateNewOnscreenFields) on the
// Fields page; 25 value holders lie out of view (the older print-time rows
// in the hidden "On Screen Fields" group, and six beyond the right edge).
//
// The form reads the open layout's lines into classicform::Form
// (layout/classicform.h) and writes the form back through it: the lines
// reach the engine only once the file holds them. The form edits the label
// editor's layout: its entry points (Edit Layout Settings, Create New Layout,
// OK) take that one and hand it to the steps below. The older label creator,
// createLabel, is in layoutwin/createlabel.h.
#include "layout/classicform.h"
#include "layoutwin/layoutopens.h"
#include "layoutwin/tabledwindow.h"
#include "uicommon/dialogsupport.h"

#include <QStringList>

class ButtonBox;
class LabelCreateNewOnscreenFields;
namespace label {
class Document;
}
namespace parselabels {
struct OpenLayout;
}
class Tabbar;
namespace kinds {
class Listbox;
class PagePanel;
class PopupMenu;
class TextField;
} // namespace kinds

class labelsetup : public layoutwin::Tabled<commondialogs::CommonWindow> {
    Q_OBJECT
public:
    // A form on the label editor's layout it is handed (its opener's), whose
    // OK opens the layout written through the opens handed with it.
    labelsetup(parselabels::OpenLayout &layout, layoutwin::NewLayoutOpen &opens, QWidget *parent = nullptr);

    // The shared instance, made on first use (not shown) on that layout.
    static labelsetup *instance(parselabels::OpenLayout &layout, layoutwin::NewLayoutOpen &opens);
    static bool isOpen();
    // "Edit Layout Settings": the editor's layout (after its password, when
    // it has one) read into the form, and the window shown within parent. A
    // layout that cannot be read opens no form.
    static void editLayoutSettings(parselabels::OpenLayout &layout, layoutwin::LayoutOpens &opens, QWidget *parent);
    // "Create New Layout" with Alt: the window shown within parent and the
    // blank template read into the editor's layout (clearnew); closed again
    // when there is no templates folder.
    static void createNewLayout(parselabels::OpenLayout &layout, layoutwin::NewLayoutOpen &opens, QWidget *parent);

    kinds::TextField *EditField1() const { return field("EditField1"); }
    kinds::TextField *field(const char *name) const;
    kinds::PopupMenu *popup(const char *name) const;
    kinds::PagePanel *TabPanel1() const;
    kinds::Listbox *Labelsizes() const;
    Tabbar *tagoraTabs() const;
    LabelCreateNewOnscreenFields *OnscreenFlds() const;

    // Page navigation: the chooser's rows, "Previous", "Next" (both wrap),
    // and the label edition's three tabs.
    void prevSet_Action();
    void nextSet_Action();
    void tagoraTabs_TabChanged(int index);
    // OK: written, the layout opened in the label editor's edit mode and
    // the form closed; otherwise the form stays.
    void PushButton1_Action();
    // A stock of the list into the Size page's fields.
    void Labelsizes_DoubleClick();

    // Empties the headings, widths, relations, calculations, total, footer
    // height and the hidden print-time rows.
    void clearfields();
    // The layout doc names (its labellayoutname) into the form; false,
    // with the reason shown, when it cannot be read.
    bool loaddetails(label::Document &doc);
    // The blank template (Templates/"BlankTemplate", written when missing)
    // into the form as "Untitled" in the templates folder; false when there
    // is no templates folder. doc becomes that "Untitled" layout.
    bool clearnew(label::Document &doc);
    // The form's values, and the form filled from values.
    classicform::Form form() const;
    void setForm(const classicform::Form &form);
    // The print-time field list filled from the current layout's fields.
    void loadOnscreenFields();
    // The form into the layout lines and the engine save (flag 0); true
    // when the file was written. Nothing changes in the engine otherwise.
    // doc is the layout the form was read from: the file it names.
    bool processdetails(label::Document &doc);
    // The file the last processdetails wrote.
    QString writtenPath() const { return m_written; }

protected:
    void paintEvent(QPaintEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showPage(const QString &row);
    void rowRule(int row);
    void kindChosen(int row);
    void setFieldPos();
    bool readInto(const QString &path);
    classicform::Form m_loaded; // what the form does not show: the password, the versioned mark
    classicform::Sheet m_shown; // the sheet as the form showed it filled: OK judges what the user changed
    QString m_written;
    // The file of the layout a new blank one took the place of in the
    // editor: Cancel reads it back. Empty when the form shows a layout of
    // its own (Edit Layout Settings).
    QString m_replaced;
    void cancel();
    parselabels::OpenLayout &m_layout;
    layoutwin::NewLayoutOpen &m_opens;
};
