#pragma once
// The main window as the record procedures need it: a few calls named for
// what they do (fill and read a details page's boxes by index, show a page,
// the find field, the record list's count line, clear the booking page), and the values the window
// and the record procedures share. The window (mainwin::main, above this
// area) answers through mainwin::recordScreen(), which mainwin::linkWindow
// installs behind recordscreen(); tests install the same.
//
// The procedures decide what is shown; the window decides which control
// shows it.
#include "state/wiring.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <optional>

class QWidget;

namespace kinds {
class Listbox;
class SMTPSocket;
class HTTPSocket;
} // namespace kinds
namespace listrun {
class RecordListPage;
}

namespace datastore {

class ItemDetailPanels;

// The values the record procedures and the main window share: the
// browsing positions of the shown records, the commit flags, the find
// mode, the location new items take and the item word's plural ending.
// One value for the run; a new main window starts it afresh.
struct ScreenState {
    int currentitem = 0;     // position of the item shown (in its table or the last find)
    int currentperson = 0;   // ... of the user shown
    int currentlocation = 0; // ... of the location shown
    int findctrl = 0;        // the find's kind and form: (kind + 1) * 10 + form
    QString gloc;            // the location a new item is stored with at once
    int newrec = 0;          // 1: the details page holds a record not stored yet
    int update = 0;          // 1: the shown record was edited since it was stored
    QString ending;          // the item word's plural ending ("s")
    // The record each details page shows (by kind: 0 items, 1 users, 2
    // locations) as it was when the page was filled from the row or stored:
    // its id, each box's text by box number and its picture. Stations that
    // share a database store their edits of one record one after another,
    // so a commit writes only what the page changed since (see dbupdate):
    // the other boxes hold what another station may have stored meanwhile.
    // A value the page did not change is no value the user typed.
    struct ShownRecord {
        QString id; // empty: the page holds no record as stored
        QHash<int, QString> boxes;
        // Each box's column as the row held it when the page showed it or
        // this page stored it: a commit tells by it that another station
        // stored another value in a box typed over here too. A box without
        // one (a record added from this page) is not compared.
        QHash<int, QString> stored;
        QImage picture;
        // The stored picture's digest (StoredPicture::digest) as the page
        // showed it or this page stored it: a commit of another picture
        // tells by it that another station stored one meanwhile. Empty for
        // a record added from this page, which is not compared.
        QByteArray pictureDigest;
        // Whether the page shows the record of that id as stored.
        bool holds(const QString &key) const
        {
            return !id.isEmpty() && id.compare(key, Qt::CaseInsensitive) == 0;
        }
    };
    ShownRecord loaded[3];
};
ScreenState &screenState();
// Back to the values a new window starts with.
void resetScreenState();
// The kind's page now holds the record id as it is stored: its boxes as
// they read now become what the next commit compares with. The picture is
// remembered by its own store, once that went through. A box's stored
// column is kept while its text stayed the same; the store that wrote it
// records what it wrote.
void rememberStored(int kind, const QString &id);

class RecordScreen {
public:
    virtual ~RecordScreen() = default;

    // ---- The details pages; kind 0 items, 1 users, 2 locations ----
    // The text of the kind's box n; none when its page has no such box.
    virtual std::optional<QString> fieldText(int kind, int n) = 0;
    // Puts text into box n. With announce the box raises its change also
    // when it shows that text already (the pages' status lines follow).
    virtual void setFieldText(int kind, int n, const QString &text, bool announce = false) = 0;
    // Box n takes at most width characters, or its own design limit when
    // that is smaller; 0 gives it back its design limit.
    virtual void limitField(int kind, int n, int width) { (void)kind, (void)n, (void)width; }
    // Puts the keyboard into box n (its text selected, if asked).
    virtual void focusField(int kind, int n, bool selectAll) = 0;
    // A line of the details pages by its number (the creation captions 24
    // to 26, the user page's list heading 9).
    virtual void setPageLine(int n, const QString &text) = 0;
    // The kind's picture changed: its well paints it again.
    virtual void pictureChanged(int kind) = 0;
    // The box the keyboard is in is done with before the commit reads the
    // page: what a box does to its text when the user leaves it (the
    // automatic capitals) happens first, so the row holds what the page
    // goes on to show. The page's buttons take no focus, so a click on
    // Update, the toolbar or a menu leaves the box focused.
    virtual void finishTyping() {}
    // The details page p (4 item, 5 user, 7 location) holds a value its box
    // cannot take (a date box holding no date): the page says which box and
    // what it takes, puts the keyboard back in it, and answers true; the
    // commit then stores nothing and the edit stays on the page.
    virtual bool refusesTyped(int /*page*/) { return false; }
    // The kind's page emptied: its boxes (unless keepFields, a duplicate
    // command copying the shown record), its list and its status lines.
    virtual void clearDetailsPage(int kind, bool keepFields) = 0;
    // The list of a user's (kind 1) or location's (kind 2) page, which the
    // history lists fill.
    virtual kinds::Listbox *detailsList(int kind) = 0;
    // Whether the caption-editing banner of details page p (4, 5, 7) shows.
    virtual bool editingCaptions(int page) = 0;

    // ---- The pages ----
    virtual int shownPage() = 0;
    virtual void showPage(int page) = 0;
    // Paints the window again.
    virtual void repaint() = 0;
    // The parent of the record layer's own windows: the main window while
    // one exists, else none (this never builds the window).
    virtual QWidget *parentWindow() = 0;

    // ---- The find field ----
    virtual QString findText() = 0;
    virtual void clearFindText() = 0;
    // The hits of a find are listed: the record list page shows, titled
    // title, with the keyboard in the list; the find field is emptied.
    virtual void showFound(const QString &title) = 0;

    // ---- The record list page ----
    // The list the list print fills for the record list page.
    virtual kinds::Listbox *recordList() = 0;
    // The page's side the list print shows its rows through, which the
    // window was handed as the page was made on it; none: the list print
    // fills recordList() row by row.
    virtual listrun::RecordListPage *recordListPage() { return nullptr; }
    // The item page's detail panels, which the window was handed as the
    // details pages were made on it; none: a shown item opens no panel.
    virtual ItemDetailPanels *itemDetailPanels() { return nullptr; }
    virtual void setCountLine(const QString &text) = 0;
    // The scroll bar beside the record list ranges over n records.
    virtual void setRecordCount(int n) = 0;

    // ---- The reminder e-mail's socket, while the window exists ----
    virtual kinds::SMTPSocket *mailSocket() = 0;
    // ---- The HTTP client whose events report the lookups' failures ----
    virtual kinds::HTTPSocket *httpSocket() { return nullptr; }
};

// Until the window's side is installed: no window (a call that needs one
// throws std::logic_error, a join never made; parentWindow and mailSocket
// answer none).
wiring::Slot<RecordScreen> &recordscreen();

} // namespace datastore
