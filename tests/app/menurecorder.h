/*
 * Lets a test stand in for four application interfaces with one object. Calls arrive through the
 * slots, and each override looks for its hook at that moment, so a test can set, replace or clear
 * hooks between calls. Calls without a hook go on through references taken at construction, so the
 * earlier answerers have to outlive the recorder.
 */
#pragma once
// Records what the menu commands ask of the parts they reach
// (app/menucommands.h): installed for its lifetime in the four slots, it
// hands each call to the test's hook of that name when one is set, and
// otherwise to what answered before it was installed.
#include "app/menucommands.h"

#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>

namespace apptest {

// A hook left unset is an empty std::function, which tests as false and sends the call onward.
// Parameters match the overrides of MenuRecorder; dobuttons differs in returning nothing.
struct MenuHooks {
    std::function<void(int code)> dobuttons;
    std::function<void(int code)> buttonitems;
    std::function<void(int code)> buttonlayers;
    std::function<void(int code, const QString &command)> doeditlayouts;
    std::function<void(const QString &command)> dopreferences;
    std::function<void(int mode)> printcurrentitem;
    std::function<int()> editmode;
    std::function<void(const QString &operation)> layoutOperation;
    std::function<void()> installPrinterWindow;
    std::function<void(int mode)> mobileimport;
    std::function<void(const QString &first, const QString &code, int mode)> ilookup;
    std::function<void()> ilookupallnew;
    std::function<void(const QString &layout)> getoverduenew;
    std::function<void(const QString &name)> dbbackup;
    std::function<bool(const QUrl &url)> openUrl;
    std::function<void()> started;
    std::function<void()> wellcome;
    std::function<void()> about;
    std::function<QImage()> clipboardImage;
    std::function<QWidget *()> focusedControl;
    std::function<void(const QImage &picture)> setCurrentPicture;
    std::function<void()> redrawPicture;
};

// The slots are given this object's own address, so it has to stay in place while installed;
// MenuTest holds it by unique_ptr.
class MenuRecorder : public app::MenuParts,
                     public app::LayoutEditing,
                     public app::ReaderBatchImport,
                     public app::InternetLookup {
public:
    // Members are initialised in the order they are declared, whatever the order of this list. The
    // earlier answerers have to be fetched before the slots change: otherwise m_partsBefore would
    // be the recorder itself, and dobuttons(3) without a hook would call itself without end.
    MenuRecorder()
        : m_partsBefore(app::menuparts().get()), m_editingBefore(app::layoutediting().get()),
          m_readerBefore(app::readerbatchimport().get()), m_lookupBefore(app::internetlookup().get()),
          m_parts(app::menuparts(), this), m_editing(app::layoutediting(), this),
          m_reader(app::readerbatchimport(), this), m_lookup(app::internetlookup(), this)
    {
    }

    // Declared ahead of the installing members, so the hooks exist before the first slot points
    // here and are destroyed after the last installing member has gone.
    MenuHooks on;

    // The hook can't give a result, so a hooked call reports true to the menu command; the earlier
    // answerer's own result comes back only when no hook is set.
    bool dobuttons(int code) override
    {
        if (!on.dobuttons)
            return m_partsBefore.dobuttons(code);
        on.dobuttons(code);
        return true;
    }
    // Both branches have to be void for this form to compile, so giving such a hook a return value
    // means rewriting its override.
    void buttonitems(int code) override { on.buttonitems ? on.buttonitems(code) : m_partsBefore.buttonitems(code); }
    void buttonlayers(int code) override
    {
        on.buttonlayers ? on.buttonlayers(code) : m_partsBefore.buttonlayers(code);
    }
    void doeditlayouts(int code, const QString &command) override
    {
        on.doeditlayouts ? on.doeditlayouts(code, command) : m_partsBefore.doeditlayouts(code, command);
    }
    void dopreferences(const QString &command) override
    {
        on.dopreferences ? on.dopreferences(command) : m_partsBefore.dopreferences(command);
    }
    void printcurrentitem(int mode) override
    {
        on.printcurrentitem ? on.printcurrentitem(mode) : m_partsBefore.printcurrentitem(mode);
    }
    void installPrinterWindow() override
    {
        on.installPrinterWindow ? on.installPrinterWindow() : m_partsBefore.installPrinterWindow();
    }
    void getoverduenew(const QString &layout) override
    {
        on.getoverduenew ? on.getoverduenew(layout) : m_partsBefore.getoverduenew(layout);
    }
    void dbbackup(const QString &name) override { on.dbbackup ? on.dbbackup(name) : m_partsBefore.dbbackup(name); }
    // The hook's result goes back to the caller. A hook that just notes the address and returns
    // true, as in MenuTest, keeps the earlier answerer from being asked.
    bool openUrl(const QUrl &url) override { return on.openUrl ? on.openUrl(url) : m_partsBefore.openUrl(url); }
    void started() override { on.started ? on.started() : m_partsBefore.started(); }
    void wellcome() override { on.wellcome ? on.wellcome() : m_partsBefore.wellcome(); }
    void about() override { on.about ? on.about() : m_partsBefore.about(); }
    QImage clipboardImage() override { return on.clipboardImage ? on.clipboardImage() : m_partsBefore.clipboardImage(); }
    // The choice rests on whether a hook is set, not on what it returns: a null widget from the
    // hook is the answer and isn't passed on.
    QWidget *focusedControl() override
    {
        return on.focusedControl ? on.focusedControl() : m_partsBefore.focusedControl();
    }
    // The picture is passed by reference, so a hook that needs it after the call has to keep its
    // own copy.
    void setCurrentPicture(const QImage &picture) override
    {
        on.setCurrentPicture ? on.setCurrentPicture(picture) : m_partsBefore.setCurrentPicture(picture);
    }
    void redrawPicture() override { on.redrawPicture ? on.redrawPicture() : m_partsBefore.redrawPicture(); }

    // From here on the calls belong to the other interfaces, and each has to go on to the
    // reference of the interface that declares it. A hook returning 0 counts as an answer here
    // too.
    int editmode() override { return on.editmode ? on.editmode() : m_editingBefore.editmode(); }
    void layoutOperation(const QString &operation) override
    {
        on.layoutOperation ? on.layoutOperation(operation) : m_editingBefore.layoutOperation(operation);
    }
    void mobileimport(int mode) override { on.mobileimport ? on.mobileimport(mode) : m_readerBefore.mobileimport(mode); }
    void ilookup(const QString &first, const QString &code, int mode) override
    {
        on.ilookup ? on.ilookup(first, code, mode) : m_lookupBefore.ilookup(first, code, mode);
    }
    // Has a hook separate from ilookup's: MenuTest sets only the other one, so there this call
    // reaches the earlier answerer.
    void ilookupallnew() override { on.ilookupallnew ? on.ilookupallnew() : m_lookupBefore.ilookupallnew(); }

private:
    // What answered before this recorder was installed.
    app::MenuParts &m_partsBefore;
    app::LayoutEditing &m_editingBefore;
    app::ReaderBatchImport &m_readerBefore;
    app::InternetLookup &m_lookupBefore;
    // Keep these four below the references. They are also destroyed first, in reverse order, while
    // the hooks and references are still there.
    wiring::Installing<app::MenuParts> m_parts;
    wiring::Installing<app::LayoutEditing> m_editing;
    wiring::Installing<app::ReaderBatchImport> m_reader;
    wiring::Installing<app::InternetLookup> m_lookup;
};

} // namespace apptest
