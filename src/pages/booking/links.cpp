// What the booking page hands the windows it opens, or that are opened for
// it: the handheld batches drive it as a person at the keyboard would, the
// record picker hands its picks back to its look-ups.
#include "pages/booking/bookingpage.h"
#include "pages/booking/bookingrun.h"

#include "devices/handheld/batches.h"
#include "mainwindow/mainwindow.h"
#include "pickers/listwindow.h"
#include "state/runstate.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

#include <QGuiApplication>
#include <QScopeGuard>

namespace mainwin {

namespace {

// The main window's booking page as the batches drive it.
class MainWindowPage : public handheld::BatchPage {
public:
    static bookingpage::Page &p() { return bookingpage::current(); }
    void setUser(const QString &id) override { p().userid->setText(id); }
    QString user() override { return p().userid->text(); }
    void setItem(const QString &id) override { p().itemid->setText(id); }
    void setDueback(const QString &text) override { p().dueback->setText(text); }
    void setTransaction(const QString &text) override
    {
        if (kinds::Label *label = p().transactionid)
            label->setText(text);
    }
    QString toplabel() override { return p().Toplabel ? p().Toplabel->text() : QString(); }
    QString itemstatus() override { return p().ItemStatus ? p().ItemStatus->text() : QString(); }
    void setItemstatus(const QString &text) override
    {
        if (kinds::Label *label = p().ItemStatus)
            label->setText(text);
    }
    bool lookupitem() override
    {
        bookingpage::Page &page = p();
        page.batchLookup = true;
        const auto done = qScopeGuard([&page] { page.batchLookup = false; });
        return MainMod::lookupitem(page, 0, QString());
    }
    void clearPricing() override { p().pricing.clear(); }
    void setDiscount(const QString &discount) override { p().pricing.discount = discount; }
    NotFound bookout(bool extendUnasked) override
    {
        const datastore::BookingOutcome o = pageBookOut(p(), -1, QString(), extendUnasked);
        return {o.unknownUser, o.unknownItem, o.done};
    }
    bool bookin() override { return dbbookin(p(), -1, QString()); }
    void endbatch() override { mainwin::multiitemmodeendbatch(p()); }
    bool pickUser() override
    {
        pickers::openPicker(QStringLiteral("halvxuser"), 0, &pageLookups());
        return init::cancelled == 0;
    }
    bool optionKey() override { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }
    void reportMissing(const QStringList &users, const QStringList &items) override
    {
        if (!users.isEmpty())
            ui::msgbox(QStringLiteral("No Such User - ") + users.join(QStringLiteral(", ")) +
                       QStringLiteral(" -Imported anyway"));
        if (items.isEmpty())
            return;
        ui::msgbox(QStringLiteral("Some ") + p().settings.titles.item +
                   QStringLiteral("s Are Missing From The Database - Now providing a list"));
        // The missing ids are the import's: no label editor is behind them.
        pickers::ListWindow *w = pickers::ListWindow::instance(nullptr);
        w->import = 1;
        w->setOldStyle(true);
        // The button's text is what it shows (a caption only stands in for
        // an empty text): its OK saves the list here.
        if (w->PushButton1())
            w->PushButton1()->setText(QStringLiteral("Save List"));
        if (w->StaticText1())
            w->StaticText1()->setText(QStringLiteral("Missing ID's from database"));
        if (kinds::Listbox *list = w->ListBox1O()) {
            list->DeleteAllRows();
            for (const QString &id : items)
                list->AddRow(id);
        }
        w->show();
    }
};


// A pick handed back to the page's look-ups and location move.
class PageLookups : public pickers::BookingLookups {
public:
    void lookupUser() override { MainMod::lookupuser(0); }
    void lookupItem(const QString &id) override { lookupitemForPage(bookingpage::current(), id); }
    bool lookupCustomer(datastore::PointOfSale &till) override { return MainMod::lookupuser(1, &till); }
    void changeLocation() override { dbchangelocation(); }
};

} // namespace

handheld::BatchPage &batchPage()
{
    static MainWindowPage page;
    return page;
}

pickers::BookingLookups &pageLookups()
{
    static PageLookups lookups;
    return lookups;
}

} // namespace mainwin
