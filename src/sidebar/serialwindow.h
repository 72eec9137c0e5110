#pragma once
// The serial-number window "Field Edit Data" under the heading "Setup
// Serial Numbers" (373 x 370, built from its table): the six values of a
// serial-number text "§prefix.start.suffix.end.increment.length§"
// in six fields, joined again by OK.
//
// Main-window mode (returningToSidebar false): the label editor page shows
// the shared instance as a sheet; it takes its text from the page's
// data-text area when made, and OK puts the new serial text there (only
// that) and closes; Cancel reloads the element's properties and closes.
// Panel mode: the inspector's data panel makes a window, sets
// returningToSidebar and then Data, shows it modally and reads cancelled
// and Data; OK and Cancel only hide it.
#include "layoutwin/tabledwindow.h"
#include "sidebar/editorhost.h"
#include "sidebar/editorref.h"
#include "uicommon/dialogsupport.h"

#include <QString>

class ButtonBox;
namespace kinds {
class Listbox;
class PopupMenu;
class TextField;
} // namespace kinds

class serialData : public layoutwin::Tabled<commondialogs::CommonWindow> {
    Q_OBJECT
public:
    // A window on the serial text of the selected element of the label
    // editor's layout (its opener hands that layout, and the page's side
    // when a page opens it).
    explicit serialData(parselabels::OpenLayout &layout, QWidget *parent = nullptr,
                        sidebar::LabelEditorHost &host = sidebar::noLabelEditorPage());
    // The shared instance of the main-window mode for the editor's layout
    // and the page that opens it (made with the page's data-text area's
    // text as its Data).
    static serialData *instance(parselabels::OpenLayout &layout, sidebar::LabelEditorHost &page);
    static serialData *openInstance();
    // The label editor page's opener, handing its side: with an element
    // selected that is not a picture, the shared instance shown as a sheet
    // of the main window.
    static void openFromLabelEditor(parselabels::OpenLayout &layout, sidebar::LabelEditorHost &page);

    bool cancelled = false;
    bool returningToSidebar = false;
    QString selectedTable = QStringLiteral("items");

    // The text last set, exactly; setting it fills the six fields when it
    // is a serial text (begins with "§").
    QString Data() const { return mData; }
    void setData(const QString &text);

    // pref(0) … pref(4): prefix, start, suffix, end, increment; inc: length.
    kinds::TextField *pref(int index) const;
    kinds::TextField *inc() const;
    ButtonBox *okBtn() const;
    ButtonBox *cancelBtn() const;
    kinds::PopupMenu *tablPop() const;
    kinds::Listbox *fieldLst() const;

    void okBtn_Action();
    void cancelBtn_Action();
    void tablPop_Change();

    // The serial text of six values as OK writes it.
    static QString serialText(const QStringList &values);

protected:
    void closeRequested() override {}

private:
    sidebar::EditorRef m_editor;
    sidebar::LabelEditorHost *m_host;
    QString mData;
};
