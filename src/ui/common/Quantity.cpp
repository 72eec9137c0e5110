/*
 * Asks for a number of labels and leaves the result in the run-wide values of parselabels before
 * closing. The shared window from instance() appends one entry to globquant for each row chosen in
 * the record picker; a window from newSerialWindow() sets currentPrintSerial instead, and
 * doingSerials tells the two apart. OK and Return both end in BevelButton1_Action(), where
 * countOf() turns unusable text into 0 and so keeps the window open.
 */
#include "ui/common/Quantity.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "ui/common/ButtonBox.h"
#include "ui/common/commondialogs.h"
#include "ui/common/printchoices.h"
#include "ui/common/uicommon.h"
#include "ui/uiservice.h"

using commondialogs::Anchors;

QPointer<commondialogs::CommonWindow> Quantity::s_open;

Quantity::Quantity(QWidget *parent) : CommonWindow(parent)
{
    setObjectName(QStringLiteral("Quantity"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Untitled"));
    resize(397, 95);
    drawOutline = true;
    setAttribute(Qt::WA_DeleteOnClose);

    m_question = new QLabel(QStringLiteral("How Many Of This Item Do You Want To Print?"), this);
    m_question->setObjectName(QStringLiteral("StaticText1"));
    m_question->setGeometry(20, 20, 275, 20);
    m_question->setFont(uicommon::font(QStringLiteral("Arial"), 12, true));
    m_question->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0); background: transparent;"));

    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("TextField1"));
    m_number->setGeometry(307, 20, 80, 22);

    m_ok = addButton("BevelButton1", QStringLiteral("OK"), QRect(310, 64, 77, 22));
    m_cancel = addButton("BevelButton2", QStringLiteral("Cancel"), QRect(221, 64, 77, 22));
    connect(m_ok, &ButtonBox::Action, this, [this] { BevelButton1_Action(); });
    connect(m_cancel, &ButtonBox::Action, this, &Quantity::BevelButton2_Action);

    m_anchors.add(m_ok, Anchors::Right | Anchors::Bottom);
    m_anchors.add(m_cancel, Anchors::Right | Anchors::Bottom);
    m_number->setFocus();
}

Quantity *Quantity::instance()
{
    if (!s_open) {
        auto *w = new Quantity(nullptr);
        w->setInstanceSlot(&s_open);
        s_open = w;
    }
    return static_cast<Quantity *>(s_open.data());
}

Quantity *Quantity::openWindow() { return static_cast<Quantity *>(s_open.data()); }

// Stays out of s_open, so instance() and openWindow() do not find this window and a second call
// builds a second one. The caller has to keep the pointer and show it.
Quantity *Quantity::newSerialWindow()
{
    auto *w = new Quantity(nullptr);
    w->m_question->setText(QStringLiteral("How Many Serial Labels Do You Want To Print?"));
    w->m_cancel->hide();
    w->doingSerials = true;
    return w;
}

// Gives 0 for whatever is not a whole number of 1 or more: " 12 " gives 12, while "1.5", "0" and
// "3000000000", which is too large for an int, give 0.
int Quantity::countOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // isDigit() also accepts the digits of other scripts, which the comparison with '9' turns
    // away. Signs fail here too, although toInt() would take "+3".
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > '9')
            return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n >= 1 ? n : 0;
}

// False means the window is still open for another try; true means it was told to close, also when
// no row was chosen and nothing was added.
bool Quantity::BevelButton1_Action()
{
    const int count = countOf(m_number->text());
    if (count < 1) {
        ui::msgbox(QStringLiteral("Please enter the number of labels, a whole number of 1 or more"));
        m_number->setFocus();
        m_number->selectAll();
        return false;
    }
    if (doingSerials) {
        parselabels::currentPrintSerial = count;
    } else {
        QuantityPicker *picker = commondialogs::recordpicker()->picker();
        const int selected = picker ? picker->ListIndexDOD() : -1;
        if (selected < 0) {
            ui::msgbox(QStringLiteral("You need to choose an item to print"));
        } else {
            // The ids come from the picker's row mapping, so the list is not
            // scrolled through to read them and stays where the user left it.
            const QString line = QLatin1Char(',') + QString::number(count) + QLatin1Char('\r');
            // A count of 3 with ids 17 and 20 appends "17,3\r20,3\r". Entries from earlier calls
            // stay in front of them.
            for (int row : picker->SelectedDataRows())
                parselabels::globquant += picker->Cell(row, 0) + line;
        }
    }
    closeWindow();
    return true;
}

void Quantity::BevelButton2_Action() { closeWindow(); }

// With doingSerials set the request is ignored, and the window waits for a valid count.
void Quantity::closeRequested()
{
    // Escape is Cancel where the window has one.
    if (!doingSerials)
        BevelButton2_Action();
}

void Quantity::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        m_ok->push();
        return;
    }
    CommonWindow::keyPressEvent(e);
}

void Quantity::resizeEvent(QResizeEvent *e)
{
    CommonWindow::resizeEvent(e);
    m_anchors.apply();
}
