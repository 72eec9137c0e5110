#pragma once
// The till's three small windows, each built from its table: the tender
// (Payment), the supervisor password or discount percentage (Password) and
// the due-date calendar (calender). Each is shown as a sheet of the window
// that opens it and hands its answer back as a value.
#include <QDate>
#include <QDialog>
#include <QString>
#include <optional>

#include "state/money.h"
#include "uitable/tablewindow.h"

namespace kinds {
class Label;
class TextField;
}
class ButtonBox;

namespace poswin {

struct Tender {
    QString card;  // "0.00"
    QString cash;
};

// The tender: the card and cash amounts typed as on a cash register (digits
// come in from the right, the last two are the pence, a digit over a
// selection starts again, Backspace drops the last one); "Still Due" follows
// every key and may go below zero. Return, Enter or Tab moves from the card
// to the cash amount; in the cash amount it closes the window when card and
// cash together are the amount due, else goes back to the card. Back-tab in
// the card amount abandons the tender; Escape does nothing.
class Payment : public QDialog, public tablewin::TableWindow {
    Q_OBJECT
public:
    explicit Payment(pos::Money due, QWidget *parent = nullptr);
    QWidget *content() const override { return const_cast<Payment *>(this); }
    QObject *windowObject() override { return this; }

    // Shows the window within parent until it closes; nothing when the
    // tender was abandoned.
    static std::optional<Tender> take(pos::Money due, QWidget *parent);

    kinds::TextField *cardField() const;
    kinds::TextField *cashField() const;
    kinds::Label *balance() const;
    kinds::Label *heading() const;
    kinds::Label *instruction() const;
    std::optional<Tender> tender() const { return m_tender; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void key(kinds::TextField *field, tablewin::ControlEvent &e);
    void update();
    pos::Money m_due;
    std::optional<Tender> m_tender;
};

// The supervisor password and the discount percentage prompt.
class Password : public QDialog, public tablewin::TableWindow {
    Q_OBJECT
public:
    enum class Kind { Supervisor, Discount };
    explicit Password(Kind kind, QWidget *parent = nullptr);
    QWidget *content() const override { return const_cast<Password *>(this); }
    QObject *windowObject() override { return this; }

    // True after the right password (no password set: true at once);
    // Escape: false. Wrong passwords select the entry and the prompt stays.
    static bool askSupervisor(QWidget *parent);
    // The percentage typed ("7%" for "007"); nothing after Escape. Only
    // digits and Backspace are typed; above 100 the prompt stays.
    static std::optional<QString> askDiscount(QWidget *parent);

    kinds::TextField *entry() const;
    kinds::Label *prompt() const;
    std::optional<QString> answer() const { return m_answer; }

private:
    Kind m_kind;
    std::optional<QString> m_answer;
};

// The due-date calendar: picking a day closes it with that date; Escape
// closes it with none.
class calender : public QDialog, public tablewin::TableWindow {
    Q_OBJECT
public:
    explicit calender(QWidget *parent = nullptr);
    QWidget *content() const override { return const_cast<calender *>(this); }
    QObject *windowObject() override { return this; }
    static std::optional<QDate> pick(QWidget *parent);
    std::optional<QDate> picked() const { return m_picked; }

private:
    std::optional<QDate> m_picked;
};

} // namespace poswin
