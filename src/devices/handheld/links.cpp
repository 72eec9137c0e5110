#include "devices/handheld/links.h"

#include "devices/handheld/batches.h"
#include "devices/handheld/keyreplay.h"
#include "devices/handheld/mobilewindow.h"
#include "devices/handheld/readerline.h"
#include "mainwindow/bookingrun.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "pickers/listwindow.h"
#include "prefs/prefslinks.h"
#include "records/booking.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "ui/uiservice.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"

#include <QGuiApplication>

namespace handheld {

namespace {

class NotInstalledTransactionEnd : public TransactionEnd, public wiring::StandIn {
public:
    const char *part() const override { return "the booking page"; }
    void multiitemmodeendbatch() override {}
};

// The main window's booking page as the batches drive it.
class MainWindowPage : public BatchPage {
public:
    static mainwin::main &m() { return mainwin::instance(); }
    void setUser(const QString &id) override { m().userid()->setText(id); }
    QString user() override { return m().userid()->text(); }
    void setItem(const QString &id) override { m().itemid()->setText(id); }
    void setDueback(const QString &text) override { m().dueback()->setText(text); }
    void setTransaction(const QString &text) override
    {
        if (m().transactionid())
            m().transactionid()->setText(text);
    }
    QString toplabel() override { return m().Toplabel() ? m().Toplabel()->text() : QString(); }
    QString itemstatus() override { return m().ItemStatus() ? m().ItemStatus()->text() : QString(); }
    void setItemstatus(const QString &text) override
    {
        if (m().ItemStatus())
            m().ItemStatus()->setText(text);
    }
    bool lookupitem() override { return MainMod::lookupitem(0, QString()); }
    bool bookout() override { return mainwin::dbbookout(-1, QString()); }
    bool bookin() override { return mainwin::dbbookin(-1, QString()); }
    void endbatch() override { transactionend()->multiitemmodeendbatch(); }
    bool pickUser() override
    {
        pickers::openPicker(QStringLiteral("halvxuser"), 0);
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
        ui::msgbox(QStringLiteral("Some ") + init::data1title +
                   QStringLiteral("s Are Missing From The Database - Now providing a list"));
        pickers::ListWindow *w = pickers::ListWindow::instance();
        w->import = 1;
        w->setOldStyle(true);
        if (w->PushButton1())
            w->PushButton1()->setCaption(QStringLiteral("Save List"));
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

// The booking engine reads the moment of the scan being booked.
class WindowBatchMoment : public datastore::ReaderBatch {
public:
    QString gbdate() override { return mobilewindow::current() ? mobilewindow::current()->gbdate : QString(); }
    QString gbtime() override { return mobilewindow::current() ? mobilewindow::current()->gbtime : QString(); }
};

// The preferences open the portable reader's port on the main window's line.
class MainWindowReaderPort : public init::ReaderPort {
public:
    void downloadpellory() override
    {
        if (mobilewindow *w = mobilewindow::current()) {
            w->line().downloadpellory();
            return;
        }
        if (!mainwin::exists())
            return;
        mainwin::main &m = mainwin::instance();
        LineSide side;
        side.busy = &m.dataav;
        ReaderLine(m.Serial1(), side).downloadpellory();
    }
};

class ReplayKeys : public mainwin::KeyCodes {
public:
    void initkeycodes() override { handheld::initkeycodes(); }
};

} // namespace

wiring::Slot<TransactionEnd> &transactionend()
{
    return wiring::slotOf<TransactionEnd, NotInstalledTransactionEnd, "handheld::TransactionEnd">();
}

BatchPage &mainPage()
{
    static MainWindowPage page;
    return page;
}

void installReaderLinks()
{
    static WindowBatchMoment moment;
    static MainWindowReaderPort port;
    static ReplayKeys keys;
    datastore::readerbatch().install(&moment);
    init::readerport().install(&port);
    mainwin::keycodes().install(&keys);
}

} // namespace handheld
