#include "uicommon/yesno.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/commondialogs.h"
#include "uicommon/uicommon.h"

using commondialogs::Anchors;

namespace {
// The window's size as it is made, and its question label's; the label
// keeps its margins as the window is resized.
constexpr int kDesignWidth = 449, kDesignHeight = 153;
constexpr int kLabelWidth = 335, kLabelHeight = 57;
} // namespace

yesno::yesno(QWidget *parent)
    : SingleWindow(parent,
                   {.name = "yesno", .size = {kDesignWidth, kDesignHeight}, .resizable = true, .minimum = {64, 64}})
{
    setFocusPolicy(Qt::StrongFocus);

    m_bar = commondialogs::place<Canvas>(this, "Rectangle1", QRect(0, 0, 449, 39));
    connect(m_bar, &Canvas::Paint, this, &yesno::Rectangle1_Paint);

    // The labels keep the toolkit's own link handling for the texts handed in.
    m_title = commondialogs::addLabel(m_bar, "notifLbl2", QStringLiteral("Save?"), QRect(22, 9, 427, 20),
                                      {.font = uicommon::font(QStringLiteral("Arial"), 15),
                                       .colour = Qt::white,
                                       .interaction = Qt::LinksAccessibleByMouse});

    m_icon = commondialogs::place<Canvas>(this, "Canvas2", QRect(20, 51, 80, 80));
    connect(m_icon, &Canvas::Paint, this, &yesno::Canvas2_Paint);
    // The icon passes its keys on.
    connect(m_icon, &Canvas::KeyDown, this, [](const QString &, bool *handled) { *handled = false; });

    m_question = commondialogs::addLabel(this, "notifLbl", QStringLiteral("Untitled"),
                                         QRect(104, 51, kLabelWidth, kLabelHeight),
                                         {.font = uicommon::font(QStringLiteral("Arial"), 12),
                                          .align = Qt::AlignHCenter | Qt::AlignTop,
                                          .wrap = true,
                                          .interaction = Qt::LinksAccessibleByMouse});

    m_no = addButton("noBtn", QStringLiteral("No"), QRect(267, 116, 80, 28), {.takesFocus = false});
    m_yes = addButton("yesBtn", QStringLiteral("Yes"), QRect(359, 116, 80, 28),
                      {.isDefault = true, .takesFocus = false});
    m_cancel = addButton("cancelBtn", QStringLiteral("Cancel"), QRect(175, 116, 80, 28), {.takesFocus = false});
    m_cancel->hide();
    for (auto [button, answer] : {std::pair{m_yes, ui::Answer::Yes}, {m_no, ui::Answer::No},
                                  {m_cancel, ui::Answer::Cancel}})
        connect(button, &ButtonBox::Action, this, [this, a = answer] { finish(a); });
    connect(m_yes, &ButtonBox::KeyDown, this, [this](const QString &key, bool *handled) {
        handleKey(key);
        *handled = true;
    });

    anchors().add(m_bar, Anchors::Left | Anchors::Top);
    anchors().add(m_title, Anchors::Left | Anchors::Top | Anchors::Right);
    anchors().add(m_question, Anchors::All);
    for (ButtonBox *b : {m_no, m_yes, m_cancel})
        anchors().add(b, Anchors::Right | Anchors::Bottom);
}

void yesno::setQuestion(const QString &question, const QString &title, bool withCancel)
{
    m_question->setText(commondialogs::linesForDisplay(question));
    m_title->setText(title);
    m_cancel->setVisible(withCancel);
    // The label holds four lines at the window's own size: a longer
    // question grows the window downwards, the buttons below it, so no line
    // of it is cut off; a shorter one takes the window back to its size.
    const int needed = m_question->heightForWidth(width() - (kDesignWidth - kLabelWidth));
    const int grown = std::max(0, needed - kLabelHeight);
    if (height() != kDesignHeight + grown)
        resize(width(), kDesignHeight + grown);
}

ui::Answer yesno::ask(const QString &question, const QString &title, bool withCancel, QWidget *parent,
                      ui::Answer unanswered)
{
    yesno *w = instance();
    w->setQuestion(question, title, withCancel);
    // The answer arrives through the signal: the window deletes itself once
    // it has closed.
    ui::Answer result = unanswered;
    const QMetaObject::Connection c =
        QObject::connect(w, &yesno::answered, w, [&result](ui::Answer a) { result = a; });
    QPointer<yesno> guard(w);
    w->showModalWithin(parent ? parent : commondialogs::mainWindow());
    if (guard)
        QObject::disconnect(c);
    return result;
}

void yesno::finish(ui::Answer a)
{
    m_answer = a;
    m_hasAnswer = true;
    Q_EMIT answered(a);
    closeWindow();
}

void yesno::handleKey(const QString &key)
{
    if (key == QString(QChar(uicommon::key::Return)) || key == QStringLiteral("\n"))
        m_yes->push();
    else if (key == QString(QChar(uicommon::key::Escape)) && m_cancel->isVisible())
        m_cancel->push();
}

void yesno::keyPressEvent(QKeyEvent *e)
{
    handleKey(uicommon::keyString(e));
    e->accept();
}

void yesno::closeRequested()
{
    // Only the buttons close the question; a question that may be
    // cancelled takes the window manager's close as Cancel.
    if (m_cancel->isVisible())
        m_cancel->push();
}

void yesno::Rectangle1_Paint(QPainter *g)
{
    const int w = m_bar->width(), h = m_bar->height();
    g->fillRect(0, 0, w, h, QColor(0, 103, 186));
    g->setOpacity(uicommon::opacityFor(75));
    uicommon::drawLine(*g, 0, 0, w, 0, Qt::black);
    uicommon::drawLine(*g, 0, h - 1, w, h - 1, Qt::black);
    uicommon::drawLine(*g, 0, 1, w, 1, Qt::white);
    uicommon::drawLine(*g, 0, h - 2, w, h - 2, Qt::white);
}

void yesno::Canvas2_Paint(QPainter *g)
{
    const QPixmap pic = commondialogs::picture(QStringLiteral("tgIconNew.png"));
    if (pic.isNull())
        return;
    g->setRenderHint(QPainter::SmoothPixmapTransform);
    g->drawPixmap(QRect(0, 0, m_icon->width(), m_icon->height()), pic, pic.rect());
}
