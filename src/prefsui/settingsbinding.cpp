// The rows of the settings binding and the load and save that run them.
//
// The table lists every row in the order of the load. The save runs the same
// table: the save's own order differs only in where a few independent rows
// fall, and no row of the save reads what another stored.
#include "prefsui/settingsbinding.h"
#include "prefs/prefs.h"
#include "prefs/prefsio.h"
#include "prefs/prefslinks.h"
#include "prefs/settingssurface.h"

#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/numbertext.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "db/backup.h"
#include "db/startupcheck.h"
#include "ui/uiservice.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QLocale>
#include <QStackedWidget>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace init {

namespace {

enum class Kind { Text, TextArea, Check, RowIndex, RowText, Caption, Property, None };
enum Windows { Asset = 1, Label = 2, Both = 3 };

struct Row;
struct Pass;

// A setting that is not a plain row. Either function may be left out: the
// plain kind then does that direction.
struct Rule {
    const char *name;
    void (*load)(const Row &, Pass &);
    void (*save)(const Row &, Pass &);
};

struct Row {
    const char *key;      // "" for a rule that binds no key
    const char *control;  // "" for a rule that touches no single control
    int index;            // -1 for a single control
    Kind kind;
    int windows;
    const Rule *rule = nullptr;
    bool optional = false;  // loaded only when the key is present
};

// A control's state as the binding compares it: text, tick, row.
struct State {
    QString text;
    int index = -2;
    bool operator==(const State &o) const { return text == o.text && index == o.index; }
};

// What one load leaves for the next save of the same window.
struct Memory {
    QPointer<QObject> window;
    bool label = false;
    QHash<QString, State> shown;   // by row id, after the whole load
    QHash<QString, bool> filled;   // by row id
};
Memory g_memory;

// One run of the load or the save.
struct Pass {
    SettingsSurface *surface = nullptr;
    // The numbering rows the opener of the window handed.
    Numbering *numbering = nullptr;
    bool label = false;
    bool saving = false;
    QHash<QString, bool> filled;  // load: rows filled
    QStringList failures;         // save: what went wrong, named
    bool datalocationChanged = false;
    // save: the numbering rows to write once the preferences file took the
    // save (a save refused there leaves them as the file has them).
    bool numberingDue = false;
};

QString rowId(const Row &r)
{
    // Rows that bind neither a key nor a control (the numbering rows, the
    // money-box edition's hidden rows) are told apart by their rule: under
    // one id the later row's "not filled" would stand for the earlier one.
    if (!*r.key && !*r.control && r.rule)
        return QStringLiteral("||%1").arg(QLatin1String(r.rule->name));
    return QStringLiteral("%1|%2|%3").arg(QLatin1String(r.key), QLatin1String(r.control)).arg(r.index);
}

QString controlName(const Row &r)
{
    return r.index < 0 ? QString::fromLatin1(r.control)
                       : QStringLiteral("%1(%2)").arg(QLatin1String(r.control)).arg(r.index);
}

void logRow(const Row &r, const QString &why)
{
    // Only the key and control are named: a value may be a password.
    prefsio::log(QStringLiteral("Settings: \"%1\" (%2) not filled: %3")
                     .arg(QLatin1String(r.key), controlName(r), why));
}

QObject *controlOf(Pass &p, const QString &name, int index = -1)
{
    return p.surface ? p.surface->control(name, index) : nullptr;
}
QObject *controlOf(Pass &p, const Row &r) { return controlOf(p, QString::fromLatin1(r.control), r.index); }

// The row's control for the load; a window without it is logged.
QObject *controlToFill(Pass &p, const Row &r)
{
    QObject *c = controlOf(p, r);
    if (!c)
        logRow(r, QStringLiteral("the window has no such control"));
    return c;
}

// ---- Reading and writing controls ----

QString textOfControl(QObject *c)
{
    if (auto *e = qobject_cast<QLineEdit *>(c))
        return e->text();
    if (auto *t = qobject_cast<QTextEdit *>(c))
        return t->toPlainText();
    if (auto *t = qobject_cast<QPlainTextEdit *>(c))
        return t->toPlainText();
    if (auto *l = qobject_cast<QLabel *>(c))
        return l->text();
    if (auto *b = qobject_cast<QComboBox *>(c))
        return b->currentIndex() < 0 ? QString() : b->currentText();
    const QVariant v = c->property("Text");
    return v.isValid() ? v.toString() : c->property("Caption").toString();
}

void setTextOfControl(QObject *c, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(c))
        e->setText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(c))
        t->setPlainText(text);
    else if (auto *t = qobject_cast<QPlainTextEdit *>(c))
        t->setPlainText(text);
    else if (auto *l = qobject_cast<QLabel *>(c))
        l->setText(text);
    else if (!c->setProperty("Text", text))
        c->setProperty("Caption", text);
}

State stateOf(QObject *c)
{
    State s;
    if (!c)
        return s;
    if (auto *b = qobject_cast<QAbstractButton *>(c)) {
        s.index = b->isChecked() ? 1 : 0;
    } else if (auto *m = qobject_cast<QComboBox *>(c)) {
        s.index = m->currentIndex();
        s.text = m->currentIndex() < 0 ? QString() : m->currentText();
    } else if (c->property("Value").isValid()) {
        s.index = c->property("Value").toBool() ? 1 : 0;
    } else {
        s.text = textOfControl(c);
    }
    return s;
}

// Whether the user changed the control since the load: its state differs
// from what the load left, or the field was typed into (which tells an
// emptied password field from one never touched).
bool userChanged(const Row &r, QObject *c)
{
    if (g_memory.window.isNull() || !g_memory.shown.contains(rowId(r)))
        return true;
    if (auto *e = qobject_cast<QLineEdit *>(c); e && e->isModified())
        return true;
    return !(stateOf(c) == g_memory.shown.value(rowId(r)));
}

// Text-area line ends: the preferences keep carriage returns (the operator
// chooser splits on them); the area shows line feeds.
QString forArea(QString t) { return t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')); }
QString fromArea(QString t) { return t.replace(QLatin1Char('\n'), QLatin1Char('\r')); }

// A row-index value: an integer, or text holding one; nullopt otherwise.
std::optional<int> rowIndexOf(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        return n;
    }
    return Dictionary::intOf(v);
}

// Selects a row by index; false when the index lies outside the pop-up (no
// row is then selected).
bool selectRow(QComboBox *m, int n)
{
    if (n < -1 || n >= m->count()) {
        m->setCurrentIndex(-1);
        return false;
    }
    m->setCurrentIndex(n);
    return true;
}

// ---- The plain kinds ----

// Fills the control of a plain row; false when it could not be filled.
bool loadPlain(const Row &r, Pass &p, const QVariant &value)
{
    if (r.kind == Kind::Property) {
        if (!p.surface->widget())
            return false;
        p.surface->widget()->setProperty(r.control, Dictionary::textOf(value));
        return true;
    }
    QObject *c = controlToFill(p, r);
    if (!c)
        return false;
    switch (r.kind) {
    case Kind::Text:
    case Kind::Caption: {
        const QString t = Dictionary::textOf(value);
        setTextOfControl(c, t);
        if (textOfControl(c) != t) {
            logRow(r, QStringLiteral("the control cannot show the value"));
            return false;
        }
        return true;
    }
    case Kind::TextArea: {
        const QString t = forArea(Dictionary::textOf(value));
        setTextOfControl(c, t);
        if (textOfControl(c) != t) {
            logRow(r, QStringLiteral("the control cannot show the value"));
            return false;
        }
        return true;
    }
    case Kind::Check:
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            b->setChecked(Dictionary::boolOf(value));
        else
            c->setProperty("Value", Dictionary::boolOf(value));
        return true;
    case Kind::RowIndex: {
        auto *m = qobject_cast<QComboBox *>(c);
        const std::optional<int> n = rowIndexOf(value);
        if (!m || !n) {
            logRow(r, m ? QStringLiteral("the value is no row number") : QStringLiteral("the control is no pop-up"));
            return false;
        }
        if (!selectRow(m, *n)) {
            logRow(r, QStringLiteral("row %1 lies outside the pop-up").arg(*n));
            return false;
        }
        return true;
    }
    case Kind::RowText: {
        auto *m = qobject_cast<QComboBox *>(c);
        if (!m) {
            logRow(r, QStringLiteral("the control is no pop-up"));
            return false;
        }
        const QString t = Dictionary::textOf(value);
        SetMenuSelection(m, t);
        if (!t.isEmpty() && m->currentIndex() < 0) {
            logRow(r, QStringLiteral("no row shows the stored text"));
            return false;
        }
        return true;
    }
    default:
        return true;
    }
}

// The value a plain row stores from its control.
QVariant savedValue(const Row &r, QObject *c)
{
    switch (r.kind) {
    case Kind::Check:
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            return b->isChecked();
        return c->property("Value").toBool();
    case Kind::RowIndex:
        if (auto *m = qobject_cast<QComboBox *>(c))
            return m->currentIndex();
        return c->property("ListIndex").toInt();
    case Kind::RowText:
        if (auto *m = qobject_cast<QComboBox *>(c))
            return m->currentIndex() < 0 ? QString() : m->currentText();
        return QString();
    case Kind::TextArea:
        return fromArea(textOfControl(c));
    default:
        return textOfControl(c);
    }
}

bool filledAtLoad(const Row &r)
{
    return g_memory.window.isNull() || g_memory.filled.value(rowId(r), true);
}

// Whether the save stores this row: a row the load filled always; one it
// could not fill only when the user changed its control.
bool shouldStore(const Row &r, QObject *c) { return filledAtLoad(r) || userChanged(r, c); }

// The row's control for the save; a missing one fails the save, saying
// `failure`, when the load had filled the row.
QObject *controlToRead(Pass &p, const Row &r, const QString &failure)
{
    QObject *c = controlOf(p, r);
    if (!c && filledAtLoad(r))
        p.failures << failure;
    return c;
}

void savePlain(const Row &r, Pass &p)
{
    if (r.kind == Kind::Property) {
        if (QWidget *w = p.surface->widget())
            if (filledAtLoad(r))
                prefsdictionary.setValue(QLatin1String(r.key), w->property(r.control).toString());
        return;
    }
    if (r.kind == Kind::Caption || r.kind == Kind::None)
        return;
    QObject *c = controlToRead(
        p, r, QStringLiteral("the control %1 of \"%2\" could not be read").arg(controlName(r), QLatin1String(r.key)));
    if (c && shouldStore(r, c))
        prefsdictionary.setValue(QLatin1String(r.key), savedValue(r, c));
}

// ---- Rules ----

// "Next Item Serial Number" and its twins: the record-kind titles.
void loadSerialCaption(const Row &r, Pass &p)
{
    const QString title = r.index == 28 ? data1title : r.index == 27 ? data2title : data3title;
    // Without a kind word (no personality read yet) the design caption stays.
    if (title.trimmed().isEmpty())
        return;
    if (QObject *c = controlToFill(p, r))
        setTextOfControl(c, QStringLiteral("Next ") + wordforms::titleCase(title) + QStringLiteral(" Serial Number"));
}
const Rule kSerialCaption{"serial-number caption", loadSerialCaption, nullptr};

// The running numbers and their widths. A running number is padded with
// "0" to the width typed beside it; one longer than its width, or a width
// that is no whole number from 1 to 1,000, is refused when the user typed
// it (see checkrunningnumbers) and otherwise goes back as it stands.
struct Running {
    const char *startKey;
    const char *startField;
    const char *widthKey;
    const char *widthField;
    const char *caption;      // how the message names the running number
    const char *widthCaption;
    QString *body;            // next-body value, or none
};
const Running kRunning[] = {
    {"userserialstart", "userserialstart", "serialdigits", "serialdigits", "Next User Serial Number", "Pad with 0 to",
     &datastore::nextIds.user.body},
    {"itemserialstart", "itemserialstart", "serialdigits", "serialdigits", "Next Item Serial Number", "Pad with 0 to",
     &datastore::nextIds.item.body},
    {"locserialstart", "locserialstart", "serialdigits", "serialdigits", "Next Location Serial Number",
     "Pad with 0 to", &datastore::nextIds.loc.body},
    {"labserialstart", "labserialstart1", "labdigits", "labdigits1", "Label and report serial number", "Length",
     nullptr},
};
constexpr int kMaxWidth = 1000;

const Running *runningFor(const Row &r)
{
    for (const Running &k : kRunning)
        if (qstrcmp(k.startKey, r.key) == 0)
            return &k;
    return nullptr;
}

// The width typed in a digits field; nullopt for anything but 1 to 1,000.
std::optional<int> widthOf(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > kMaxWidth)
        return std::nullopt;
    return n;
}

// The running number brought to its width: "0" put in front, or, when it is
// longer only by zeros in front, those zeros taken off. Leaving the field
// pads it to the width stored before this save, so a width made smaller in
// the same visit would otherwise find every number too long; only a number
// whose own digits do not fit is refused (see checkrunningnumbers).
QString padto(const QString &number, int width)
{
    if (number.size() > width) {
        const qsizetype extra = number.size() - width;
        for (qsizetype i = 0; i < extra; ++i)
            if (number.at(i) != QLatin1Char('0'))
                return number;
        return number.right(width);
    }
    return QString(width - number.size(), QLatin1Char('0')) + number;
}

const Row *rowForKey(const char *key);

void saveRunning(const Row &r, Pass &p)
{
    const Running *k = runningFor(r);
    QObject *start = controlOf(p, r);
    QObject *width = controlOf(p, QString::fromLatin1(k->widthField));
    if (!start || !width) {
        if (filledAtLoad(r))
            p.failures << QStringLiteral("the control %1 could not be read").arg(QLatin1String(k->startField));
        return;
    }
    if (!shouldStore(r, start))
        return;
    QString number = textOfControl(start);
    const std::optional<int> w = widthOf(textOfControl(width));
    if (w && padto(number, *w).size() == *w) {
        number = padto(number, *w);
        setTextOfControl(start, number);
    }
    if (k->body)
        *k->body = number.trimmed();
    prefsdictionary.setValue(QLatin1String(r.key), number);
}
const Rule kRunningNumber{"running number", nullptr, saveRunning};

// The numbering rows "*****": read into the preferences after the load has
// shown them (not on the first start), written from them by every save
// (a first start's never putting a counter back).
void showNumberingFields(Pass &p, bool remembered);
void loadNumbering(const Row &r, Pass &p)
{
    // The save asks whether the rows were read (the first run has ended by
    // the time its OK saves). Nor are they read from databases the start
    // found out of reach (it has said so): the window is where the user
    // points the program at them again.
    const bool read = firsttime != 1 && !databaseutils::databasesOutOfReach();
    p.filled.insert(rowId(r), read);
    if (!read)
        return;
    for (const char *kind : {"item", "user", "loc"})
        p.numbering->getserialnumber(QLatin1String(kind));
    // The fields were filled from this station's preferences before the
    // rows were read. Another station may have moved the shared counters on
    // since: the window shows what the rows hold, or its OK would put the
    // older numbers back over them and every station would be offered ids
    // already given.
    showNumberingFields(p, false);
}
// A first start shows the running numbers' defaults without reading the
// rows (its load says so), but the database it has just set up may hold
// them already: another station's on a shared server, or files kept from an
// earlier set-up. Their counters stay where they are ahead of what the
// window shows, so the next new record does not propose an id already given.
void keepCountersAhead(Numbering &numbering)
{
    const QPair<const char *, const char *> kinds[] = {
        {"item", "itemserialstart"}, {"user", "userserialstart"}, {"loc", "locserialstart"}};
    for (const auto &k : kinds) {
        // A window without the running number (the label editions' asset
        // numbers) has nothing to compare.
        if (!prefsdictionary.HasKey(QLatin1String(k.second)))
            continue;
        const QString stored = numbering.storedCounter(QLatin1String(k.first)).trimmed();
        const QString shown = prefsdictionary.Text(QLatin1String(k.second)).trimmed();
        bool storedIsNumber = false, shownIsNumber = false;
        const qlonglong s = stored.toLongLong(&storedIsNumber);
        const qlonglong w = shown.toLongLong(&shownIsNumber);
        if (!storedIsNumber || (shownIsNumber && w >= s))
            continue;
        prefsdictionary.setValue(QLatin1String(k.second), stored);
        for (const Running &r : kRunning)
            if (r.body && qstrcmp(r.startKey, k.second) == 0)
                *r.body = stored;
    }
}

void saveNumbering(const Row &r, Pass &p)
{
    // Databases out of reach have no rows to write; the running numbers
    // stay in the preferences until they are set up again.
    if (databaseutils::databasesOutOfReach())
        return;
    if (!filledAtLoad(r))
        keepCountersAhead(*p.numbering);
    p.numberingDue = true;
}
// The rows every station reads its ids from at its start: written only
// with the file, or a refused save had put its prefixes and counters in use.
void writeNumberingRows(Pass &p)
{
    const QPair<const char *, const char *> kinds[] = {{"item", "items"}, {"user", "users"}, {"loc", "locations"}};
    for (const auto &k : kinds)
        if (!p.numbering->setserialnum(QLatin1String(k.first)))
            p.failures << QStringLiteral("the numbering row of the %1 was not written").arg(QLatin1String(k.second));
}
const Rule kNumbering{"numbering rows", loadNumbering, saveNumbering};

// The latest backup's date, shown after a fixed text; never saved.
void loadLastBackup(const Row &r, Pass &p)
{
    QObject *c = controlToFill(p, r);
    if (!c)
        return;
    setTextOfControl(c, QStringLiteral("Latest Backup: ") + prefsdictionary.Text(QLatin1String(r.key)));
    p.filled.insert(rowId(r), true);
}
void saveNothing(const Row &, Pass &) {}
const Rule kLastBackup{"latest backup", loadLastBackup, saveNothing};

// The booking mode: the ticketing edition has one mode, 14, shown as its
// only row "Ticket Match" in the asset window.
bool ticketing(const Pass &p) { return !p.label && AppState::tickets == 1; }
void loadBookingMode(const Row &r, Pass &p)
{
    if (!ticketing(p)) {
        p.filled.insert(rowId(r), loadPlain(r, p, prefsdictionary.Value(QLatin1String(r.key))));
        return;
    }
    prefsdictionary.setValue(QLatin1String(r.key), 14);
    auto *m = qobject_cast<QComboBox *>(controlOf(p, r));
    p.filled.insert(rowId(r), m && selectRow(m, 0));
}
void saveBookingMode(const Row &r, Pass &p)
{
    if (ticketing(p))
        prefsdictionary.setValue(QLatin1String(r.key), 14);
    else
        savePlain(r, p);
}
const Rule kTicketing{"ticketing booking mode", loadBookingMode, saveBookingMode};

// The database folder: the save hands it to the data layer.
void saveDataLocation(const Row &r, Pass &p)
{
    savePlain(r, p);
    // A folder the preferences do not name (the row kept no value) leaves
    // the data layer's folder as it is.
    if (!prefsdictionary.HasKey(QLatin1String(r.key)))
        return;
    const QString now = prefsdictionary.Text(QLatin1String(r.key));
    if (now != datastore::dbconn.datalocation) {
        datastore::dbconn.datalocation = now;
        p.datalocationChanged = true;
    }
}
const Rule kDataLocation{"database folder", nullptr, saveDataLocation};

// The level passwords: the preferences keep only hashes, so the fields load
// empty, saying "unchanged" when a password is set; the save sets a level's
// password only when its field was typed into (emptied: no password).
int levelOf(const Row &r) { return levelkeys().indexOf(QLatin1String(r.key), 0); }
void masked(QObject *c, const QString &placeholder)
{
    if (auto *e = qobject_cast<QLineEdit *>(c)) {
        e->setEchoMode(QLineEdit::Password);
        e->setPlaceholderText(placeholder);
    }
}
// A secret's field loads empty, saying "unchanged" when a secret is set.
void loadMasked(const Row &r, Pass &p, bool set)
{
    QObject *c = controlToFill(p, r);
    if (!c)
        return;
    setTextOfControl(c, QString());
    masked(c, set ? QStringLiteral("unchanged") : QString());
    p.filled.insert(rowId(r), true);
}
// A level's field with a password set loads empty, so there is nothing in
// it for Backspace or Delete to take away: either key in the empty field
// removes the password instead. The field then counts as typed into
// (emptied) and loses its "unchanged", so it shows that the level will have
// no password once the window is saved.
class ClearOnErase : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            auto *e = qobject_cast<QLineEdit *>(watched);
            if (e && (key == Qt::Key_Backspace || key == Qt::Key_Delete) && e->text().isEmpty() &&
                !e->placeholderText().isEmpty()) {
                e->setModified(true);
                e->setPlaceholderText(QString());
            }
        }
        return false;
    }
};
void loadLevelPassword(const Row &r, Pass &p)
{
    loadMasked(r, p, haslevelpassword(levelOf(r)));
    auto *e = qobject_cast<QLineEdit *>(controlOf(p, r));
    // Each load of the window passes here: the field is watched once.
    if (!e || e->property("hxClearOnErase").toBool())
        return;
    e->setProperty("hxClearOnErase", true);
    auto *filter = new ClearOnErase(e);
    e->installEventFilter(filter);
    // Typed into, the field no longer keeps the stored password either way.
    QObject::connect(e, &QLineEdit::textEdited, filter, [e] { e->setPlaceholderText(QString()); });
}
void saveLevelPassword(const Row &r, Pass &p)
{
    QObject *c = controlToRead(p, r, QStringLiteral("the password field %1 could not be read").arg(controlName(r)));
    if (!c)
        return;
    // Typed into: an emptied field removes the password; a field nobody
    // touched keeps it, whatever the load remembered.
    auto *e = qobject_cast<QLineEdit *>(c);
    if ((e && e->isModified()) || !textOfControl(c).isEmpty())
        setlevelpassword(levelOf(r), textOfControl(c));
}
const Rule kLevelPassword{"level password", loadLevelPassword, saveLevelPassword};

// The supervisor code: never shown; a code typed (without its outer
// blanks) replaces the stored hash, an empty field keeps it.
void loadSupervisor(const Row &r, Pass &p)
{
    loadMasked(r, p, !prefsdictionary.Lookup(QLatin1String(r.key), QString()).toString().isEmpty());
}
void saveSupervisor(const Row &r, Pass &p)
{
    QObject *c = controlToRead(p, r, QStringLiteral("the supervisor code field could not be read"));
    if (!c)
        return;
    const QString code = textOfControl(c).trimmed();
    if (!code.isEmpty())
        setsupervisor(code);
}
const Rule kSupervisor{"supervisor code", loadSupervisor, saveSupervisor};

// The web and mail passwords: shown masked, kept by the preferences store
// in the credential store.
void loadSecret(const Row &r, Pass &p)
{
    const bool ok = loadPlain(r, p, prefsdictionary.Value(QLatin1String(r.key)));
    if (QObject *c = controlOf(p, r))
        masked(c, QString());
    p.filled.insert(rowId(r), ok);
}
const Rule kSecret{"password", loadSecret, nullptr};

// The lookup field: the stored item field number and the row of the
// pop-up (rows 0 to 6 fields 0 to 6, 7 field 16, 8 field 36, 9 "Status"
// (field 7), 10 to 16 fields 19 to 25).
// The rows 7 to 9 and their fields; the others follow the rules above.
constexpr QPair<int, int> kLookupRowFields[] = {{7, 16}, {8, 36}, {9, 7}};
int lookupRowOf(int field)
{
    for (const auto &[row, f] : kLookupRowFields)
        if (f == field)
            return row;
    return field >= 19 ? field - 9 : field;
}
int lookupFieldOf(int row)
{
    for (const auto &[r, field] : kLookupRowFields)
        if (r == row)
            return field;
    return row >= 10 ? row + 9 : row;
}
void loadLookupField(const Row &r, Pass &p)
{
    auto *m = qobject_cast<QComboBox *>(controlOf(p, r));
    const std::optional<int> n = rowIndexOf(prefsdictionary.Value(QLatin1String(r.key)));
    if (!m || !n) {
        logRow(r, m ? QStringLiteral("the value is no field number") : QStringLiteral("the control is no pop-up"));
        return;
    }
    const bool inside = selectRow(m, lookupRowOf(*n));
    if (!inside)
        logRow(r, QStringLiteral("field %1 has no row").arg(*n));
    p.filled.insert(rowId(r), inside);
}
void saveLookupField(const Row &r, Pass &p)
{
    QObject *c = controlOf(p, r);
    auto *m = qobject_cast<QComboBox *>(c);
    if (!m) {
        if (filledAtLoad(r))
            p.failures << QStringLiteral("the control %1 could not be read").arg(controlName(r));
        return;
    }
    if (shouldStore(r, c))
        prefsdictionary.setValue(QLatin1String(r.key), lookupFieldOf(m->currentIndex()));
}
const Rule kLookupField{"lookup field", loadLookupField, saveLookupField};

// The reader's port: selected only when the pop-up lists it. The search
// runs with the start-up flag set, so the pop-up's own reaction neither
// stores a port nor starts the reader while rows are tried. A port that is
// not listed leaves no row selected, and the save then keeps it.
bool isNoPort(const QString &port)
{
    return port.isEmpty() || sametext(port, QStringLiteral("Not Connected")) ||
           sametext(port, QStringLiteral("Bluetooth-Modem"));
}
void loadReaderPort(const Row &r, Pass &p)
{
    auto *m = qobject_cast<QComboBox *>(controlOf(p, r));
    const QString port = prefsdictionary.Text(QLatin1String(r.key));
    if (!m) {
        logRow(r, QStringLiteral("the window has no such pop-up"));
        return;
    }
    if (!isNoPort(port)) {
        const bool kept = datastore::startingup;
        datastore::startingup = true;
        SetMenuSelection(m, port);
        datastore::startingup = kept;
    }
    if (sametext(port, QStringLiteral("Bluetooth-Modem")))
        prefsdictionary.setValue(QLatin1String(r.key), QString());
    const bool shows = m->currentIndex() >= 0 && sametext(m->currentText(), port);
    if (!shows && !port.isEmpty() && !sametext(port, QStringLiteral("Bluetooth-Modem")))
        logRow(r, QStringLiteral("the port is not listed"));
    p.filled.insert(rowId(r), shows || (port.isEmpty() && m->currentIndex() < 0));
}
const Rule kReaderPort{"reader port", loadReaderPort, nullptr};

// The default printer: selected only for a stored queue name; the first
// row "No Default Printer" stores the empty text.
void loadPrinter(const Row &r, Pass &p)
{
    const QVariant v = prefsdictionary.Value(QLatin1String(r.key));
    // No printer chosen shows as no row; a window without the pop-up shows
    // nothing, and the save then keeps the stored value.
    if (!controlToFill(p, r)) {
        p.filled.insert(rowId(r), false);
        return;
    }
    p.filled.insert(rowId(r), Dictionary::textOf(v).isEmpty() || loadPlain(r, p, v));
}
void savePrinter(const Row &r, Pass &p)
{
    savePlain(r, p);
    if (sametext(prefsdictionary.Lookup(QLatin1String(r.key), QString()).toString(),
                 QStringLiteral("No Default Printer")))
        prefsdictionary.setValue(QLatin1String(r.key), QString());
}
const Rule kPrinter{"default printer", loadPrinter, savePrinter};

// The organisation logo, opened from the path in CompanyInfo(20). A path
// that names no readable picture leaves the window without a logo; a file
// too large to be a logo is not read at all.
constexpr qint64 kMaxLogoBytes = 64LL * 1024 * 1024;
void loadLogo(const Row &, Pass &p)
{
    QObject *field = controlOf(p, QStringLiteral("CompanyInfo"), 20);
    QWidget *w = p.surface->widget();
    if (!field || !w)
        return;
    const QString path = textOfControl(field);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    QImage picture;
    if (info.isFile() && info.size() <= kMaxLogoBytes) {
        QImageReader reader(info.absoluteFilePath());
        reader.setAutoTransform(true); // turned as the labels print it
        picture = reader.read();
    }
    w->setProperty("logopicture", picture);
}
const Rule kLogo{"logo", loadLogo, saveNothing};

// The notice text: into the window's property and its message area; the
// save takes the property, which the area keeps up to date.
void loadNotice(const Row &r, Pass &p)
{
    const QString text = prefsdictionary.Text(QLatin1String(r.key));
    if (QWidget *w = p.surface->widget())
        w->setProperty(r.control, text);
    QObject *area = controlOf(p, QStringLiteral("messageArea"));
    if (area)
        setTextOfControl(area, text);
    p.filled.insert(rowId(r), true);
}
void saveNotice(const Row &r, Pass &p)
{
    QWidget *w = p.surface->widget();
    if (!w)
        return;
    QObject *area = controlOf(p, QStringLiteral("messageArea"));
    // Unedited, the text goes back exactly as it was loaded (the area may
    // show its line ends differently).
    if (area && !g_memory.window.isNull() && g_memory.shown.contains(QStringLiteral("notice")) &&
        stateOf(area) == g_memory.shown.value(QStringLiteral("notice")))
        return;
    prefsdictionary.setValue(QLatin1String(r.key), w->property(r.control).toString());
}
const Rule kNotice{"notice text", loadNotice, saveNotice};

// "Send Overdue notices every N days": the only place the user sees or
// sets how long the reminder run waits before its next reminders. The run
// counts that wait in "emailRemDays", which no visible control shows, so
// the days typed here become the run's interval; a window saved untouched
// leaves it as it was, and so does a text that is no whole number of days.
void saveNoticeDays(const Row &r, Pass &p)
{
    savePlain(r, p);
    QObject *c = controlOf(p, r);
    if (!c || !userChanged(r, c))
        return;
    bool ok = false;
    const int days = textOfControl(c).trimmed().toInt(&ok);
    if (ok && days >= 0)
        prefsdictionary.setValue(QStringLiteral("emailRemDays"), QString::number(days));
}
const Rule kNoticeDays{"notice days", nullptr, saveNoticeDays};

// The label window's fine period: selected by its text, the form its save
// keeps (stored once as a row number, then as the text, which stands).
const Rule kSecondFineVisit{"fine period by text", nullptr, nullptr};

// The money-box edition hides what it does not use.
void loadCoinvault(const Row &, Pass &p)
{
    if (mainscreen != 8)
        return;
    struct Hidden {
        const char *asset;
        const char *label;
        int index;
    };
    static const Hidden hidden[] = {
        {"Box2", "Box2", 28},          {"Box2", "Box2", 30},          {"sectionBtn", "Box2", -7},
        {"sectionBtn", "Box2", -2},    {"bookingsettings", "bookingsettings", -1},
        {"screentext", "ScreenText", 28}, {"screentext", "ScreenText", 32},
        {"itemprefix", "itemprefix", -1}, {"itemserialstart", "itemserialstart", -1},
        {"itemsuffix", "itemsuffix", -1}, {"locprefix", "locprefix", -1},
        {"locserialstart", "locserialstart", -1}, {"locsuffix", "locsuffix", -1},
    };
    for (const Hidden &h : hidden) {
        // The section selectors: asset sectionBtn(7)/(2), label Box2(21)/(2).
        int index = h.index;
        if (index == -7)
            index = p.label ? 21 : 7;
        else if (index == -2)
            index = 2;
        QObject *c = controlOf(p, QString::fromLatin1(p.label ? h.label : h.asset), index);
        if (auto *w = qobject_cast<QWidget *>(c))
            w->setVisible(false);
        else if (c)
            c->setProperty("Visible", false);
    }
}
const Rule kCoinvault{"money-box edition", loadCoinvault, saveNothing};

#define CI(n) {"companyinfo(" #n ")", "CompanyInfo", n, Kind::Text, Both}

// Every row, in the order of the load.
const Row kRows[] = {
    {"", "screentext", 28, Kind::Caption, Both, &kSerialCaption},
    {"", "screentext", 27, Kind::Caption, Both, &kSerialCaption},
    {"", "screentext", 32, Kind::Caption, Both, &kSerialCaption},
    {"userprefix", "userprefix", -1, Kind::Text, Both},
    {"userserialstart", "userserialstart", -1, Kind::Text, Both, &kRunningNumber},
    {"usersuffix", "usersuffix", -1, Kind::Text, Both},
    {"itemprefix", "itemprefix", -1, Kind::Text, Both},
    {"itemserialstart", "itemserialstart", -1, Kind::Text, Both, &kRunningNumber},
    {"itemsuffix", "itemsuffix", -1, Kind::Text, Both},
    {"locprefix", "locprefix", -1, Kind::Text, Both},
    {"locserialstart", "locserialstart", -1, Kind::Text, Both, &kRunningNumber},
    {"locsuffix", "locsuffix", -1, Kind::Text, Both},
    {"serialdigits", "serialdigits", -1, Kind::Text, Both},
    {"dispnumpre", "dispnumpre", -1, Kind::Text, Both},
    {"dispnumbody", "dispnumbody", -1, Kind::Text, Both},
    {"labelprefix", "labprefix1", -1, Kind::Text, Both},
    {"labserialstart", "labserialstart1", -1, Kind::Text, Both, &kRunningNumber},
    {"labelsuffix", "labsuffix1", -1, Kind::Text, Both},
    {"labdigits", "labdigits1", -1, Kind::Text, Both},
    {"", "", -1, Kind::None, Both, &kNumbering},
    {"loanperiod", "mainprefs", 0, Kind::Text, Both},
    {"PrintAddressNote", "CheckBox1", -1, Kind::Check, Both},
    CI(0), CI(1), CI(2), CI(3), CI(4), CI(5), CI(6), CI(7), CI(8), CI(9), CI(10), CI(11), CI(12),
    {"receipt", "despatchnote", -1, Kind::Check, Both},
    {"multiitem", "CheckBox2", -1, Kind::Check, Both},
    {"batchmode", "CheckBox5", -1, Kind::Check, Both},
    {"selectid", "CheckBox3", -1, Kind::Check, Both},
    {"showoverdue", "CheckBox4", -1, Kind::Check, Both},
    {"createitems", "CheckBox25", -1, Kind::Check, Asset},
    {"autollookup", "CheckBox6", -1, Kind::Check, Both},
    {"readonly", "CheckBox7", -1, Kind::Check, Both},
    {"backuplocation", "mainprefs", 1, Kind::Text, Both},
    {"backupEveryPeriod", "backupEveryFld", -1, Kind::Text, Asset, nullptr, true},
    {"backupKeepPeriod", "backupKeepFld", -1, Kind::Text, Asset, nullptr, true},
    {"backupLastDate", "BackupLastDate", -1, Kind::Caption, Asset, &kLastBackup, true},
    {"personality", "mainprefs", 2, Kind::Text, Both},
    {"confirmbooking", "CheckBox9", -1, Kind::Check, Both},
    {"sptdata", "mainprefs", 9, Kind::Text, Both},
    {"dunmere", "mainprefs", 10, Kind::Text, Both},
    {"openingscreen", "prefpop", 0, Kind::RowIndex, Both},
    {"enablewebshare", "CheckBox10", -1, Kind::Check, Both},
    {"enableipshare", "CheckBox11", -1, Kind::Check, Both},
    {"loanoptions", "prefpop", 1, Kind::RowIndex, Both},
    {"webproxy", "mainprefs", 24, Kind::Text, Both},
    {"webuser", "mainprefs", 25, Kind::Text, Both},
    {"webpass", "mainprefs", 26, Kind::Text, Both, &kSecret},
    {"enablepass", "PrefsCheckBox", 0, Kind::Check, Both},
    {"fullaccess", "mainprefs", 3, Kind::Text, Both, &kLevelPassword},
    {"reportsadmin", "mainprefs", 4, Kind::Text, Both, &kLevelPassword},
    {"editing", "mainprefs", 5, Kind::Text, Both, &kLevelPassword},
    {"reports", "mainprefs", 6, Kind::Text, Both, &kLevelPassword},
    {"editimport", "mainprefs", 7, Kind::Text, Both, &kLevelPassword},
    {"readonlyp", "mainprefs", 8, Kind::Text, Both, &kLevelPassword},
    {"datalocation", "mainprefs", 22, Kind::Text, Both, &kDataLocation},
    {"bookingmode", "prefpop", 4, Kind::RowIndex, Both, &kTicketing},
    {"usdollars", "CheckBox12", -1, Kind::Check, Both},
    {"", "", -1, Kind::None, Both, &kCoinvault},
    {"pellory", "prefpop", 5, Kind::RowText, Both, &kReaderPort},
    {"ilookupfield", "prefpop", 6, Kind::RowIndex, Both, &kLookupField},
    {"reorderwarning", "CheckBox8", -1, Kind::Check, Both},
    {"fineamount", "mainprefs", 23, Kind::Text, Both},
    {"fineperiod", "mainprefs", 207, Kind::Text, Asset},
    {"fineperiod", "prefpop", 2, Kind::RowText, Label, &kSecondFineVisit},
    {"emailRemDays", "mainprefs", 204, Kind::Text, Asset},
    {"emailOverNotice", "mainprefs", 205, Kind::Text, Asset, &kNoticeDays},
    {"emailOutSrv", "mainprefs", 201, Kind::Text, Asset},
    {"emailOutUsr", "mainprefs", 202, Kind::Text, Asset},
    {"emailOutPass", "mainprefs", 203, Kind::Text, Asset, &kSecret},
    {"emailNotifCCAddr", "mainprefs", 209, Kind::Text, Asset},
    {"emailUseAuth", "CheckBox27", -1, Kind::Check, Asset},
    {"emailUseSSL", "CheckBox28", -1, Kind::Check, Asset},
    {"emailRemMessage", "remMessage", -1, Kind::Property, Asset},
    {"emailNotifMessage", "notifMessage", -1, Kind::Property, Asset, &kNotice},
    {"emailNotifSubj", "subjFld", -1, Kind::Text, Asset},
    {"emailNotifIteFormat", "iteFormat", -1, Kind::Property, Asset},
    {"emailFromAddr", "mainprefs", 208, Kind::Text, Asset},
    {"emailreminder", "prefpop", 3, Kind::RowIndex, Both},
    {"vatrate", "mainprefs", 27, Kind::Text, Both},
    {"mobilereaderscreen", "CheckBox13", -1, Kind::Check, Both},
    {"processname", "mainprefs", 29, Kind::Text, Both},
    {"alternateweb", "CheckBox14", -1, Kind::Check, Both},
    {"showdebug", "CheckBox15", -1, Kind::Check, Both},
    {"timeout", "mainprefs", 30, Kind::Text, Both},
    {"skipdueback", "CheckBox16", -1, Kind::Check, Both},
    {"autocap", "CheckBox17", -1, Kind::Check, Both},
    {"itemdefault", "prefpop", 7, Kind::RowIndex, Both},
    {"copyloc", "CheckBox18", -1, Kind::Check, Both},
    {"companyinfo(13)", "CompanyInfo", 13, Kind::TextArea, Both},
    {"companyinfo(14)", "CompanyInfo", 14, Kind::TextArea, Both},
    CI(15), CI(16), CI(17), CI(18), CI(19), CI(20),
    {"PrintInvoice", "despatchnote1", -1, Kind::Check, Both},
    {"defaultprinter", "prefpop", 8, Kind::RowText, Both, &kPrinter},
    {"hideprintdialog", "CheckBox19", -1, Kind::Check, Both},
    {"", "Canvas1", -1, Kind::None, Both, &kLogo},
    {"mobilereader", "PopupMenu12", -1, Kind::RowText, Both},
    {"duedatequantity", "prefpop", 9, Kind::RowText, Both},
    {"limititems", "mainprefs", 32, Kind::Text, Both},
    {"askfordata", "CheckBox21", -1, Kind::Check, Both},
    {"initialbooking", "prefpop", 10, Kind::RowText, Both},
    {"posprinter", "prefpop", 11, Kind::RowText, Both},
    {"refundreceipt", "CheckBox22", -1, Kind::Check, Both},
    {"operators", "operators", -1, Kind::TextArea, Both},
    {"copyreceipt", "CheckBox23", -1, Kind::Check, Both},
    {"supervisor", "mainprefs", 33, Kind::Text, Both, &kSupervisor},
    {"bookcomponents", "CheckBox24", -1, Kind::Check, Asset},
    {"shareddata", "CheckBox26", -1, Kind::Check, Asset},
    {"savelabelprints", "CheckBox24", -1, Kind::Check, Label},
};
#undef CI

bool inEdition(const Row &r, bool label) { return (r.windows & (label ? Label : Asset)) != 0; }

SettingsSurface *openSurface(SettingsWindows &windows, bool label) { return windows.openWindow(label); }

// Turns every page panel around the control to the page that holds it (and
// the tab strip over it to its tab) and puts the cursor in it, so that the
// field a refusal names is in front of the user.
void bringToFront(Pass &p, QObject *c, const char *tabs = nullptr, int tab = 0)
{
    auto *w = qobject_cast<QWidget *>(c);
    // The label window's pages hang off strips of their own.
    if (!w || p.label)
        return;
    for (QWidget *child = w, *parent = w->parentWidget(); parent; child = parent, parent = parent->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(parent);
        if (!stack || stack->currentWidget() == child)
            continue;
        // The window's page panels turn through their own value, which
        // tells the window the page changed.
        if (!stack->setProperty("Value", stack->indexOf(child)))
            stack->setCurrentWidget(child);
    }
    // Last: the section's own turning shows its first tab.
    if (tabs)
        if (QObject *strip = controlOf(p, QString::fromLatin1(tabs)))
            strip->setProperty("Value", tab);
    w->setFocus(Qt::OtherFocusReason);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
}

// The running numbers the save would refuse: the first one, named for the
// user; empty when all can be stored.
QString checkrunningnumbers(Pass &p)
{
    for (const Running &k : kRunning) {
        const Row *r = rowForKey(k.startKey);
        QObject *start = controlOf(p, QString::fromLatin1(k.startField));
        QObject *width = controlOf(p, QString::fromLatin1(k.widthField));
        const Row *wr = rowForKey(k.widthKey);
        if (!r || !start || !width || !wr)
            continue;
        // Values nobody typed go back as they stand, whatever they hold.
        if (!userChanged(*r, start) && !userChanged(*wr, width))
            continue;
        const QString widthText = textOfControl(width);
        const std::optional<int> w = widthOf(widthText);
        if (!w) {
            bringToFront(p, width);
            return QStringLiteral("On the Serial Numbers page, \"%1\" must be a whole number from 1 to 1,000 (it is "
                                  "\"%2\"), so the %3 cannot be padded. Nothing was saved.")
                .arg(QLatin1String(k.widthCaption), widthText, QLatin1String(k.caption));
        }
        const QString number = textOfControl(start);
        // The next numbers count on from it: "A1" would give one record
        // "0000A1" and the next "000001", the numbers of records already
        // made.
        const QString digits = number.trimmed();
        if (std::any_of(digits.begin(), digits.end(), [](QChar ch) { return ch < u'0' || ch > u'9'; })) {
            bringToFront(p, start);
            return QStringLiteral("On the Serial Numbers page, the %1 \"%2\" must be a whole number: letters and "
                                  "signs belong in its prefix or suffix. Nothing was saved.")
                .arg(QLatin1String(k.caption), number);
        }
        if (padto(number, *w).size() > *w) {
            bringToFront(p, start);
            return QStringLiteral("On the Serial Numbers page, the %1 \"%2\" is longer than its \"%3\" width of %4. "
                                  "Nothing was saved.")
                .arg(QLatin1String(k.caption), number, QLatin1String(k.widthCaption))
                .arg(*w);
        }
    }
    return {};
}

// A database folder typed by hand that is no folder: the next start could
// neither open the databases nor make them there, and would end before its
// password prompt, with no way back into this window. A folder left as it
// was loaded goes back as it stands (a network folder not mounted today
// included), and an empty field means the support folder.
QString checkdatalocation(Pass &p)
{
    const Row *r = rowForKey("datalocation");
    QObject *c = r ? controlOf(p, *r) : nullptr;
    if (!r || !c || !userChanged(*r, c))
        return {};
    const QString folder = textOfControl(c);
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return {};
    bringToFront(p, c, "defaultTabs", 3); // "Extras"
    return QStringLiteral("On the Default Settings page's Extras tab, the database location \"%1\" is not a folder. "
                          "Choose an existing folder with its \"Set\" button, or leave the field empty to keep the "
                          "databases in the support folder. Nothing was saved.")
        .arg(folder);
}

// The backup folder typed as no full path ("~/Backups", "my backups"):
// the backups would go to a folder of that name under
// whatever folder the program was started from, and the user would look
// for them where they are not. Empty or "Backups" is the support folder's
// own; the folder a full path names is made when the first backup needs it
// (not the folders above it: one of those missing is a disk not connected).
QString checkbackuplocation(Pass &p)
{
    if (p.label)
        return {};
    const Row *r = rowForKey("backuplocation");
    QObject *c = r ? controlOf(p, *r) : nullptr;
    if (!r || !c || !userChanged(*r, c))
        return {};
    const QString folder = textOfControl(c);
    if (folder.isEmpty() || folder.compare(QLatin1String("Backups"), Qt::CaseInsensitive) == 0 ||
        QDir::isAbsolutePath(folder))
        return {};
    bringToFront(p, c, "defaultTabs", 3); // "Extras"
    return QStringLiteral("On the Default Settings page's Extras tab, the backup location \"%1\" is not a full folder "
                          "path. Choose the folder with its \"Set\" button, type a path from the top folder (\"/\"), "
                          "or leave the field empty to keep the backups in the support folder. Nothing was saved.")
        .arg(folder);
}

// The numbers the backups, the reminder run, the fines, the till and the
// online lookup count with: a text that is no such number (letters, a
// minus, an empty interval) would be shown again at the next visit while
// the run went on with the interval before, the backups ran daily and the
// purge kept 30 days whatever was typed, every loan was fined a negative
// amount, or the till sold at no sales tax; a proxy port past 65535 would
// be cut to another port of the proxy's machine, which would be sent the
// proxy's user name and password; a loan period that starts with no number
// above 0 made every loan due the moment it was booked out; a time-out in
// words was read as 0 seconds, and an online look-up then waited for ever.
// Only what the user typed is checked; a stored value goes back as it is.
enum class Number { Days, Seconds, Amount, Rate, Proxy, Counter, LoanPeriod, Count };
struct NumberField {
    const char *key;
    const char *control;
    int index;
    const char *page;
    const char *what;
    Number kind;
    bool emptyAllowed;
    const char *tabs; // the tab strip over the field's panel, or none
    int tab;
    int least = 0; // the fewest days (or seconds)
};
const NumberField kNumberFields[] = {
    // The next transaction counts on from its digits: "T100" is followed
    // by 1.
    // Read by the booking as days, or as hours or minutes with an "h" or "m".
    {"loanperiod", "mainprefs", 0, "Default Settings page's Booking tab",
     "the loan period (\"Days Of Loan Period (Default)\")", Number::LoanPeriod, false, "defaultTabs", 1},
    {"dispnumbody", "dispnumbody", -1, "Serial Numbers page", "the Next Transaction Number", Number::Counter, true,
     nullptr, 0},
    {"backupEveryPeriod", "backupEveryFld", -1, "Default Settings page's Extras tab", "\"Backup every\"", Number::Days,
     false, "defaultTabs", 3},
    // The purge keeps 30 days for anything less than one.
    {"backupKeepPeriod", "backupKeepFld", -1, "Default Settings page's Extras tab", "\"Keep backups for\"",
     Number::Days, false, "defaultTabs", 3, 1},
    {"vatrate", "mainprefs", 27, "Organisation page's Extras tab", "\"Sales Tax Rate\"", Number::Rate, true,
     "organisationTabs", 1},
    {"webproxy", "mainprefs", 24, "Internet Settings page", "\"Web Proxy Server\"", Number::Proxy, true, nullptr, 0},
    {"fineamount", "mainprefs", 23, "Email Settings page", "the fine (\"Fine \u00a3\")", Number::Amount, true, nullptr,
     0},
    {"fineperiod", "mainprefs", 207, "Email Settings page", "the fine's \"every ... days\"", Number::Days, true,
     nullptr, 0},
    {"emailOverNotice", "mainprefs", 205, "Email Settings page", "\"Send Overdue notices every\"", Number::Days, false,
     nullptr, 0},
    // The booking reads a limit that is no number as 0, no limit at all:
    // "two" or "ten" would let a user borrow without end. Empty is no
    // limit, as 0 is.
    {"limititems", "mainprefs", 32, "Default Settings page's Booking tab", "\"Limit Number Items Per User To\"",
     Number::Count, true, "defaultTabs", 1},
    // The online look-up and the connection check wait this long for the
    // service's reply; 0 would be no limit at all.
    {"timeout", "mainprefs", 30, "Internet Settings page", "\"Timeout (Secs)\"", Number::Seconds, false, nullptr, 0, 1},
};

// A proxy as the online lookup reads it: an address, or an address, a
// colon and a port from 1 to 65535.
bool isProxy(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return true;
    if (colon == 0)
        return false;
    const QString port = text.mid(colon + 1);
    for (const QChar ch : port)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    bool ok = false;
    const int n = port.toInt(&ok);
    return ok && n >= 1 && n <= 65535;
}

// An amount as the fines read it.
std::optional<double> amountOf(const QString &typed) { return numbertext::typedAmount(typed); }

QString checknumberfields(Pass &p)
{
    if (p.label)
        return {};
    for (const NumberField &f : kNumberFields) {
        const Row *r = nullptr;
        for (const Row &row : kRows)
            if (qstrcmp(row.key, f.key) == 0 && qstrcmp(row.control, f.control) == 0 && row.index == f.index)
                r = &row;
        QObject *c = r ? controlOf(p, *r) : nullptr;
        if (!r || !c || !userChanged(*r, c))
            continue;
        const QString typed = textOfControl(c);
        QString number = typed.trimmed();
        if (number.isEmpty() && f.emptyAllowed)
            continue;
        bool ok = false;
        if (f.kind == Number::Proxy) {
            ok = isProxy(number);
        } else if (f.kind == Number::Counter) {
            ok = std::all_of(number.begin(), number.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
        } else if (f.kind == Number::LoanPeriod) {
            ok = Dictionary::leadingNumber(number) > 0;
        } else if (f.kind == Number::Days || f.kind == Number::Seconds || f.kind == Number::Count) {
            const int days = number.toInt(&ok);
            ok = ok && days >= f.least;
        } else {
            // A rate may carry the sign the field has beside it.
            if (f.kind == Number::Rate && number.endsWith(QLatin1Char('%')))
                number = number.chopped(1).trimmed();
            const std::optional<double> v = amountOf(number);
            ok = v && *v >= 0;
        }
        if (ok)
            continue;
        bringToFront(p, c, f.tabs, f.tab);
        const QString must = f.kind == Number::Days
                                 ? QStringLiteral("a whole number of days, %1 or more").arg(f.least)
                             : f.kind == Number::Seconds
                                 ? QStringLiteral("a whole number of seconds, %1 or more").arg(f.least)
                             : f.kind == Number::LoanPeriod
                                 ? QStringLiteral("a number above 0, of days, or of hours or minutes written as 4h or 30m")
                             : f.kind == Number::Count ? QStringLiteral("a whole number, 0 for no limit")
                             : f.kind == Number::Amount ? QStringLiteral("an amount of 0 or more")
                             : f.kind == Number::Rate   ? QStringLiteral("a percentage of 0 or more")
                             : f.kind == Number::Counter
                                 ? QStringLiteral("a whole number, letters and signs belonging in its prefix")
                                 : QStringLiteral("written as address:port, with a port from 1 to 65535");
        return QStringLiteral("On the %1, %2 must be %3 (it is \"%4\"). Nothing was saved.")
            .arg(QString::fromUtf8(f.page), QString::fromUtf8(f.what), must, typed);
    }
    return {};
}

const Row *rowForKey(const char *key)
{
    for (const Row &r : kRows)
        if (qstrcmp(r.key, key) == 0)
            return &r;
    return nullptr;
}

// Keeps what the window shows now as the state the next save compares with.
void remember(Pass &p, bool allFilled)
{
    g_memory = Memory();
    g_memory.window = p.surface->widget();
    g_memory.label = p.label;
    if (!allFilled)
        g_memory.filled = p.filled;
    for (const Row &r : kRows) {
        if (!inEdition(r, p.label) || !*r.control || r.kind == Kind::Property)
            continue;
        if (QObject *c = controlOf(p, r)) {
            g_memory.shown.insert(rowId(r), stateOf(c));
            if (auto *e = qobject_cast<QLineEdit *>(c))
                e->setModified(false);
        }
    }
    if (QObject *area = controlOf(p, QStringLiteral("messageArea")))
        g_memory.shown.insert(QStringLiteral("notice"), stateOf(area));
}

} // namespace

bool sametext(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void SetMenuSelection(QComboBox *menu, const QString &text)
{
    if (!menu)
        return;
    for (int i = 0; i < menu->count(); ++i) {
        if (sametext(menu->itemText(i), text)) {
            menu->setCurrentIndex(i);
            return;
        }
    }
    menu->setCurrentIndex(-1);
}

QList<BoundControl> boundcontrols(bool labelEdition)
{
    QList<BoundControl> out;
    for (const Row &r : kRows)
        if (inEdition(r, labelEdition) && *r.control && r.kind != Kind::Property)
            out.append({QString::fromLatin1(r.key), QString::fromLatin1(r.control), r.index});
    return out;
}

void screenloadprefs(SettingsWindows &windows, Numbering &numbering)
{
    Pass p;
    p.numbering = &numbering;
    p.label = init::tagora != 0;
    p.surface = openSurface(windows, p.label);
    if (!p.surface) {
        prefsio::log(QStringLiteral("Settings: no settings window is open to fill"));
        return;
    }
    for (const Row &r : kRows) {
        if (!inEdition(r, p.label))
            continue;
        const QString id = rowId(r);
        if (*r.key && !prefsdictionary.HasKey(QLatin1String(r.key))) {
            // A key the store gave no value: the control keeps what it shows,
            // and the save stores it only if the user changes it.
            // An optional key (a backup period) keeps the design value the
            // control shows, and the save stores that value.
            if (!r.optional)
                logRow(r, QStringLiteral("the preferences hold no such key"));
            p.filled.insert(id, r.optional && *r.control && controlOf(p, r));
            continue;
        }
        try {
            if (r.rule && r.rule->load) {
                // A rule marks its row filled once it has shown the value; a
                // rule that finds no control leaves it unfilled, so the save
                // keeps the stored value.
                p.filled.insert(id, false);
                r.rule->load(r, p);
            } else if (r.kind != Kind::None) {
                p.filled.insert(id, loadPlain(r, p, prefsdictionary.Value(QLatin1String(r.key))));
            }
        } catch (const std::exception &e) {
            logRow(r, QString::fromUtf8(e.what()));
            p.filled.insert(id, false);
        }
        MainMod::yieldEvents();
    }

    // What the window shows now is what the save compares with.
    remember(p, false);
}

void screenloadnumbering(SettingsWindows &windows, Numbering &numbering)
{
    Pass p;
    p.numbering = &numbering;
    p.label = init::tagora != 0;
    p.surface = openSurface(windows, p.label);
    if (!p.surface)
        return;
    for (const char *kind : {"item", "user", "loc"})
        numbering.getserialnumber(QLatin1String(kind));
    showNumberingFields(p, g_memory.window == p.surface->widget() && g_memory.label == p.label);
}

namespace {

// The id numbering fields shown from the preferences the numbering rows
// were just read into; with `remembered`, the save compares with them too.
void showNumberingFields(Pass &p, bool remembered)
{
    static const char *const keys[] = {"serialdigits", "itemprefix", "itemserialstart", "itemsuffix",
                                       "userprefix",   "userserialstart", "usersuffix", "locprefix",
                                       "locserialstart", "locsuffix"};
    for (const Row &r : kRows) {
        if (!inEdition(r, p.label) || !*r.control ||
            std::none_of(std::begin(keys), std::end(keys), [&](const char *k) { return qstrcmp(k, r.key) == 0; }))
            continue;
        QObject *c = controlOf(p, r);
        if (!c || !prefsdictionary.HasKey(QLatin1String(r.key)))
            continue;
        setTextOfControl(c, prefsdictionary.Text(QLatin1String(r.key)));
        // Shown by the program, not typed: the save treats it as loaded.
        if (auto *e = qobject_cast<QLineEdit *>(c))
            e->setModified(false);
        if (remembered)
            g_memory.shown.insert(rowId(r), stateOf(c));
    }
}

} // namespace

bool screensaveprefs(SettingsWindows &windows, Numbering &numbering)
{
    Pass p;
    p.numbering = &numbering;
    p.saving = true;
    p.label = init::tagora != 0;
    p.surface = openSurface(windows, p.label);
    if (!p.surface) {
        ui::msgbox(QStringLiteral("The settings could not be saved: no settings window is open."));
        return false;
    }
    // What the load remembered belongs to this window only.
    if (g_memory.window != p.surface->widget() || g_memory.label != p.label)
        g_memory = Memory();

    // Refused input stops the save before anything is stored.
    QString refusal = checkrunningnumbers(p);
    if (refusal.isEmpty())
        refusal = checkdatalocation(p);
    if (refusal.isEmpty())
        refusal = checkbackuplocation(p);
    if (refusal.isEmpty())
        refusal = checknumberfields(p);
    if (!refusal.isEmpty()) {
        ui::msgbox(refusal);
        return false;
    }

    // Nothing stored along the way (the backup's own record, a row's save)
    // reaches the file before the one write below: refused, it leaves the
    // file as it was.
    std::optional<HeldPrefsWrites> held;
    held.emplace();

    // The preference files are backed up first (not before the first save,
    // when there is no key/value file yet).
    const QString folder = prefolder;
    const QString keyValue = QDir(folder).filePath(QStringLiteral("HXEPrefs.prf"));
    if (!folder.isEmpty() && QFileInfo(keyValue).isFile()) {
        databaseutils::dbbackup(keyValue);
        databaseutils::dbbackup(QDir(folder).filePath(QStringLiteral("HXdbase.prf")));
    }

    // The settings in memory as this save found them. A save refused on its
    // way to the files puts them back, so what the user is told was not
    // saved neither acts for the rest of the run nor reaches the file with
    // the next save from elsewhere.
    const KeptPrefs kept;

    // The passwords as they stood, to tell those this save changes.
    QHash<QString, QString> secretsBefore;
    for (const QString &key : secretkeys())
        secretsBefore.insert(key, Dictionary::textOf(prefsdictionary.Lookup(key, QString())));

    for (const Row &r : kRows) {
        if (!inEdition(r, p.label))
            continue;
        try {
            if (r.rule && r.rule->save)
                r.rule->save(r, p);
            else if (*r.key)
                savePlain(r, p);
        } catch (const std::exception &e) {
            p.failures << QStringLiteral("\"%1\": %2").arg(QLatin1String(r.key), QString::fromUtf8(e.what()));
        }
        MainMod::yieldEvents();
    }

    QString why;
    const bool written = writeprefs(&why);
    if (!written)
        p.failures << QStringLiteral("the preferences file \"HXEPrefs.prf\" could not be written") +
                          (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    held.reset();
    // The database settings file names the data folder the next start
    // opens, and the preferences file names it too: the two take a new
    // folder together or not at all, or the next start opened a folder the
    // user was told was not saved.
    bool restart = false;
    bool refused = !written;
    if (written && p.datalocationChanged && QFileInfo(QDir(folder).filePath(QStringLiteral("HXdbase.prf"))).isFile()) {
        if (writedbaseprefs()) {
            restart = true;
        } else {
            p.failures << QStringLiteral("the database settings file \"HXdbase.prf\" could not be written");
            refused = true;
        }
    }
    if (refused) {
        kept.restore();
        // The preferences file took this save's values before the database
        // settings file refused its folder: it is written back as it was.
        if (written && !writeprefs())
            p.failures << QStringLiteral("the preferences file \"HXEPrefs.prf\" could not be put back as it was");
    } else if (p.numberingDue) {
        writeNumberingRows(p);
    }

    if (!p.failures.isEmpty()) {
        ui::msgbox((refused ? QStringLiteral("The settings were not saved:\n- ")
                            : QStringLiteral("The settings were not all saved:\n- ")) +
                   p.failures.join(QStringLiteral("\n- ")));
        return false;
    }
    // A password typed here that the credential store (the desktop's
    // keyring) refused is gone at the next start: a level password then opens
    // nothing, or the level opens to anyone, and the mail cannot log on. The
    // window must not close as if it were kept.
    bool unkept = false;
    for (const QString &key : unkeptsecrets())
        unkept = unkept || Dictionary::textOf(prefsdictionary.Lookup(key, QString())) != secretsBefore.value(key);
    if (unkept)
        ui::msgbox(QStringLiteral("The passwords typed were not kept: the credential store (the desktop's keyring) "
                                  "is not available, so they last only until the program quits."));
    if (restart)
        ui::msgbox(QStringLiteral("You need to restart for this to take effect"));
    // A window left open compares its next save with what was just stored.
    remember(p, true);
    return true;
}

} // namespace init
