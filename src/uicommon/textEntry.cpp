#include "uicommon/textEntry.h"

#include <QLabel>
#include <QTextEdit>

#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"

using commondialogs::Anchors;

textEntry::textEntry(QWidget *parent)
    : CommonWindow(parent, {.name = "textEntry",
                            .title = QStringLiteral("textEntry"),
                            .size = {436, 260},
                            .resizable = true,
                            .minimum = {64, 64}})
{
    m_label = commondialogs::place<QLabel>(this, "mainLbl", QRect(20, 11, 396, 20),
                                           QStringLiteral("Enter Value Below"));
    m_label->setFont(uicommon::font(QStringLiteral("System"), 12));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setAutoFillBackground(true);
    m_label->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0); background: rgb(255, 255, 255);"));

    m_text = commondialogs::place<QTextEdit>(this, "mainTxt", QRect(11, 40, 414, 180));
    m_text->setFont(uicommon::font(QStringLiteral("System"), 12));
    m_text->setAcceptRichText(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setTabChangesFocus(true);

    m_cancel = addButton("cancelBtn", QStringLiteral("Cancel"), QRect(263, 229, 75, 20), {.takesFocus = false});
    m_ok = addButton("okBtn", QStringLiteral("Ok"), QRect(350, 229, 75, 20), {.takesFocus = false});
    connect(m_ok, &ButtonBox::Action, this, &textEntry::okBtn_Action);
    connect(m_cancel, &ButtonBox::Action, this, &textEntry::closeRequested);

    addSizeGrip();

    anchors().add(m_label, Anchors::Left | Anchors::Top | Anchors::Right);
    anchors().add(m_text, Anchors::All);
    anchors().add(m_cancel, Anchors::Right | Anchors::Bottom);
    anchors().add(m_ok, Anchors::Right | Anchors::Bottom);
    setTabOrder(m_text, m_text);
    m_text->setFocus();
}

void textEntry::okBtn_Action()
{
    didCancel = false;
    // Styling that came in with pasted text is not handed back.
    myText = uicommon::typedText(m_text->document());
    closeWindow();
}

void textEntry::closeRequested()
{
    didCancel = true;
    closeWindow();
}
