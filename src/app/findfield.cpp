// The find field (see findfield.h).
#include "app/findfield.h"

#include "app/menucommands.h"
#include "state/runstate.h"
#include "state/yield.h"
#include "state/wordforms.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "personality/fieldlists.h"
#include "records/datastore.h"
#include "records/commit.h"
#include "records/lookuputil.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/popmenu.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"

#include <QTimer>

namespace app {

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
        w.findctrl = (row / 3 + 1) * 10 + row % 3;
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
    w.countfiel()->setText(QString());
    const struct {
        int count;
        const char *table;
        QString word;
    } kinds[] = {{init::numitems, "items", init::data1title},
                 {init::numusers, "users", init::data2title},
                 {init::numlocations, "locations", init::data3title}};
    const int kind = w.findctrl / 10 - 1;
    if (kind < 0 || kind > 2)
        return;
    if (kinds[kind].count >= 1)
        datastore::dbsearch(QLatin1String(kinds[kind].table));
    else
        ui::msgbox(QStringLiteral("Cannot search: No ") + lookuputil::title(kinds[kind].word) +
                   QStringLiteral("s on record"));
}

void installFindField(mainwin::main &w)
{
    if (ButtonBox *modes = w.Canvas2())
        QObject::connect(modes, &ButtonBox::MouseDown, modes, [] { openFindModeMenu(); });
    if (popmenu *menu = w.Contextualfind())
        QObject::connect(menu, &popmenu::Action, menu, [](const QString &text) { chooseFindMode(text); });
    kinds::TextField *field = w.Search();
    if (!field)
        return;
    // The mode's caption lies over the field as its cue: it gives way to
    // the text typed or scanned into the field and comes back when the
    // field is empty again.
    if (kinds::Label *caption = w.findtext())
        QObject::connect(field, &QLineEdit::textChanged, caption,
                         [caption](const QString &text) { caption->setVisible(text.isEmpty()); });
    QObject::connect(field, &kinds::TextField::GotFocus, field,
                     [field] { yielding::atRest(field, [field] { field->selectAll(); }); });
    QObject::connect(field, &kinds::TextField::KeyDown, field, [&w](const QString &key, bool *handled) {
        if (key != QString(QChar(uicommon::key::Return)) && key != QString(QChar(10)) &&
            key != QString(QChar(uicommon::key::Enter)))
            return;
        if (handled)
            *handled = true;
        // Edits on a details page are saved before the page is replaced.
        const int page = w.TabPanel1()->value();
        if (page == 4 || page == 5 || page == 7)
            datastore::updateornot();
        w.currentitem = w.currentperson = w.currentlocation = 0;
        importstuff::currentstartrecord = 0;
        if (layoutediting()->editmode()) {
            menuparts()->doeditlayouts(30, QStringLiteral("Save Layout"));
            if (layoutediting()->editmode())
                return; // the layout could not be written: the editor stays
        }
        dofind();
    });
}

} // namespace app
