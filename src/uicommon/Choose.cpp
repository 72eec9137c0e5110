/*
 * Fills a list with operator names from the preferences and hands the picked one to its opener
 * through a signal. Keys pressed in the list are caught by an event filter, which sends them to
 * PopupMenu1_KeyDown; Return and Enter pressed elsewhere in the window arrive through
 * keyPressEvent. Both routes and the OK button end in BevelButton1_Action, while Cancel and Escape
 * in the list close without a signal.
 */
#include "uicommon/Choose.h"
#include "state/yield.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

#include "state/dictionary.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/commondialogs.h"
#include "uicommon/uicommon.h"

Choose::Choose(QWidget *parent) : SingleWindow(parent, {.name = "Choose", .size = {421, 182}})
{
    QWidget *band = commondialogs::addPanel(this, "Rectangle1", QRect(-1, -2, 422, 51), QColor(31, 34, 43));
    m_heading = commondialogs::addLabel(band, "StaticText1", QStringLiteral("Choose An Operator Below"),
                                        QRect(20, 14, 318, 22),
                                        {.font = uicommon::font(QStringLiteral("Arial"), 18, true),
                                         .colour = Qt::white,
                                         .interaction = Qt::LinksAccessibleByMouse});

    m_list = commondialogs::place<QComboBox>(this, "PopupMenu1", QRect(52, 80, 317, 23));
    m_list->setEditable(false);
    m_list->installEventFilter(this);

    m_ok = addButton("BevelButton1", QStringLiteral("OK"), QRect(283, 133, 86, 22));
    m_cancel = addButton("BevelButton2", QStringLiteral("Cancel"), QRect(185, 133, 86, 22));
    connect(m_ok, &ButtonBox::Action, this, &Choose::BevelButton1_Action);
    connect(m_cancel, &ButtonBox::Action, this, &Choose::closeWindow);

    // Needs m_list to exist already, as it fills that list and selects its first entry.
    PopupMenu1_Open();
    m_list->setFocus();
}

void Choose::PopupMenu1_Open()
{
    const QString names = Dictionary::textOf(init::prefsdictionary.Lookup(QStringLiteral("operators"), QString()));
    m_list->clear();
    // Every field between carriage returns is a name, empty ones too; an
    // empty preference gives an empty list.
    if (!names.isEmpty()) {
        // For "A\r\rB" this gives three entries, the middle one empty. Splitting an empty string
        // would still give one empty entry, hence the test before it.
        for (const QString &name : names.split(QLatin1Char('\r'))) {
            m_list->addItem(name);
            yielding::yield();
        }
    }
    if (m_list->count() > 0)
        m_list->setCurrentIndex(0);
}

void Choose::BevelButton1_Action()
{
    // Stored before the signal, so a slot that calls chosen() gets the new name. With an empty
    // list the name handed over is an empty string.
    m_chosen = m_list->currentText();
    emit operatorChosen(m_chosen);
    closeWindow();
}

void Choose::closeRequested() { closeWindow(); }

void Choose::PopupMenu1_KeyDown(const QString &key)
{
    if (key.isEmpty())
        return;
    const char16_t c = key.at(0).unicode();
    if (c == uicommon::key::Escape) {
        closeWindow();
    } else if (c == uicommon::key::Return || c == uicommon::key::Enter) {
        BevelButton1_Action();
    } else if (c == uicommon::key::Down) {
        // Stops at the last entry instead of wrapping. In an empty list the index is -1 and
        // count() - 1 is also -1, so nothing moves.
        if (m_list->currentIndex() < m_list->count() - 1)
            m_list->setCurrentIndex(m_list->currentIndex() + 1);
    } else if (c == uicommon::key::Up) {
        if (m_list->currentIndex() > 0)
            m_list->setCurrentIndex(m_list->currentIndex() - 1);
    }
}

bool Choose::eventFilter(QObject *watched, QEvent *e)
{
    // Consuming the press also keeps the combo box's own key handling, such as its search by first
    // letter, from running. Key releases go on to the base class.
    if (watched == m_list && e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        PopupMenu1_KeyDown(uicommon::keyString(ke));
        return true; // nothing is typed into the list
    }
    return CommonWindow::eventFilter(watched, e);
}

void Choose::keyPressEvent(QKeyEvent *e)
{
    const QString key = uicommon::keyString(e);
    if (key == QString(QChar(uicommon::key::Return)) || key == QString(QChar(uicommon::key::Enter))) {
        BevelButton1_Action();
        return;
    }
    CommonWindow::keyPressEvent(e);
}
