#pragma once
// mobilewindow, the handheld import window (626 x 600, modal over the main
// window): the reader type and its serial port, the portable reader's
// download, clock and time stamps, the handheld terminal's download and
// clear, the scan list, the due-back date and discount of a booking batch,
// and the processing-mode menu that hands the list to a batch. Built from
// its table; each opening starts from the design, closing destroys it.
#include "devices/handheld/batches.h"
#include "devices/handheld/readerline.h"
#include "uitable/tablewindow.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class ButtonBox;
class CalBlock;
class Canvas;
class QComboBox;
class QProgressBar;
class popmenu;

namespace kinds {
class CheckBox;
class Label;
class PagePanel;
class PopupMenu;
class TextArea;
class TextField;
class Timer;
} // namespace kinds

namespace datastore {
struct AuditOutcome;
}

namespace handheld {

// How an opener lists a kit audit's result once a hand-off's audit has run
// (the record list page's listing of the audit's report layout); none
// lists nothing.
using AuditListing = std::function<void(const datastore::AuditOutcome &)>;

// The reader-type rows, in order; "Dunmere II" shows the handheld
// terminal's set-up.
QStringList readerTypes();

class mobilewindow : public QDialog, public tablewin::TableWindow {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 626, DesignHeight = 600;

    // MainMod.mobileimport: opens the window over the main window for the
    // import and booking commands (mode 1 booking out: the due-back panel
    // shows) and returns when it has closed. The batches book through page;
    // the stock hand-offs' audits are listed through listAudit.
    static void mobileimport(int mode, BatchPage &page, AuditListing listAudit = {});
    // The same opening without waiting for the close. Null, and nothing
    // opened, when the record shown on a details page could not be stored
    // (the refusal was said; the page keeps its edits).
    static mobilewindow *openFor(int mode, BatchPage &page, AuditListing listAudit = {});
    // The till's "Batch Import": the "Book In/Out Items" page, modal. Its
    // list goes into the till given; no batch books through a page. Null as
    // openFor.
    static mobilewindow *openForTill(datastore::PointOfSale &till);
    // The open window, or null.
    static mobilewindow *current();
    ~mobilewindow() override;

    QWidget *content() const override { return const_cast<mobilewindow *>(this); }
    QObject *windowObject() override { return this; }

    // ---- Properties ----
    QString gbdate;
    QString gbtime;
    int navlistchoice = 0;

    // ---- Controls ----
    ButtonBox *Box2(int index) const;
    kinds::Label *ScreenText(int index) const;
    kinds::PopupMenu *PopupMenu1() const;
    kinds::PopupMenu *PopupMenu10() const;
    kinds::CheckBox *CheckBox1() const;
    kinds::PagePanel *PagePanel1() const;
    kinds::PagePanel *Canvas1() const;
    kinds::TextArea *EditField1() const;
    QWidget *due() const;
    kinds::TextField *dueback() const;
    QComboBox *discount() const;
    CalBlock *CalBlock1() const;
    QProgressBar *ProgressBar1() const;
    popmenu *navmenu() const;
    kinds::Timer *Timer1() const;

    // The scan list, lines ended by CR.
    QString scanList() const;
    void setScanList(const QString &text);

    // ---- Handlers ----
    void Event_Open();
    void PopupMenu1_Change();
    void PopupMenu10_Change();
    void CheckBox1_Action();
    bool Box2_MouseDown(int index);
    void Box2_MouseUp(int index);
    void navmenu_Action(const QString &row);
    void Canvas3_MouseUp();
    void CalBlock1_DateMade();
    void Timer1_Action();
    // The processing-mode menu's rows for the booking mode and words now.
    QStringList menuRows() const;

    // ---- Routines ----
    void downloadpellory1();
    void downloadpellory2();
    void settime();
    void dotime();
    void dotime2();
    void clearscanner();
    void downloaddata();
    void cleardunmere();
    void batchbooking(int mode);
    void timedbatchprocess(int mode);
    void batchinout();
    void itemautoimport(int mode);

    ReaderLine &line() { return *m_line; }
    // The booking page the batches drive (null: none is offered).
    void setBatchPage(BatchPage *page) { m_page = page; }
    // True while an opening through mobileimport holds imposcre.
    bool forImport() const { return m_forImport; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    explicit mobilewindow(QWidget *parent);
    void Event_Close();
    void closeWindow();
    void dueback_Open();
    void discount_Open();
    void exchangeControls(bool enabled);
    QString portRow() const;
    void handOff(const QString &file, int routine);
    BatchInput batchInput();
    QString itemWord() const;

    std::unique_ptr<ReaderLine> m_line;
    BatchPage *m_page = nullptr;
    // The till that opened the window, which its in/out batch fills.
    datastore::PointOfSale *m_till = nullptr;
    AuditListing m_listAudit;
    bool m_forImport = false;
    bool m_closed = false;
    bool m_exchanging = false;
    // The scan list as the last run that processed some of it left it: a
    // list that is still that one has been dealt with, and closing drops
    // nothing the user has not had processed.
    QString m_handledList;
    void noteHandled(const BatchRun &run);
    // True until Event_Open has restored the controls from the preferences:
    // what the restore changes must neither send the reader its settings nor
    // change them.
    bool m_opening = true;
    static QPointer<mobilewindow> s_open;
};

} // namespace handheld
