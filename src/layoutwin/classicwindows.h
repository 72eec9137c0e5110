#pragma once
// The classic single-window layout form "Paper Setup" (labelsetup), one
// shared instance reached through its accessor and built from tables: a
// layout's sheet, data source, print-time fields, report headings and
// widths and footer height, shown for the open layout and written back to
// its folder. It composes the engine's layout lines from its form, sets the
// footer line among the item lines and hands the name typed in its name
// field to the engine save (parselabels::savetemplatenow). The older label
// creator, createLabel, is in layoutwin/createlabel.h.
#include "layout/classicform.h"
#include "layoutwin/tabledwindow.h"
#include "uicommon/dialogsupport.h"

#include <QStringList>

class ButtonBox;
namespace kinds {
class TextField;
} // namespace kinds


class labelsetup : public layoutwin::Tabled<commondialogs::CommonWindow> {
    Q_OBJECT
public:
    explicit labelsetup(QWidget *parent = nullptr);

    // The shared instance, made on first use (not shown).
    static labelsetup *instance();
    static bool isOpen();
    // "Edit Layout Settings": the open layout (after its password, when it
    // has one) read into the form, and the window shown within parent.
    static void editLayoutSettings(QWidget *parent);

    kinds::TextField *EditField1() const { return field("EditField1"); }
    kinds::TextField *field(const char *name, int index = -1) const;

    // The current layout's lines into the form; filePath and savename name
    // the layout's folder and file.
    void loaddetails();
    // The blank layout into the form, in the current group's folder.
    void clearnew();
    // The form into the layout lines and the engine save (flag 0); true
    // when the file was written.
    bool processdetails();

private:
    void fill(const QString &header, const QString &footerHeight);
    // Layout lines the form does not show (relationships, calculations,
    // totals, print-time fields beyond the rows, the invoice mark), kept
    // as they were read.
    QStringList m_kept;
    QStringList m_keptTail;
    QString m_password;
};
