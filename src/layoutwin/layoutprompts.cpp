/*
 * Builds the three password and name sheets from control tables and carries out what they allow.
 * Escape closes a keyboard-driven sheet, while a confirming key runs its checks, each of which can
 * stop with a message before a file is touched. The file work goes through layoutfiles, and the
 * open document, the module's folder state and the templates list are updated only after it
 * succeeds. One guarded pointer per sheet keeps a single instance, and a count of wrong passwords
 * per file outlives the sheets.
 */
#include "layoutwin/layoutprompts.h"

#include "layoutwin/classicwindows.h"
#include "layoutwin/librarywindows.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "layout/layoutfiles.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "uicommon/commondialogs.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPointer>

namespace pl = parselabels;

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LayoutTable;

namespace {

// QPointer empties itself when its window is deleted, so these slots do not dangle after a sheet
// is gone.
QPointer<nameDupe> g_dupe;
QPointer<enterPassword> g_enter;
QPointer<newPassword> g_new;

// The open prompt, or a fresh one: a prompt closed but not yet deleted is
// not handed out again.
template <class W, class... Opens> W *promptInstance(QPointer<W> &slot, pl::OpenLayout &layout, Opens &...opens)
{
    // The slot is emptied by hand here because the pointer stays set between the close and the
    // later deletion.
    if (slot && slot->isClosed())
        slot.clear();
    return layoutwin::sharedInstance(slot, layout, opens...);
}
// A null slot and a sheet that is closed but not yet deleted both count as not open.
template <class W> bool promptOpen(const QPointer<W> &slot) { return slot && !slot->isClosed(); }

// The wrong entries in a row, per layout file, for the run.
QHash<QString, int> &wrongCounts()
{
    // A function-local static is built on first use and lasts until the program ends, so closing a
    // prompt does not reset its counts.
    static QHash<QString, int> counts;
    return counts;
}

// Makes a relative and an absolute spelling of one path give the same key. Used both for the
// wrong-entry counts and for telling whether a file is the open layout.
QString fileKey(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

// Shows the error of a failed file step and says nothing on success. It does not stop the caller,
// so it suits steps whose failure need not undo what came before.
void report(const layoutfiles::Outcome &o)
{
    if (!o.ok)
        ui::msgbox(o.error);
}

ControlRecord text(const char *name, const QString &caption, int x, int y, int w, int h, int size, bool centred)
{
    ControlRecord r = control(QStringLiteral("Label"), QString::fromLatin1(name))
                          .at(x, y, w, h)
                          .set(QStringLiteral("Text"), caption)
                          .set(QStringLiteral("TextFont"), QStringLiteral("Arial"))
                          .set(QStringLiteral("TextSize"), size);
    // Alignment is set only for centred text; other labels keep the control's default.
    if (centred)
        r.set(QStringLiteral("TextAlign"), 2);
    return r;
}

ControlRecord field(const char *name, int x, int y, int w, bool masked)
{
    ControlRecord r = control(QStringLiteral("TextField"), QString::fromLatin1(name)).at(x, y, w, 22);
    if (masked)
        r.set(QStringLiteral("Password"), true);
    return r;
}

ControlRecord button(const char *name, const char *caption, int x, int y)
{
    return control(QStringLiteral("ButtonBox"), QString::fromLatin1(name))
        .at(x, y, 80, 20)
        .set(QStringLiteral("text"), QString::fromLatin1(caption));
}

// A key of the confirming kind: Return, Enter or Tab.
bool confirms(const QString &key)
{
    // The length test comes first, so an empty key never reaches at(0), and a longer string is no
    // confirming key.
    return key.size() == 1 && (key.at(0) == QChar(uicommon::key::Return) || key.at(0) == QChar(uicommon::key::Enter) ||
                               key.at(0) == QChar(uicommon::key::Tab));
}
bool escapes(const QString &key) { return key.size() == 1 && key.at(0) == QChar(uicommon::key::Escape); }

// The header line of the open layout with its password field replaced, so
// that a later save of the open layout keeps what the file now holds.
void keepInOpenLayout(label::Document &doc, const QString &path, const QString &field)
{
    // A deletion prompt or a changed current layout can concern another file; the open document
    // must not take over that file's password.
    if (fileKey(path) != fileKey(doc.file.labellayoutname))
        return;
    doc.file.filePass = field;
    // The flag follows the field: a field of nothing but spaces counts as no password, and
    // newPassword then shows no current-password row.
    doc.file.passExists = !field.trimmed().isEmpty();
    QStringList header = doc.header();
    // The password sits in the first header line, so a document without a header has only its
    // fields changed.
    if (!header.isEmpty()) {
        header[0] = layoutfiles::withPassword(header[0], field);
        doc.setHeader(header);
    }
}

} // namespace

// ---- The strip and the instances -------------------------------------------------

LayoutPrompt::LayoutPrompt(const QString &name, const QString &title, const QSize &size, QWidget *parent)
    : Tabled(name, size, parent)
{
    fixTitled(title);
}

// Puts the strip and heading in front of the caller's rows, builds the lot, then attaches the
// painting. The heading copies the window title as it stands now, so a title set afterwards does
// not reach it.
void LayoutPrompt::buildWithStrip(LayoutTable table, int stripHeight, const QRect &heading)
{
    const int w = designSize().width();
    ControlRecord headerLbl = text("headerLbl", windowTitle(), heading.x(), heading.y(), heading.width(),
                                   heading.height(), 18, false)
                                  .in(QStringLiteral("Rectangle1"))
                                  .set(QStringLiteral("Bold"), true)
                                  .set(QStringLiteral("TextColor"), QColor(Qt::white));
    table.prepend(headerLbl);
    // Prepended last so that it ends up first: the order becomes canvas, heading, rows, and the
    // canvas precedes the heading placed in it.
    table.prepend(control(QStringLiteral("Canvas"), QStringLiteral("Rectangle1")).at(0, 0, w, stripHeight));
    build(table);
    if (auto *strip = single<Canvas>(QStringLiteral("Rectangle1")))
        connect(strip, &Canvas::Paint, strip, [strip](QPainter *g) {
            const int cw = strip->width(), ch = strip->height();
            g->fillRect(QRect(0, 0, cw, ch), QColor(0, 103, 186));
            // Set after the fill, so the blue stays opaque and only the edge lines are
            // translucent. On a strip 39 high the black lines fall at y 0 and 38, the white ones
            // at 1 and 37.
            g->setOpacity(uicommon::opacityFor(75));
            g->setPen(Qt::black);
            g->drawLine(0, 0, cw, 0);
            g->drawLine(0, ch - 1, cw, ch - 1);
            g->setPen(Qt::white);
            g->drawLine(0, 1, cw, 1);
            g->drawLine(0, ch - 2, cw, ch - 2);
        });
}

// Looks the control up by its table name on each call, so the name here must match the one given
// to field() in the constructor's table.
kinds::TextField *LayoutPrompt::textField(const char *name) const
{
    return single<kinds::TextField>(QString::fromLatin1(name));
}

kinds::Label *LayoutPrompt::label(const char *name) const { return single<kinds::Label>(QString::fromLatin1(name)); }

// Reuses a label already in the window, so its former text is lost; a null label is ignored. The
// label stays red afterwards.
void LayoutPrompt::showError(kinds::Label *line, const QString &message)
{
    if (!line)
        return;
    line->setTextColor(QColor(255, 0, 0));
    line->setText(message);
    line->show();
}

// ---- Name Duplicate --------------------------------------------------------------

nameDupe::nameDupe(pl::OpenLayout &layout, layoutwin::LibraryOpen &opens, QWidget *parent)
    : LayoutPrompt(QStringLiteral("nameDupe"), QStringLiteral("Name Duplicate"), QSize(359, 149), parent),
      m_layout(layout), m_opens(opens)
{
    buildWithStrip(LayoutTable{
                       text("nameHelpLbl", QStringLiteral("Enter A Name For The Duplicate Layout And Press Return"), 34,
                            37, 290, 39, 15, true)
                           .set(QStringLiteral("Multiline"), true),
                       field("nameTxt", 50, 84, 259, false),
                       text("escHelpLbl", QStringLiteral("Press Esc to cancel"), 7, 114, 344, 32, 15, true),
                   },
                   30, QRect(7, 5, 289, 20));
    connect(nameTxt(), &kinds::TextField::KeyDown, this, [this](const QString &key, bool *handled) {
        // Only Escape and the confirming keys are marked as handled; for other keys the flag is
        // left as it came, so typing goes on as usual.
        if (escapes(key)) {
            *handled = true;
            closeWindow();
        } else if (confirms(key)) {
            *handled = true;
            confirm();
        }
    });
    nameTxt()->setFocus();
}

nameDupe *nameDupe::instance(pl::OpenLayout &layout, layoutwin::LibraryOpen &opens)
{
    return promptInstance(g_dupe, layout, opens);
}
bool nameDupe::isOpen() { return promptOpen(g_dupe); }

// Runs its checks from cheapest to most final: the form of the name, a folder in the way, a
// protected layout in the way, then the overwrite question. Each refusal returns with the sheet
// open and nothing written. Only then is the file copied and the copy made current.
void nameDupe::confirm()
{
    label::Document &doc = m_layout.doc;
    const QString name = nameTxt()->text();
    // An empty or blank name is ignored without a message, so Return pressed too early does
    // nothing.
    if (name.trimmed().isEmpty())
        return;
    if (const QString problem = layoutfiles::layoutNameProblem(name); !problem.isEmpty()) {
        ui::msgbox(problem);
        return;
    }
    // The name also stands in the copy's title line, as a layout made by
    // the wizard or Paper Setup carries it, and those refuse these
    // characters: a copy named so could not be saved from Paper Setup under
    // its own name.
    if (!pl::acceptableTitledName(name)) {
        ui::msgbox(QStringLiteral("A layout name cannot hold \"|\", \"<\" or \">\". Please choose another name for "
                                  "the duplicate."));
        return;
    }
    // The copy goes into the source's own folder, so its target follows from fileToDupe and not
    // from the current library folder.
    const QString folder = QFileInfo(fileToDupe).absolutePath();
    const QString target = QDir(folder).filePath(name);
    // Holds the spelling found on disk, which may differ from the typed one in letter case: typing
    // "milk" can find "Milk". Empty means the name is free.
    const QString replaced = layoutfiles::existingEntry(folder, name);
    // A group's folder holds the name (in some letter case): there is no
    // layout to overwrite, and a copy beside it would be a second entry
    // for one name. Another name may be typed.
    if (!replaced.isEmpty() && QFileInfo(QDir(folder).filePath(replaced)).isDir()) {
        ui::msgbox(QStringLiteral("A group or folder is named \"%1\". Please choose another name for the duplicate.")
                       .arg(replaced));
        return;
    }
    // A protected layout goes only with its password (Delete asks it): a
    // copy over it would take it away without.
    if (const QString problem = layoutfiles::protectedReplaceProblem(folder, name); !problem.isEmpty()) {
        ui::msgbox(problem);
        return;
    }
    if (!replaced.isEmpty() &&
        !ui::askYesNo(QStringLiteral("A label or layout with this name already exists. Do you wish to overwrite the "
                                     "existing label/layout."),
                      QStringLiteral("Overwrite Existing Label/Layout?"), this))
        return; // the file there stays; another name may be typed
    // The result is checked before the twin is dropped or any shared state changes, so a failed
    // copy leaves the current layout and folder as they were.
    const layoutfiles::Outcome copied = layoutfiles::duplicateLayout(fileToDupe, oldName, target, name);
    if (!copied.ok) {
        ui::msgbox(copied.error);
        closeWindow();
        return;
    }
    // The copy replaced the name: in other letter case, the older file goes
    // and the group's list takes the new spelling (one entry either way).
    report(layoutfiles::dropCaseTwin(folder, name, replaced));
    // The copy exists: it becomes the current layout, in its group.
    pl::labelfolder() = group.isEmpty() ? QStringLiteral("Main") : group;
    // Must be set before openLayout, which may build the path from it by plain joining; hence the
    // closing slash. Folder "/lib/Food" becomes "/lib/Food/", and the name "Milk" gives
    // "/lib/Food/Milk".
    pl::lpath2() = QDir(folder).absolutePath() + QLatin1Char('/');
    m_layout.editor->editmode = false;
    init::insertintemplatesarray(name, 1, pl::libraryWindowLists());
    // The serial flag and the data-source fields are cleared before the open, so the copy is not
    // read with those of the layout shown before.
    m_layout.run.serialflag = false;
    doc.source.iscsv = 0;
    doc.source.csvopen = 0;
    doc.source.gdbstr.clear();
    m_opens.openLayout(m_layout, name);
    // In Main the caption is the name alone, in another group the group comes first: "Food" and
    // "Milk" give "Food > Milk". The comparison ignores letter case, so "main" is Main too.
    m_opens.showLayoutCaption(pl::labelfolder().compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0
                                  ? name
                                  : pl::labelfolder() + QStringLiteral(" > ") + name);
    closeWindow();
}

// ---- Enter Password ----------------------------------------------------------------

enterPassword::enterPassword(pl::OpenLayout &layout, layoutwin::LayoutOpens &opens, QWidget *parent)
    : LayoutPrompt(QStringLiteral("enterPassword"), QStringLiteral("Enter Password"), QSize(359, 122), parent),
      m_layout(layout), m_opens(opens)
{
    buildWithStrip(LayoutTable{
                       text("passHelpLbl", QStringLiteral("Enter Password And Press Return"), 7, 41, 344, 19, 15, true),
                       field("passTxt", 50, 66, 259, true),
                       text("escHelpLbl", QStringLiteral("Press Esc to cancel"), 7, 96, 344, 19, 15, true),
                   },
                   39, QRect(20, 9, 254, 20));
    connect(passTxt(), &kinds::TextField::KeyDown, this, [this](const QString &key, bool *handled) {
        if (escapes(key)) {
            *handled = true;
            closeWindow();
        } else if (confirms(key)) {
            *handled = true;
            check();
        }
    });
    passTxt()->setFocus();
}

enterPassword *enterPassword::instance(pl::OpenLayout &layout, layoutwin::LayoutOpens &opens)
{
    return promptInstance(g_enter, layout, opens);
}
bool enterPassword::isOpen() { return promptOpen(g_enter); }

// Uses value(), which gives 0 for a file without wrong entries and adds no entry to the table.
int enterPassword::wrongEntries(const QString &path) { return wrongCounts().value(fileKey(path)); }

// A deletion guards the file picked in the library; the other modes guard the open layout.
QString enterPassword::guardedFile(const label::Document &doc) const
{
    return passMode == 2 ? fileToDel : doc.file.labellayoutname;
}

// Compares the entry with the guarded file's password, counts a miss and, on a match, clears the
// count and hands over to carryOut. The stored value is passed along because carryOut still has to
// see whether it was plain.
void enterPassword::check()
{
    label::Document &doc = m_layout.doc;
    const QString path = guardedFile(doc);
    QString stored;
    if (passMode == 2) {
        bool readable = false;
        // The file to delete need not be the open layout, so its password is read from disk.
        stored = layoutfiles::guardOfFile(fileToDel, &readable);
        // A file that cannot be read stops here, so the missing answer is not taken for a layout
        // without a password.
        if (!readable) {
            ui::msgbox(QStringLiteral("The layout \"%1\" could not be read; nothing was deleted.").arg(fname));
            closeWindow();
            return;
        }
    } else {
        // The open document already holds its password field, so the file is not read again.
        stored = doc.file.filePass;
    }
    const QString typed = passTxt()->text();
    if (!layoutfiles::passwordMatches(stored, typed)) {
        // Indexing adds a missing file with 0, so the first miss makes it 1 and the fifth reaches
        // the limit of 5. The count is not cleared on closing: a prompt opened again for that file
        // closes at its next wrong entry, until a right one removes the count.
        int &wrong = wrongCounts()[fileKey(path)];
        ++wrong;
        if (wrong >= layoutprompts::kMaxWrongEntries) {
            closeWindow();
            ui::msgbox(QStringLiteral("Too many incorrect passwords were entered for this layout."));
            return;
        }
        showError(passHelpLbl(), QStringLiteral("Incorrect Password Please Try Again"));
        return;
    }
    wrongCounts().remove(fileKey(path));
    carryOut(doc, typed, stored);
}

void enterPassword::carryOut(label::Document &doc, const QString &typed, const QString &stored)
{
    // A plain password of an older file gives way to its hash, in the file
    // and in the open layout (a failed rewrite keeps the plain one).
    if (passMode != 2 && layoutfiles::isPlainPassword(stored) && !stored.trimmed().isEmpty()) {
        // The hash is made from the text just typed, which has matched the plain password. A
        // deletion skips this, as its file is about to go. The open document changes only if the
        // rewrite succeeded, so file and document keep agreeing.
        const QString hashed = layoutfiles::storedPassword(typed);
        if (layoutfiles::rewritePassword(guardedFile(doc), hashed).ok)
            keepInOpenLayout(doc, guardedFile(doc), hashed);
    }
    switch (passMode) {
    case 0:
        closeWindow();
        // Set before the signal, so whoever receives it finds edit mode already on.
        m_layout.editor->editmode = true;
        emit editModeAllowed();
        break;
    case 1: {
        closeWindow();
        // The settings form gets the same layout and opens as this prompt. Its details are loaded
        // only when a layout is named; otherwise it is shown without them.
        labelsetup *setup = labelsetup::instance(m_layout, m_opens);
        if (!doc.file.labellayoutname.isEmpty())
            setup->loaddetails(doc);
        setup->showWithin(commondialogs::mainWindow());
        break;
    }
    case 2: {
        // The save name counts as well as the layout name, but only when it is set.
        const bool shownBeforeRemoval =
            QFileInfo(fileToDel) == QFileInfo(doc.file.labellayoutname) ||
            (!doc.file.savename.isEmpty() && QFileInfo(fileToDel) == QFileInfo(doc.file.savename));
        const layoutfiles::Outcome removed = layoutfiles::removeLayout(fileToDel);
        closeWindow();
        // A failed removal returns before the document and the templates list are touched, so the
        // layout stays listed as long as its file stands.
        if (!removed.ok) {
            ui::msgbox(removed.error);
            return;
        }
        // Gone from the disk: no longer the open layout either (checked
        // before the removal, while the file still stands for the path).
        if (shownBeforeRemoval) {
            doc.file.labellayoutname.clear();
            m_opens.currentLayoutDeleted();
        }
        // A group row of 0 or more is passed with level 1; the default of -1 is passed with level
        // 0.
        init::deleteintemplatesarray(fname, groupRow >= 0 ? 1 : 0, groupRow, pl::libraryWindowLists());
        // The library may be closed by now; its list is touched only if a window is there, and the
        // selection moves to the first row.
        if (openLabel *library = openLabel::current())
            layoutwin::selectFirst(library->layoutLst());
        doc.file.savename.clear();
        break;
    }
    default:
        break;
    }
}

// ---- Set Password ----------------------------------------------------------------

namespace {
// How far the rows move up and the window shrinks when there is no current password to ask for.
constexpr int kCurrentRowHeight = 23;
} // namespace

newPassword::newPassword(pl::OpenLayout &layout, QWidget *parent)
    : LayoutPrompt(QStringLiteral("newPassword"), QStringLiteral("Set Password"), QSize(415, 180), parent),
      m_layout(layout)
{
    buildWithStrip(
        LayoutTable{
            text("curPassLbl", QStringLiteral("Current Password:"), 19, 45, 118, 20, 12, false),
            field("curPassTxt", 141, 44, 257, true),
            text("newPassLbl", QStringLiteral("New Password:"), 20, 74, 118, 20, 12, false),
            field("passTxt", 141, 73, 257, true),
            text("confPassLbl", QStringLiteral("Confirm Password:"), 20, 107, 118, 20, 12, false),
            field("confirmPassTxt", 141, 105, 257, true),
            text("errorLbl", QString(), 12, 144, 214, 20, 11, false),
            button("cancelBtn", "Cancel", 230, 144),
            button("doneBtn1", "Done", 318, 144),
        },
        39, QRect(20, 9, 366, 20));
    setWindowTitle(QStringLiteral("Set Password"));
    // The strip was built with the window title as its heading; only the heading is replaced, so
    // the title stays "Set Password".
    if (auto *heading = label("headerLbl"))
        heading->setText(QStringLiteral("Encrypt Layout"));
    connect(single<ButtonBox>(QStringLiteral("cancelBtn")), &ButtonBox::Action, this, [this] { closeWindow(); });
    connect(single<ButtonBox>(QStringLiteral("doneBtn1")), &ButtonBox::Action, this, [this] { doneBtn1_Action(); });
    // A layout without a password has no current-password row: the window
    // is that much lower, the rows below moved up with its bottom edge.
    if (!m_layout.doc.file.passExists) {
        for (const char *name : {"curPassLbl", "curPassTxt"})
            if (QWidget *w = single<QWidget>(QString::fromLatin1(name)))
                w->hide();
        // With the shift of 23, passTxt goes from y 73 to 50, still below the strip of 39, and the
        // buttons go from 144 to 121 in a window now 157 high. A row added to the table below the
        // current password belongs in this list too, or it stays behind.
        for (const char *name :
             {"newPassLbl", "passTxt", "confPassLbl", "confirmPassTxt", "errorLbl", "cancelBtn", "doneBtn1"})
            if (QWidget *w = single<QWidget>(QString::fromLatin1(name)))
                w->move(w->x(), w->y() - kCurrentRowHeight);
        setFixedSize(415, 180 - kCurrentRowHeight);
        passTxt()->setFocus();
    } else {
        curPassTxt()->setFocus();
    }
}

// A window still open is handed back as it is, bound to the layout it was made for. Otherwise a
// new one is made, which decides in its constructor whether to show the current-password row.
newPassword *newPassword::instance(pl::OpenLayout &layout)
{
    if (g_new && g_new->isClosed())
        g_new.clear();
    if (!g_new) {
        g_new = new newPassword(layout);
        // Closing deletes the window, which empties g_new; the next call then makes a fresh one
        // with empty fields.
        g_new->setAttribute(Qt::WA_DeleteOnClose);
    }
    return g_new;
}
bool newPassword::isOpen() { return promptOpen(g_new); }

// Checks that there is a layout, then the current password, then that both new entries agree, and
// only then writes. The first failure ends it, and apart from a missing layout the window stays
// open for another try.
void newPassword::doneBtn1_Action()
{
    label::Document &doc = m_layout.doc;
    const QString path = doc.file.labellayoutname;
    if (path.isEmpty()) {
        closeWindow();
        ui::msgbox(QStringLiteral("You need to select a layout"));
        return;
    }
    // The current password is asked for only if the layout has one; otherwise its field is hidden
    // and not read.
    if (doc.file.passExists && !layoutfiles::passwordMatches(doc.file.filePass, curPassTxt()->text())) {
        showError(errorLbl(), QStringLiteral("Incorrect Password Please Try Again"));
        return;
    }
    // Spaces around the entries are dropped before comparing and storing, so " abc " is stored as
    // "abc" and an entry of spaces alone counts as empty.
    const QString entered = passTxt()->text().trimmed();
    if (entered.compare(confirmPassTxt()->text().trimmed(), Qt::CaseInsensitive) != 0) {
        showError(errorLbl(), QStringLiteral("The passwords do not match"));
        return;
    }
    // Only the header's password field is written; edits not saved yet stay
    // in the open layout.
    const QString stored = layoutfiles::storedPassword(entered);
    const layoutfiles::Outcome written = layoutfiles::rewritePassword(path, stored);
    // Returning here leaves the open document with its old password field, which still matches the
    // file that was not rewritten.
    if (!written.ok) {
        showError(errorLbl(), QStringLiteral("The layout could not be written"));
        ui::msgbox(written.error);
        return;
    }
    // Runs only after the file was written, with the same stored value, so the next check of this
    // layout compares with the new password.
    keepInOpenLayout(doc, path, stored);
    closeWindow();
}
