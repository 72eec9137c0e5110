#pragma once
// The three small sheets of the layout library, each one shared instance
// built from tables under the same blue title strip, and driven by the
// keyboard or two buttons:
//   nameDupe       "Name Duplicate": the name of a copy of a layout; Return
//                  writes the copy beside it and opens it;
//   enterPassword  "Enter Password": a protected layout's password before
//                  edit mode (passMode 0), Paper Setup (1) or a deletion (2);
//   newPassword    "Set Password": sets, changes or removes the current
//                  layout's password.
// Layout passwords are kept hashed (layout/layoutfiles.h); a plain one of an
// older file is replaced by its hash after the first right entry. The layout
// they guard, copy from or rewrite is the label editor's their opener hands
// them as it opens the sheet.
#include "layoutwin/layoutopens.h"
#include "layoutwin/tabledwindow.h"
#include "records/openlayout.h"
#include "uicommon/dialogsupport.h"

#include <QString>

namespace kinds {
class Label;
class TextField;
} // namespace kinds
namespace label {
class Document;
}

namespace layoutprompts {
// Wrong entries in a row that close the password prompt; the count is kept
// per layout file for the run and a right entry clears it.
constexpr int kMaxWrongEntries = 5;
} // namespace layoutprompts

// Shared by the three: the title strip and the one instance of each.
class LayoutPrompt : public layoutwin::Tabled<commondialogs::CommonWindow> {
    Q_OBJECT
protected:
    LayoutPrompt(const QString &name, const QString &title, const QSize &size, QWidget *parent);
    // The table with the strip (a canvas of the window's width and
    // stripHeight) and its white bold heading in front.
    void buildWithStrip(tablewin::LayoutTable table, int stripHeight, const QRect &heading);
    kinds::TextField *textField(const char *name) const;
    kinds::Label *label(const char *name) const;
    // A line in red in place of the instruction, the window staying open.
    void showError(kinds::Label *line, const QString &text);
    void closeRequested() override { closeWindow(); }
};

class nameDupe : public LayoutPrompt {
    Q_OBJECT
public:
    // A copy that becomes the layout of the label editor it is handed,
    // opened through the opens handed with it.
    nameDupe(parselabels::OpenLayout &layout, layoutwin::LibraryOpen &opens, QWidget *parent = nullptr);
    static nameDupe *instance(parselabels::OpenLayout &layout, layoutwin::LibraryOpen &opens);
    static bool isOpen();

    // The layout to copy and its name as listed; group: the group the copy
    // joins (the source's own).
    QString fileToDupe;
    QString oldName;
    QString group;

    kinds::TextField *nameTxt() const { return textField("nameTxt"); }
    // Return, Enter or Tab: the copy under the typed name.
    void confirm();

private:
    parselabels::OpenLayout &m_layout;
    layoutwin::LibraryOpen &m_opens;
};

class enterPassword : public LayoutPrompt {
    Q_OBJECT
public:
    // A prompt guarding the label editor's layout it is handed (mode 2: a
    // file of the library, which may be that layout's). Its deletion and
    // the layout settings it opens act through the opens handed with it.
    enterPassword(parselabels::OpenLayout &layout, layoutwin::LayoutOpens &opens, QWidget *parent = nullptr);
    static enterPassword *instance(parselabels::OpenLayout &layout, layoutwin::LayoutOpens &opens);
    static bool isOpen();

    int passMode = 0;
    // Mode 2: the file to delete, its listed name and its group's row of
    // the templates index.
    QString fileToDel;
    QString fname;
    int groupRow = -1;

    kinds::TextField *passTxt() const { return textField("passTxt"); }
    kinds::Label *passHelpLbl() const { return label("passHelpLbl"); }
    // Return, Enter or Tab: the entry checked, and on a match the guarded
    // action.
    void check();
    // Wrong entries in a row for a file this run (tests).
    static int wrongEntries(const QString &path);

signals:
    // Mode 0, the right password: the editor's flag is set, and whoever
    // asked for edit mode goes on into it without asking again.
    void editModeAllowed();

private:
    QString guardedFile(const label::Document &doc) const;
    void carryOut(label::Document &doc, const QString &typed, const QString &stored);
    parselabels::OpenLayout &m_layout;
    layoutwin::LayoutOpens &m_opens;
};

class newPassword : public LayoutPrompt {
    Q_OBJECT
public:
    // A window on the password of the label editor's layout it is handed
    // (its opener's).
    explicit newPassword(parselabels::OpenLayout &layout, QWidget *parent = nullptr);
    static newPassword *instance(parselabels::OpenLayout &layout);
    static bool isOpen();

    kinds::TextField *curPassTxt() const { return textField("curPassTxt"); }
    kinds::TextField *passTxt() const { return textField("passTxt"); }
    kinds::TextField *confirmPassTxt() const { return textField("confirmPassTxt"); }
    kinds::Label *errorLbl() const { return label("errorLbl"); }
    // Done: the header's password rewritten when the entries allow it.
    void doneBtn1_Action();

private:
    parselabels::OpenLayout &m_layout;
};
