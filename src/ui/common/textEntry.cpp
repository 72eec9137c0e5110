/*
 * Lets the user type or paste a longer text and leaves the outcome in two members: didCancel and,
 * after Ok, myText. Both buttons and a close request end in okBtn_Action() or cancelBtn_Action(),
 * which set the members before closing. A caller therefore reads didCancel first, and while the
 * window object still exists.
 */
#include "ui/common/textEntry.h"

#include <QLabel>
#include <QSizeGrip>
#include <QTextEdit>

#include "ui/common/ButtonBox.h"
#include "ui/common/uicommon.h"

using commondialogs::Anchors;

textEntry::textEntry(QWidget *parent) : CommonWindow(parent)
{
    setObjectName(QStringLiteral("textEntry"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("textEntry"));
    resize(436, 260);
    setMinimumSize(64, 64);
    drawOutline = true;

    m_label = new QLabel(QStringLiteral("Enter Value Below"), this);
    m_label->setObjectName(QStringLiteral("mainLbl"));
    m_label->setGeometry(20, 11, 396, 20);
    m_label->setFont(uicommon::font(QStringLiteral("System"), 12));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setAutoFillBackground(true);
    m_label->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0); background: rgb(255, 255, 255);"));

    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("mainTxt"));
    m_text->setGeometry(11, 40, 414, 180);
    m_text->setFont(uicommon::font(QStringLiteral("System"), 12));
    m_text->setAcceptRichText(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus instead of putting a tab character into the text.
    m_text->setTabChangesFocus(true);

    // The buttons take no focus, so the text field keeps it, with its cursor and selection, when
    // one of them is clicked.
    auto button = [this](const char *name, const QString &caption, const QRect &r) {
        ButtonBox *b = addButton(name, caption, r);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_cancel = button("cancelBtn", QStringLiteral("Cancel"), QRect(263, 229, 75, 20));
    m_ok = button("okBtn", QStringLiteral("Ok"), QRect(350, 229, 75, 20));
    connect(m_ok, &ButtonBox::Action, this, &textEntry::okBtn_Action);
    connect(m_cancel, &ButtonBox::Action, this, &textEntry::cancelBtn_Action);

    // A sheet has no frame to drag; the grip lets the user resize it.
    m_grip = new QSizeGrip(this);
    m_grip->setObjectName(QStringLiteral("sizeGrip"));
    // The last 10 by 10 pixels of the 436 by 260 window; the right and bottom anchors below keep
    // the grip in that corner.
    m_grip->setGeometry(436 - 10, 260 - 10, 10, 10);

    m_anchors.add(m_label, Anchors::Left | Anchors::Top | Anchors::Right);
    m_anchors.add(m_text, Anchors::All);
    m_anchors.add(m_cancel, Anchors::Right | Anchors::Bottom);
    m_anchors.add(m_ok, Anchors::Right | Anchors::Bottom);
    m_anchors.add(m_grip, Anchors::Right | Anchors::Bottom);
    setTabOrder(m_text, m_text);
    m_text->setFocus();
}

// The members are filled before closeWindow(), so code that runs on closing already sees the
// result.
void textEntry::okBtn_Action()
{
    didCancel = false;
    // Styling that came in with pasted text is not handed back.
    myText = m_text->toPlainText();
    closeWindow();
}

// myText is left as it was, so what the user typed is not handed over.
void textEntry::cancelBtn_Action()
{
    didCancel = true;
    closeWindow();
}

void textEntry::closeRequested() { cancelBtn_Action(); }

void textEntry::resizeEvent(QResizeEvent *e)
{
    CommonWindow::resizeEvent(e);
    m_anchors.apply();
}
