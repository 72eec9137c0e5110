// The preference load and the personality write the main window's field
// captions, margin fields, find target and record words through
// init::PrefsMainWindow. This is the main window's side of it: what the load
// sets reaches the window's controls once the window exists (asking must
// not build it), and is kept in the load's record as well, so that a value
// set before the window was made is not lost and reads back the same.
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "prefs/prefslinks.h"

namespace mainwin {

namespace {

class MainWindowPrefs : public init::PrefsMainWindow {
public:
    void setFieldLabel(int index, const QString &text) override
    {
        kept().setFieldLabel(index, text);
        // A caption on a page held back is set when the page is made.
        if (mainwin::main *w = window())
            w->withText<kinds::Label>( QStringLiteral("Fieldlabel"), index, text);
    }
    QString fieldLabel(int index) const override
    {
        // A caption on a page held back reads as the page will show it.
        if (mainwin::main *w = window(); w && w->isHeldBack(QStringLiteral("Fieldlabel"), index))
            return w->heldText(QStringLiteral("Fieldlabel"), index);
        return shownOr(control(&mainwin::main::Fieldlabel, index), kept().fieldLabel(index));
    }
    void setMargin(int index, const QString &text) override
    {
        kept().setMargin(index, text);
        // The margins lie in the label editor's parked panels, made with
        // the editor: a field held back takes its text then.
        if (mainwin::main *w = window())
            w->withText<kinds::TextField>( QStringLiteral("Margins"), index, text);
    }
    QString margin(int index) const override
    {
        if (mainwin::main *w = window(); w && w->isHeldBack(QStringLiteral("Margins"), index))
            return w->heldText(QStringLiteral("Margins"), index);
        return shownOr(control(&mainwin::main::Margins, index), kept().margin(index));
    }
    void setCurrentUserSerialNum(const QString &text) override { kept().setCurrentUserSerialNum(text); }
    void setCurrentItemSerialNum(const QString &text) override { kept().setCurrentItemSerialNum(text); }
    void setLeft(int left) override { kept().setLeft(left); }
    void setTop(int top) override { kept().setTop(top); }
    int left() const override { return kept().left(); }
    int top() const override { return kept().top(); }
    void setFindCtrl(int target) override
    {
        kept().setFindCtrl(target);
        if (window())
            window()->findctrl = target;
    }
    void setdatanames() override
    {
        kept().setdatanames();
        if (window())
            window()->setdatanames();
    }

private:
    static init::PrefsMainWindowRecord &kept() { return init::prefsmainwindowrecord(); }
    static mainwin::main *window() { return mainwin::exists() ? &mainwin::instance() : nullptr; }
    // The window's control at index, once the window exists.
    template <class Control>
    static Control *control(Control *(mainwin::main::*at)(int) const, int index)
    {
        return window() ? (window()->*at)(index) : nullptr;
    }
    // What the control shows, or what was kept while it is not there.
    template <class Control>
    static QString shownOr(const Control *control, const QString &kept)
    {
        return control ? control->text() : kept;
    }
};

} // namespace

void linkPrefsSide()
{
    static MainWindowPrefs prefsWindow;
    init::installPrefsMainWindow(&prefsWindow);
}

} // namespace mainwin
