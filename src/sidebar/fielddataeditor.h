#pragma once
// The field-data editor "Field Edit Data" (520 x 576, built from its table):
// the data text of one text or barcode element in its display form, built
// from a source menu and its field list, a few token buttons and typing,
// checked and stored on OK.
//
// Two modes. Main-window mode (returningToSidebar false): the label editor
// page takes the shared instance (instance()), fills it from its data-text
// area and shows it as a sheet without waiting; OK writes "Data=" and the
// stored form into the selected element (through the page's side) and
// closes, Cancel reloads the element's properties and closes. Panel mode
// (returningToSidebar true): the inspector's data panel makes a window of
// its own, loadText()s its data text, shows it modally over the main window
// and reads cancelled and result(); OK and Cancel only hide the window.
//
// The text travels as RTF for a text element (parselabels' itype 2) and as
// plain text for every other kind, both ways.
#include "layoutwin/tabledwindow.h"
#include "sidebar/editorhost.h"
#include "sidebar/editorref.h"
#include "uicommon/dialogsupport.h"

#include <QString>
#include <QStringList>

class ButtonBox;
namespace label {
class Document;
}
namespace kinds {
class Listbox;
class PopupMenu;
class TextArea;
} // namespace kinds

class fieldDataEdit : public layoutwin::Tabled<commondialogs::CommonWindow> {
    Q_OBJECT
public:
    // A window on the data text of the selected element of the label
    // editor's layout (its opener hands that layout, and the page's side
    // when it reaches a page).
    explicit fieldDataEdit(parselabels::OpenLayout &layout, QWidget *parent = nullptr,
                           sidebar::LabelEditorHost &host = sidebar::noLabelEditorPage());
    // The shared instance of the main-window mode for the editor's layout
    // and the page that opens it: the open one, or a new one (not shown)
    // that goes when it closes.
    static fieldDataEdit *instance(parselabels::OpenLayout &layout, sidebar::LabelEditorHost &page);
    // The open shared instance, null when none is open.
    static fieldDataEdit *openInstance();
    // The label editor page's opener (its data-editor button, its
    // "Calculation" choice), handing its side: with an element selected
    // that is not a picture, the shared instance filled from the page's
    // data-text area and shown as a sheet of the main window, returning at
    // once.
    static void openFromLabelEditor(parselabels::OpenLayout &layout, sidebar::LabelEditorHost &page);

    bool cancelled = false;
    QString ourSyntax;
    bool returningToSidebar = false;
    QString selectedTable = QStringLiteral("items");

    kinds::TextArea *syntaxTxt() const { return m_text; }
    kinds::Listbox *fieldLst() const { return m_fields; }
    kinds::Listbox *modifiersLst() const { return m_modifiers; }
    kinds::PopupMenu *tablPop() const { return m_sources; }
    ButtonBox *button(const char *name) const;

    // The text to edit, in display form: a text element's RTF as styled
    // text, anything else (the plain text of RTF for other kinds) as plain
    // text. The caret goes to the end.
    void loadText(const QString &display);
    // The edited text in display form: RTF for a text element, plain text
    // for every other kind.
    QString result() const;

    // The handlers, by control.
    void tablPop_Open();
    void tablPop_Change();
    void fieldLst_DoubleClick();
    void modifiersLst_DoubleClick();
    void strBtn_Action();
    void brackBtn_Action();
    void appendOperator(const QString &op);
    void okBtn_Action();
    void cancelBtn_Action();
    void clearBtn_Action();
    void BevelButton1_Action();
    void seriBtn_Action();
    // The display text in stored form into ourSyntax, with the layout's
    // record-query question; false (a message shown, ourSyntax as it was)
    // when the text cannot be stored. Code 0 keeps the window open.
    bool processTextoo(int code);

    // The source menu's entries for the layout, in order.
    static QStringList sourceEntries(const label::Document &doc);
    // The field list's shown rows for a source entry (column 1) in the
    // layout; a record kind's table goes to *table. The CSV columns are
    // counted once for the page's side that is given.
    static QStringList rowsFor(const label::Document &doc, const QString &entry, QString *table = nullptr,
                               sidebar::LabelEditorHost &page = sidebar::noLabelEditorPage());
    // The token a row inserts under a source entry; empty for none.
    static QString tokenFor(const QString &entry, const QString &row);

protected:
    void closeRequested() override {}
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void replaceSelection(const QString &text);
    // The caret's typing format given the size of the text before it when
    // the character it follows has none of its own.
    void keepTypingSize();
    bool styled() const;
    void straightenQuotes();

    sidebar::EditorRef m_editor;
    sidebar::LabelEditorHost *m_host;
    kinds::TextArea *m_text = nullptr;
    kinds::Listbox *m_fields = nullptr;
    kinds::Listbox *m_modifiers = nullptr;
    kinds::PopupMenu *m_sources = nullptr;
};

namespace fielddata {
// The number of fields of the first record of a CSV file (0 for a file
// that is not ".csv" or gives no record), the rest of the file unread.
int csvColumnCount(const QString &path);
} // namespace fielddata
