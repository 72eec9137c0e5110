#include "uicommon/Quantity.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "uicommon/ButtonBox.h"
#include "uicommon/commondialogs.h"
#include "uicommon/printchoices.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"

using commondialogs::Anchors;

Quantity::Quantity(QWidget *parent)
    : SingleWindow(parent,
                   {.name = "Quantity", .title = QStringLiteral("Untitled"), .size = {397, 95}, .resizable = true})
{
    m_question = commondialogs::addLabel(this, "StaticText1",
                                         QStringLiteral("How Many Of This Item Do You Want To Print?"),
                                         QRect(20, 20, 275, 20),
                                         {.font = uicommon::font(QStringLiteral("Arial"), 12, true),
                                          .interaction = Qt::LinksAccessibleByMouse});
    m_number = commondialogs::place<QLineEdit>(this, "TextField1", QRect(307, 20, 80, 22));

    m_ok = addButton("BevelButton1", QStringLiteral("OK"), QRect(310, 64, 77, 22));
    m_cancel = addButton("BevelButton2", QStringLiteral("Cancel"), QRect(221, 64, 77, 22));
    connect(m_ok, &ButtonBox::Action, this, [this] { BevelButton1_Action(); });
    connect(m_cancel, &ButtonBox::Action, this, &Quantity::closeWindow);

    anchors().add(m_ok, Anchors::Right | Anchors::Bottom);
    anchors().add(m_cancel, Anchors::Right | Anchors::Bottom);
    m_number->setFocus();
}

Quantity *Quantity::forBatch(QuantityPicker &picker, std::function<void(const QString &lines)> addToBatch)
{
    Quantity *w = instance();
    w->m_picker = &picker;
    w->m_addToBatch = std::move(addToBatch);
    return w;
}

Quantity *Quantity::newSerialWindow()
{
    auto *w = new Quantity(nullptr);
    w->m_question->setText(QStringLiteral("How Many Serial Labels Do You Want To Print?"));
    w->m_cancel->hide();
    w->doingSerials = true;
    return w;
}

int Quantity::countOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > '9')
            return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n >= 1 ? n : 0;
}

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
        Q_EMIT counted(count);
    } else {
        QuantityPicker *picker = m_picker;
        const int selected = picker ? picker->ListIndexDOD() : -1;
        if (selected < 0) {
            ui::msgbox(QStringLiteral("You need to choose an item to print"));
        } else {
            // The ids come from the picker's row mapping, so the list is not
            // scrolled through to read them and stays where the user left it.
            const QString line = QLatin1Char(',') + QString::number(count) + QLatin1Char('\r');
            QString lines;
            for (int row : picker->SelectedDataRows())
                lines += picker->Cell(row, 0) + line;
            if (m_addToBatch)
                m_addToBatch(lines);
        }
    }
    closeWindow();
    return true;
}

void Quantity::closeRequested()
{
    // Escape is Cancel. A serial count shows no Cancel button, yet the
    // print that asks it can still be given up: the window closes without
    // a count, and nothing prints (with the print dialog turned off, the
    // count's OK would otherwise be the only way on, straight to the
    // printer).
    closeWindow();
}

void Quantity::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        m_ok->push();
        return;
    }
    CommonWindow::keyPressEvent(e);
}

