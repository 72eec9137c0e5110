#include "pos/window/prompts.h"

#include <QKeyEvent>

#include "prefs/prefs.h"
#include "state/dictionary.h"
#include "state/runstate.h"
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

bool confirming(const QString &k)
{
    return k.size() == 1 && (k.at(0) == QChar(key::Return) || k.at(0) == QChar(key::Enter) || k.at(0) == QChar(key::Tab));
}
bool escaping(const QString &k) { return k.size() == 1 && k.at(0) == QChar(key::Escape); }

tablewin::ControlRecord label(const QString &name, int x, int y, int w, int h, const QString &text, int size = 13)
{
    return control(QStringLiteral("Label"), name)
        .at(x, y, w, h)
        .set(QStringLiteral("Bold"), true)
        .set(QStringLiteral("TextSize"), size)
        .set(QStringLiteral("Text"), text);
}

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

Payment::Payment(pos::Money due, QWidget *parent)
    : QDialog(parent), TableWindow(QStringLiteral("Payment"), QSize(439, 342)), m_due(due)
{
    setObjectName(QStringLiteral("Payment"));
    setFixedSize(439, 342);
    sheet(this, parent);
    LayoutTable t;
    t << label(QStringLiteral("StaticText1"), 22, 20, 395, 30, QStringLiteral("Payment"), 20).set(QStringLiteral("TextAlign"), 2)
      << label(QStringLiteral("dueLbl"), 22, 70, 395, 30, QStringLiteral("Amount Due: ") + pos::moneyText(due), 16)
      << control(QStringLiteral("RoundRectangle"), QStringLiteral("RoundRectangle1")).at(22, 124, 391, 100)
      << label(QStringLiteral("cardLbl"), 40, 140, 190, 24, QStringLiteral("Credit / Debit Card:"))
      << control(QStringLiteral("TextField"), QStringLiteral("EditField1"))
             .at(240, 138, 150, 28)
             .set(QStringLiteral("Alignment"), 3)
             .set(QStringLiteral("Text"), QStringLiteral("0.00"))
             .on({QStringLiteral("KeyDown")})
      << label(QStringLiteral("cashLbl"), 40, 182, 190, 24, QStringLiteral("Cash:"))
      << control(QStringLiteral("TextField"), QStringLiteral("EditField2"))
             .at(240, 180, 150, 28)
             .set(QStringLiteral("Alignment"), 3)
             .set(QStringLiteral("Text"), QStringLiteral("0.00"))
             .on({QStringLiteral("KeyDown")})
      << label(QStringLiteral("stillLbl"), 22, 240, 200, 30, QStringLiteral("Still Due:"), 16)
      << label(QStringLiteral("StaticText2"), 230, 240, 183, 30, QString(), 16).set(QStringLiteral("TextAlign"), 3)
      << control(QStringLiteral("ButtonBox"), QStringLiteral("cancelBtn"))
             .at(22, 296, 120, 28)
             .set(QStringLiteral("text"), QStringLiteral("Cancel (Esc)"))
             .on({QStringLiteral("Action")});
    build(t);
    setHandler(QStringLiteral("EditField1_KeyDown"), [this](tablewin::ControlEvent &e) { key(cardField(), e); });
    setHandler(QStringLiteral("EditField2_KeyDown"), [this](tablewin::ControlEvent &e) { key(cashField(), e); });
    setHandler(QStringLiteral("cancelBtn_Action"), [this](tablewin::ControlEvent &) { reject(); });
    update();
}

kinds::TextField *Payment::cardField() const { return single<kinds::TextField>(QStringLiteral("EditField1")); }
kinds::TextField *Payment::cashField() const { return single<kinds::TextField>(QStringLiteral("EditField2")); }
kinds::Label *Payment::balance() const { return single<kinds::Label>(QStringLiteral("StaticText2")); }

void Payment::key(kinds::TextField *field, tablewin::ControlEvent &e)
{
    e.result = true;
    const QString k = e.text;
    if (escaping(k)) {
        reject();
        return;
    }
    if (confirming(k)) {
        // Return takes an exact tender (also nothing against nothing due);
        // otherwise it moves between the two amounts.
        if ((m_due - pos::readMoney(cardField()->text()) - pos::readMoney(cashField()->text())).cents == 0) {
            m_tender = Tender{pos::moneyText(pos::readMoney(cardField()->text())),
                              pos::moneyText(pos::readMoney(cashField()->text()))};
            accept();
            return;
        }
        (field == cardField() ? cashField() : cardField())->setFocus();
        return;
    }
    qint64 cents = pos::readMoney(field->text()).cents;
    if (k.size() == 1 && k.at(0) == QChar(key::Backspace)) {
        cents /= 10;
    } else if (k.size() == 1 && k.at(0).unicode() >= '0' && k.at(0).unicode() <= '9') {
        // Ten characters is what the payment row keeps of an amount.
        const qint64 next = cents * 10 + (k.at(0).unicode() - '0');
        if (pos::moneyText(pos::Money(next)).size() > 10)
            return;
        cents = next;
    } else {
        return;
    }
    field->setText(pos::moneyText(pos::Money(cents)));
    update();
}

void Payment::update()
{
    const pos::Money card = pos::readMoney(cardField()->text());
    const pos::Money cash = pos::readMoney(cashField()->text());
    const pos::Money still = m_due - card - cash;
    balance()->setText(pos::moneyText(still));
    if (still.cents == 0 && (card.cents != 0 || cash.cents != 0) && isVisible()) {
        m_tender = Tender{pos::moneyText(card), pos::moneyText(cash)};
        accept();
    }
}

std::optional<Tender> Payment::take(pos::Money due, QWidget *parent)
{
    Payment w(due, parent);
    w.cardField()->setFocus();
    w.exec();
    return w.tender();
}

// ---- Password ----

Password::Password(Kind kind, QWidget *parent)
    : QDialog(parent), TableWindow(QStringLiteral("Password"), QSize(360, 110)), m_kind(kind)
{
    setObjectName(QStringLiteral("Password"));
    setFixedSize(360, 110);
    sheet(this, parent);
    LayoutTable t;
    t << label(QStringLiteral("StaticText1"), 20, 14, 320, 24,
               kind == Kind::Discount ? QStringLiteral("Enter Your % Discount")
                                      : QStringLiteral("Enter Your Supervisor Password"))
      << control(QStringLiteral("TextField"), QStringLiteral("TextField1"))
             .at(20, 50, 320, 28)
             .set(QStringLiteral("Password"), kind == Kind::Supervisor)
             .on({QStringLiteral("KeyDown")});
    build(t);
    setHandler(QStringLiteral("TextField1_KeyDown"), [this](tablewin::ControlEvent &e) {
        const QString k = e.text;
        if (escaping(k)) {
            e.result = true;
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
                    entry()->selectAll();
                }
                return;
            }
            const qint64 percent = pos::readUnits(entry()->text());
            // A discount above the whole price would make the line negative.
            if (percent > 100) {
                entry()->selectAll();
                return;
            }
            m_answer = QString::number(percent) + QLatin1Char('%');
            accept();
            return;
        }
        if (m_kind == Kind::Discount) {
            const bool digit = k.size() == 1 && k.at(0).unicode() >= '0' && k.at(0).unicode() <= '9';
            const bool back = k.size() == 1 && k.at(0) == QChar(key::Backspace);
            e.result = !(digit || back);
        }
    });
}

kinds::TextField *Password::entry() const { return single<kinds::TextField>(QStringLiteral("TextField1")); }
kinds::Label *Password::prompt() const { return single<kinds::Label>(QStringLiteral("StaticText1")); }

bool Password::askSupervisor(QWidget *parent)
{
    init::superv = 0;
    const QString stored = init::prefsdictionary.Text(QStringLiteral("supervisor"));
    if (stored.trimmed().isEmpty()) {
        init::superv = 1;
        return true;
    }
    Password w(Kind::Supervisor, parent);
    w.entry()->setFocus();
    w.exec();
    return init::superv == 1;
}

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
    setWindowModality(Qt::ApplicationModal);
    LayoutTable t;
    t << control(QStringLiteral("CalBlock"), QStringLiteral("CalBlock1")).at(0, 0, 170, 140).on({QStringLiteral("DateMade")});
    build(t);
    if (auto *cal = single<CalBlock>(QStringLiteral("CalBlock1"))) {
        const QDate today = QDate::currentDate();
        cal->iddate2 = QDateTime(today, QTime());
        cal->setIddate(QDate(today.year(), today.month(), 1));
    }
    setHandler(QStringLiteral("CalBlock1_DateMade"), [this](tablewin::ControlEvent &) {
        if (auto *cal = single<CalBlock>(QStringLiteral("CalBlock1")))
            m_picked = cal->iddate2.date();
        accept();
    });
}

std::optional<QDate> calender::pick(QWidget *parent)
{
    calender w(parent);
    w.exec();
    return w.picked();
}

} // namespace poswin
