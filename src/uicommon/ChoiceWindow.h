#pragma once
// The choice-list editor: a small sheet over the main window in which the
// user edits one of the item value lists of the current personality as
// plain text, one value per line. The list n is the file "datalist" + n in
// the value-list folder its opener hands in (the personality's).
//
// Save writes the text as typed (UTF-8, the file's own line ends kept) and
// closes; a blank text deletes the file. The file is replaced atomically:
// when it cannot be deleted, created or written the reason is shown, the
// window stays open with the user's text and the old file stays whole.
// Cancel closes and leaves the file untouched.
#include "uicommon/dialogsupport.h"

class ButtonBox;
class QPlainTextEdit;

// instance(): the open editor, or a fresh one with an empty text area.
class ChoiceWindow : public commondialogs::SingleWindow<ChoiceWindow> {
    Q_OBJECT
    friend class commondialogs::SingleWindow<ChoiceWindow>;

public:
    // The number of the list being edited; 0 or less: none.
    int listchoice = 0;

    // The path of list listchoice's file.
    QString listFile() const;
    // How a list file's bytes read as text. The opener hands in the reading
    // its pop-up arrows use, so that a list they offer (one an older program
    // wrote in an 8-bit encoding) opens here with the same words; without
    // one, only UTF-8 text is edited.
    using ListReading = QString (*)(const QByteArray &);
    // How the item page opens the editor: list number, the folder of the
    // lists, the top-left corner (global) just right of the field's pop-up
    // arrow, then within the main window, and how the lists read. Returns at
    // once.
    void openList(int list, const QString &folder, const QPoint &topLeft, QWidget *mainWindow,
                  ListReading reading = nullptr);

    QPlainTextEdit *EditField1() const { return m_text; }
    ButtonBox *PushButton1() const { return m_save; }
    ButtonBox *PushButton2() const { return m_cancel; }

    // Save; true when the list was stored and the window closed.
    bool PushButton1_Action();
    // Cancel.
    void PushButton2_Action();

Q_SIGNALS:
    // The list's file now holds what was saved (or is gone, for a blank
    // text); the opener refreshes what it keeps of the list.
    void saved(int list);

private:
    explicit ChoiceWindow(QWidget *parent = nullptr);
    // Loads the list's file into the text area (empty when there is none).
    // A file that cannot be read as text is said and false returned: the
    // editor is not opened over it.
    bool populatelist();

    // The value-list folder the list's file is in.
    QString m_folder;
    ListReading m_reading = nullptr;
    QPlainTextEdit *m_text = nullptr;
    ButtonBox *m_save = nullptr;
    ButtonBox *m_cancel = nullptr;
    // The line end of the loaded file, used again when it is saved.
    QString m_lineEnd = QStringLiteral("\n");
};
