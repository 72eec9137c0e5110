/*
 * Three modal prompts of the till: an exact split of an amount between card and cash, a password
 * or discount entry, and a day picker. Each is run by a static call that builds the dialog on the
 * stack, blocks in exec() and then reads the result from the finished dialog. The layouts come
 * from control tables, and key handling is attached under names made of the control and the event,
 * so a renamed control needs its handler and accessor renamed too. The supervisor check is the
 * exception in how it answers: its outcome travels through the global init::superv, which is reset
 * before each check. Leaving a prompt without confirming writes no result into the dialog.
 */
#include "pos/window/prompts.h"
#include "state/clock.h"

#include <QKeyEvent>

#include "prefs/prefs.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "ui/uiservice.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/CalBlock.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"
#include "uitable/layoutrecord.h"

namespace poswin {

namespace {

using tablewin::control;
using tablewin::LayoutTable;
namespace key = uicommon::key;

// Takes the event's text, not a key code, so empty text or more than one character never confirms.
// Tab counts as a confirm key, which lets the handlers decide where the focus goes next.
bool confirming(const QString &k)
{
    return k.size() == 1 && (k.at(0) == QChar(key::Return) || k.at(0) == QChar(key::Enter) || k.at(0) == QChar(key::Tab));
}
bool escaping(const QString &k) { return k.size() == 1 && k.at(0) == QChar(key::Escape); }

// Returns the record itself, so callers can chain further settings after these.
tablewin::ControlRecord label(const QString &name, int x, int y, int w, int h, const QString &text, int size = 13)
{
    return control(QStringLiteral("Label"), name)
        .at(x, y, w, h)
        .set(QStringLiteral("Bold"), true)
        .set(QStringLiteral("TextSize"), size)
        .set(QStringLiteral("Text"), text);
}

// Must run before the dialog is shown, because changing window flags on a visible widget hides it.
// With a parent only that window is blocked; without one the whole application is.
void sheet(QDialog *d, QWidget *parent)
{
    d->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    d->setWindowFlags(Qt::Sheet | Qt::FramelessWindowHint);
    QPalette p = d->palette();
    p.setColor(QPalette::Window, Qt::white);
    d->setPalette(p);
    d->setAutoFillBackground(true);
}

} // namespace

// ---- Payment ----

namespace {

// The index is the label's identity within the StaticText1 group: heading(), balance() and
// instruction() fetch numbers 0, 5 and 7, so renumbering a label here breaks them.
tablewin::ControlRecord payLabel(int index, int x, int y, int w, int h, const QString &text, const QString &font,
                                 int size, int align)
{
    return control(QStringLiteral("Label"), QStringLiteral("StaticText1"), index)
        .at(x, y, w, h)
        .set(QStringLiteral("Bold"), true)
        .set(QStringLiteral("Transparent"), true)
        .set(QStringLiteral("TextFont"), font)
        .set(QStringLiteral("TextSize"), size)
        .set(QStringLiteral("TextAlign"), align)
        .set(QStringLiteral("Text"), text);
}

// Positions are the window's even though the field sits in RoundRectangle1: the box is only 100
// high and starts at 124, so a y of 145 lies inside it only when counted from the window's top.
// Both events listed here have a handler in the constructor.
tablewin::ControlRecord amountField(const QString &name, int x, int y)
{
    return control(QStringLiteral("TextField"), name)
        .at(x, y, 147, 21)
        .in(QStringLiteral("RoundRectangle1"))
        .set(QStringLiteral("TextFont"), QStringLiteral("Helvetica"))
        .set(QStringLiteral("TextSize"), 14)
        .set(QStringLiteral("Bold"), true)
        .set(QStringLiteral("Alignment"), 3)
        .set(QStringLiteral("Border"), true)
        .set(QStringLiteral("BackColor"), QColor(Qt::white))
        .set(QStringLiteral("Text"), QStringLiteral("0.00"))
        .on({QStringLiteral("KeyDown"), QStringLiteral("GotFocus")});
}

} // namespace

// The amount due is fixed for the life of the dialog. Label 3 shows it once, while label 5 is
// rewritten with the remainder by update().
Payment::Payment(pos::Money due, QWidget *parent)
    : QDialog(parent), TableWindow(QStringLiteral("Payment"), QSize(439, 342)), m_due(due)
{
    setObjectName(QStringLiteral("Payment"));
    setFixedSize(439, 342);
    sheet(this, parent);
    const QString helvetica = QStringLiteral("Helvetica");
    LayoutTable t;
    t << control(QStringLiteral("RoundRectangle"), QStringLiteral("RoundRectangle1"))
             .at(22, 124, 391, 100)
             .set(QStringLiteral("BorderColor"), QColor(0xFF, 0x7F, 0x00))
             .set(QStringLiteral("BorderWidth"), 3)
             .set(QStringLiteral("FillColor"), QColor(Qt::white))
             .set(QStringLiteral("OvalWidth"), 16)
             .set(QStringLiteral("OvalHeight"), 16)
      << payLabel(1, 57, 146, 150, 20, QStringLiteral("Credit / Debit Card"), helvetica, 12, 3)
             .in(QStringLiteral("RoundRectangle1"))
      << payLabel(4, 57, 187, 150, 20, QStringLiteral("Cash"), helvetica, 12, 3).in(QStringLiteral("RoundRectangle1"))
      << amountField(QStringLiteral("EditField1"), 234, 145)
      << amountField(QStringLiteral("EditField2"), 234, 186)
      << control(QStringLiteral("Rectangle"), QStringLiteral("Rectangle1"))
             .at(0, 0, 439, 51)
             .set(QStringLiteral("FillColor"), QColor(0x1F, 0x23, 0x2B))
             .set(QStringLiteral("BorderWidth"), 0)
      << payLabel(0, 21, 16, 262, 22, QStringLiteral("Add Payment Details Below"), QStringLiteral("Arial"), 18, 1)
             .in(QStringLiteral("Rectangle1"))
             .set(QStringLiteral("TextColor"), QColor(Qt::white))
      << payLabel(2, 57, 83, 150, 20, QStringLiteral("Amount Due"), helvetica, 12, 3)
      << payLabel(3, 234, 82, 147, 20, pos::moneyText(due), helvetica, 14, 3)
      << payLabel(5, 234, 246, 147, 20, QStringLiteral("0.00"), helvetica, 14, 3)
      << payLabel(6, 57, 247, 150, 20, QStringLiteral("Still Due"), helvetica, 12, 3)
      << payLabel(7, 28, 291, 391, 20, QStringLiteral("Enter Amounts And Press Return To Exit This Screen"), helvetica,
                  12, 2);
    build(t);
    setHandler(QStringLiteral("EditField1_KeyDown"), [this](tablewin::ControlEvent &e) { key(cardField(), e); });
    setHandler(QStringLiteral("EditField2_KeyDown"), [this](tablewin::ControlEvent &e) { key(cashField(), e); });
    // The lambda copies only the pointer, which stays valid after the loop because it points to a
    // string literal.
    for (const char *name : {"EditField1", "EditField2"})
        setHandler(QString::fromLatin1(name) + QStringLiteral("_GotFocus"), [this, name](tablewin::ControlEvent &) {
            single<kinds::TextField>(QString::fromLatin1(name))->selectAll();
        });
    // Replaces the 0.00 that label 5 starts with by the real amount due. It needs the fields to
    // exist, so it follows build().
    update();
}

kinds::TextField *Payment::cardField() const { return single<kinds::TextField>(QStringLiteral("EditField1")); }
kinds::TextField *Payment::cashField() const { return single<kinds::TextField>(QStringLiteral("EditField2")); }
kinds::Label *Payment::balance() const { return member<kinds::Label>(QStringLiteral("StaticText1"), 5); }
kinds::Label *Payment::heading() const { return member<kinds::Label>(QStringLiteral("StaticText1"), 0); }
kinds::Label *Payment::instruction() const { return member<kinds::Label>(QStringLiteral("StaticText1"), 7); }

// Runs for both amounts; the field passed in tells which one has the key. Back-tab and the confirm
// keys are dealt with first, and whatever is left is treated as an edit of the amount.
void Payment::key(kinds::TextField *field, tablewin::ControlEvent &e)
{
    // Every key is the window's: nothing is typed into an amount as such.
    e.result = true;
    const QString k = e.text;
    if (k.size() == 1 && k.at(0) == QChar(key::BackTab)) {
        // Back-tab in the card amount abandons the tender.
        if (field == cardField())
            reject();
        // In the cash amount back-tab is swallowed and does nothing.
        return;
    }
    if (confirming(k)) {
        // The card amount always hands on to the cash; the cash amount
        // closes an exact tender and otherwise goes back to the card.
        if (field == cardField()) {
            cashField()->setFocus();
            cashField()->selectAll();
            return;
        }
        // With 25.00 due, 10.00 on card and 10.00 in cash leave 5.00, so the focus returns to the
        // card; changing the cash to 15.00 leaves 0.00 and closes. Paying too much gives a
        // negative balance, which is not 0.00 either, so the dialog stays open: no change is
        // worked out here.
        update();
        if (balance()->text() == QLatin1String("0.00")) {
            // The only place the tender is set, so abandoning leaves take() without one. Both
            // amounts are parsed and formatted again, which gives them the same form as the
            // balance.
            m_tender = Tender{pos::moneyText(pos::readMoney(cardField()->text())),
                              pos::moneyText(pos::readMoney(cashField()->text()))};
            accept();
            return;
        }
        cardField()->setFocus();
        cardField()->selectAll();
        return;
    }
    // No value means the key does not alter the amount. A result of exactly ten characters, such
    // as 1234567.89, is still taken; an eleventh makes the whole key ignored rather than the text
    // cut.
    const std::optional<QString> next = pos::cashRegisterKey(field->text(), k, field->hasSelectedText());
    // Ten characters is what the payment row keeps of an amount.
    if (!next || next->size() > 10)
        return;
    field->setText(*next);
    field->setCursorPosition(int(field->text().size()));
    update();
}

// QDialog itself would reject on Escape and press a default button on Return, so these keys are
// stopped before they reach it.
void Payment::keyPressEvent(QKeyEvent *e)
{
    // Escape and Return do not close the tender: only an exact tender or
    // the abandon key does.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Hides QWidget::update(): a plain update() call in this class recalculates the balance and is not
// a repaint request. The balance is always worked out afresh from both fields, so it cannot drift
// as amounts are edited.
void Payment::update()
{
    const pos::Money card = pos::readMoney(cardField()->text());
    const pos::Money cash = pos::readMoney(cashField()->text());
    balance()->setText(pos::moneyText(m_due - card - cash));
}

// Empty when the tender was abandoned. The card amount starts selected, ready for the first key.
std::optional<Tender> Payment::take(pos::Money due, QWidget *parent)
{
    Payment w(due, parent);
    w.cardField()->setFocus();
    w.cardField()->selectAll();
    w.exec();
    return w.tender();
}

// ---- Password ----

Password::Password(Kind kind, QWidget *parent)
    : QDialog(parent), TableWindow(QStringLiteral("Password"), QSize(421, 182)), m_kind(kind)
{
    // One dialog serves both kinds: m_kind decides the title, the field's Password setting, which
    // keys are let through and what confirming does.
    setObjectName(QStringLiteral("Password"));
    setFixedSize(421, 182);
    sheet(this, parent);
    const QString arial = QStringLiteral("Arial");
    LayoutTable t;
    t << control(QStringLiteral("Rectangle"), QStringLiteral("Rectangle1"))
             .at(-1, -2, 422, 51)
             .set(QStringLiteral("FillColor"), QColor(32, 35, 44))
             .set(QStringLiteral("BorderWidth"), 0)
      << label(QStringLiteral("StaticText1"), 20, 14, 318, 22,
               kind == Kind::Discount ? QStringLiteral("Enter Your % Discount")
                                      : QStringLiteral("Enter Your Supervisor Password"),
               18)
             .in(QStringLiteral("Rectangle1"))
             .set(QStringLiteral("TextFont"), arial)
             .set(QStringLiteral("TextColor"), QColor(Qt::white))
             .set(QStringLiteral("Transparent"), true)
      << control(QStringLiteral("TextField"), QStringLiteral("TextField1"))
             .at(89, 86, 245, 22)
             .set(QStringLiteral("TextFont"), arial)
             .set(QStringLiteral("TextSize"), 12)
             .set(QStringLiteral("Bold"), true)
             .set(QStringLiteral("Border"), true)
             .set(QStringLiteral("BackColor"), QColor(Qt::white))
             .set(QStringLiteral("Password"), kind == Kind::Supervisor)
             .on({QStringLiteral("KeyDown")})
      << label(QStringLiteral("StaticText2"), 52, 139, 318, 22, QStringLiteral("Press Esc To Cancel"), 18)
             .set(QStringLiteral("TextFont"), arial)
             .set(QStringLiteral("TextAlign"), 2)
             .set(QStringLiteral("Transparent"), true);
    build(t);
    // Escape and the confirm keys are tested before the digit filter at the end, which would
    // otherwise swallow them in the discount entry.
    setHandler(QStringLiteral("TextField1_KeyDown"), [this](tablewin::ControlEvent &e) {
        const QString k = e.text;
        if (escaping(k)) {
            e.result = true;
            // askSupervisor() accepts only 1, so 2 refuses just as the initial 0 does.
            init::superv = 2;
            reject();
            return;
        }
        if (confirming(k)) {
            e.result = true;
            if (m_kind == Kind::Supervisor) {
                if (init::checksupervisor(entry()->text())) {
                    init::superv = 1;
                    accept();
                } else {
                    // A wrong password keeps the dialog open with the entry selected, so the next
                    // try overwrites it.
                    entry()->selectAll();
                }
                return;
            }
            // Only the discount kind gets this far. 100 is still accepted; 101 is refused.
            const qint64 percent = pos::readUnits(entry()->text());
            // A discount above the whole price would make the line negative:
            // the till would owe the customer for the goods. The operator is
            // told, and the next key replaces the entry.
            if (percent > 100) {
                ui::msgbox(QStringLiteral("A discount cannot be more than 100%."));
                entry()->selectAll();
                return;
            }
            // Rebuilt from the parsed number, with the sign as part of the answer: an entry of 15
            // gives 15%.
            m_answer = QString::number(percent) + QLatin1Char('%');
            accept();
            return;
        }
        if (m_kind == Kind::Discount) {
            const bool digit = k.size() == 1 && k.at(0).unicode() >= '0' && k.at(0).unicode() <= '9';
            const bool back = k.size() == 1 && k.at(0) == QChar(key::Backspace);
            // True keeps the key from the field, so a discount takes digits and backspace only and
            // is always a whole number. Passwords are not filtered.
            e.result = !(digit || back);
        }
    });
}

kinds::TextField *Password::entry() const { return single<kinds::TextField>(QStringLiteral("TextField1")); }
kinds::Label *Password::prompt() const { return single<kinds::Label>(QStringLiteral("StaticText1")); }

bool Password::askSupervisor(QWidget *parent)
{
    // Clears the outcome of an earlier check, so an old 1 cannot answer this one.
    init::superv = 0;
    // An unread code is not "no code": nothing typed could be checked
    // against it, and without a word the action it guards would be open to
    // every operator.
    if (init::supervisorunread()) {
        ui::msgbox(QStringLiteral("The supervisor code cannot be checked because the credential store (the "
                                  "desktop's keyring) could not be read. Unlock or start the keyring, then "
                                  "restart the program."));
        return false;
    }
    const QString stored = init::prefsdictionary.Text(QStringLiteral("supervisor"));
    // A stored code made only of blanks counts as no code, and the action goes ahead without a
    // prompt.
    if (stored.trimmed().isEmpty()) {
        init::superv = 1;
        return true;
    }
    Password w(Kind::Supervisor, parent);
    w.entry()->setFocus();
    w.exec();
    // Reads the global rather than the result of exec(), so any way out except a matching password
    // gives false.
    return init::superv == 1;
}

// Returns the percentage as text with its sign, or nothing after Escape.
std::optional<QString> Password::askDiscount(QWidget *parent)
{
    Password w(Kind::Discount, parent);
    w.entry()->setFocus();
    w.exec();
    return w.answer();
}

// ---- calender ----

calender::calender(QWidget *parent) : QDialog(parent), TableWindow(QStringLiteral("calender"), QSize(170, 140))
{
    setObjectName(QStringLiteral("calender"));
    setFixedSize(170, 140);
    // Blocks the whole application even when a parent is given, unlike the other two prompts.
    setWindowModality(Qt::ApplicationModal);
    LayoutTable t;
    t << control(QStringLiteral("CalBlock"), QStringLiteral("CalBlock1")).at(0, 0, 170, 140).on({QStringLiteral("DateMade")});
    build(t);
    if (auto *cal = single<CalBlock>(QStringLiteral("CalBlock1"))) {
        const QDate today = label::now().date();
        // iddate2 is both the preset day and the one read back when a date is made. The null time
        // becomes midnight.
        cal->iddate2 = QDateTime(today, QTime());
        // Given the first of the current month, not today: on 17 March it receives 1 March.
        cal->setIddate(QDate(today.year(), today.month(), 1));
    }
    setHandler(QStringLiteral("CalBlock1_DateMade"), [this](tablewin::ControlEvent &) {
        if (auto *cal = single<CalBlock>(QStringLiteral("CalBlock1")))
            m_picked = cal->iddate2.date();
        accept();
    });
}

// Has no day when the window is closed before one is chosen, so callers must handle that case.
std::optional<QDate> calender::pick(QWidget *parent)
{
    calender w(parent);
    w.exec();
    return w.picked();
}

} // namespace poswin
