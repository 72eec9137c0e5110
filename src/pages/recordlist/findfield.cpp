// The find field (see findfield.h).
#include "pages/recordlist/findfield.h"
#include "pages/editor/editorpage.h"

#include "pages/recordlist/recordlistpage.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "state/yield.h"
#include "state/wordforms.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/menubar.h"
#include "personality/fieldlists.h"
#include "records/datastore.h"
#include "records/commit.h"
#include "records/count.h"
#include "records/lookuputil.h"
#include "uicommon/popmenu.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"

namespace recordlist {

std::optional<FindMode> FindMode::of(int code)
{
    const int kind = code / 10;
    if (kind < 1 || kind > 3)
        return std::nullopt;
    // The search reads the match as it is held, whatever it is.
    return FindMode{static_cast<FindKind>(kind), static_cast<FindMatch>(code % 10)};
}

QStringList findModeTexts()
{
    const QString words[3] = {init::data1title, init::data2title, init::data3title};
    const char *const ways[3] = {"'s Containing", "'s Equal To", "'s Starting"};
    QStringList texts;
    for (const QString &word : words)
        for (const char *way : ways)
            texts << QStringLiteral("Find ") + wordforms::titleCase(word) + QLatin1String(way);
    return texts;
}

void chooseFindMode(const QString &text)
{
    mainwin::main &w = mainwin::instance();
    // The first equal text wins, so two kinds sharing a word give the
    // earlier kind's code; the caption shows the row picked all the same.
    const QStringList texts = findModeTexts();
    const int row = static_cast<int>(texts.indexOf(text));
    if (row >= 0)
        w.findctrl = FindMode{static_cast<FindKind>(row / 3 + 1), static_cast<FindMatch>(row % 3)}.code();
    if (kinds::Label *caption = w.findtext())
        caption->setText(text);
    if (kinds::TextField *field = w.Search()) {
        field->setText(QString());
        field->setFocus();
    }
}

void openFindModeMenu()
{
    mainwin::main &w = mainwin::instance();
    popmenu *menu = w.Contextualfind();
    if (!menu)
        return;
    menu->DeleteAllRows();
    const QStringList texts = findModeTexts();
    // The label edition finds items only.
    const int rows = init::tagora == 1 ? 3 : static_cast<int>(texts.size());
    for (int r = 0; r < rows; ++r)
        menu->Addrow(texts.at(r));
    menu->open(&w);
}

void dofind()
{
    mainwin::main &w = mainwin::instance();
    // The trim only decides whether there is anything to find; the search
    // reads the text as typed.
    if (w.Search()->text().trimmed().isEmpty()) {
        ui::msgbox(QStringLiteral("Please enter something to search for"));
        return;
    }
    w.ScrollBar4()->setValue(0);
    const QString counted = w.countfiel()->text();
    w.countfiel()->setText(QString());
    const struct {
        int &count;
        const char *table;
        QString word;
    } kinds[] = {{init::numitems, "items", init::data1title},
                 {init::numusers, "users", init::data2title},
                 {init::numlocations, "locations", init::data3title}};
    // A mode of no kind finds nothing.
    const std::optional<FindMode> mode = FindMode::of(w.findctrl);
    if (!mode)
        return;
    const int kind = static_cast<int>(mode->kind) - 1;
    // The count kept since start-up knows only this station's own records:
    // records another station added to the shared file or server since are
    // there to be found all the same, so a kept count of none is counted
    // again before the find is refused.
    if (kinds[kind].count < 1) {
        // A count that failed has been said: the kind has records for all
        // the program knows, and none is refused as "not on record".
        const std::optional<int> n = datastore::dbcountOrSay(QLatin1String(kinds[kind].table));
        if (!n) {
            w.countfiel()->setText(counted);
            return;
        }
        kinds[kind].count = *n;
    }
    if (kinds[kind].count >= 1) {
        datastore::dbsearch(QLatin1String(kinds[kind].table));
        // A find without hits leaves the list showing the rows it showed:
        // their count stays beside them, not an empty label.
        if (datastore::searchquery.isEmpty() && w.countfiel()->text().isEmpty() && w.ListBox1()->ListCount() > 0)
            w.countfiel()->setText(counted);
    } else
        ui::msgbox(QStringLiteral("Cannot search: No ") + lookuputil::title(kinds[kind].word) +
                   QStringLiteral("s on record"));
}

namespace {

bool findsOn(const QString &key)
{
    return key == QString(QChar(uicommon::key::Return)) || key == QString(QChar(10)) ||
           key == QString(QChar(uicommon::key::Enter));
}

} // namespace

bool userSearchKey(const QString &key)
{
    if (!findsOn(key))
        return false;
    mainwin::main &w = mainwin::instance();
    kinds::TextField *field = w.EditField7();
    if (!field)
        return true;
    w.currentitem = w.currentperson = w.currentlocation = 0;
    importstuff::currentstartrecord = 0;
    w.Search()->setText(field->text());
    w.findctrl = FindMode{FindKind::Users, FindMatch::Containing}.code();
    dofind();
    field->clear();
    return true;
}

bool findFieldKey(const QString &key)
{
    if (!findsOn(key))
        return false;
    mainwin::main &w = mainwin::instance();
    // Edits on a details page are saved before the page is replaced; a
    // record the database refused stays shown with its edits.
    const int page = w.TabPanel1()->value();
    if ((page == ItemPage || page == UserPage || page == LocationPage) && !datastore::updateorleave())
        return true;
    w.currentitem = w.currentperson = w.currentlocation = 0;
    importstuff::currentstartrecord = 0;
    // The label editor is in its edit mode only on its own page (a page
    // change saves it first), where the menus' "saveitem" saves the layout.
    if (editorpage::pageEditor().editmode) {
        mainwin::runMenuCommand(QStringLiteral("saveitem"));
        if (editorpage::pageEditor().editmode)
            return true; // the layout could not be written: the editor stays
    }
    dofind();
    return true;
}

} // namespace recordlist
