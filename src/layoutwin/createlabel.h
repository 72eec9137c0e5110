#pragma once
// The older label creator "Create Label": a new layout's sheet and data
// source, composed into the engine's layout lines and handed to the engine
// save (parselabels::savetemplatenow) into the current group.
#include "layoutwin/tabledwindow.h"
#include "uicommon/dialogsupport.h"

namespace kinds {
class TextField;
} // namespace kinds

class createLabel : public layoutwin::Tabled<commondialogs::CommonWindow> {
    Q_OBJECT
public:
    explicit createLabel(QWidget *parent = nullptr);

    // The shared instance, made on first use (not shown). No command of
    // the program opens this window.
    static createLabel *instance();
    static bool isOpen();

    kinds::TextField *EditField11() const { return field("EditField11"); }
    kinds::TextField *field(const char *name) const;

    // The form into the layout lines and the engine save (flag 1) into the
    // current group, then the editor's canvas redrawn; true when written.
    bool processdetails();
};
