/*
 * Builds the fixed-layout welcome sheet, shows it within the main window and turns its buttons
 * into page commands. The constructor places the controls and wires pointer events to the framed
 * hover text and clicks to handlers. The opener's Beginnings pointer is stored before the window
 * is shown. A layout button then goes through leaveForLayouts, which asks for permission, closes
 * the sheet and changes page, and only on success does the click handler start the wizard or
 * library. Handlers therefore copy that pointer to a local before anything closes the window.
 */
#include "uicommon/wellcome.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>

#include "state/dictionary.h"
#include "state/runstate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/commondialogs.h"
#include "uicommon/started.h"
#include "uicommon/uicommon.h"

namespace {
// The three ways to begin: caption on the button face, no text of its own.
ButtonBox *startButton(QWidget *parent, const char *name, const QString &caption, const QRect &r)
{
    auto *b = commondialogs::place<ButtonBox>(parent, name, r);
    b->setText(QString());
    b->setCaption(caption);
    b->borderWidth = 1;
    b->cornerWidth = b->cornerHeight = 5;
    return b;
}

commondialogs::LabelStyle textStyle(const QFont &font, const QColor &colour)
{
    return {.font = font, .colour = colour, .align = Qt::AlignHCenter | Qt::AlignTop, .wrap = true};
}
} // namespace

// Looks the text up by a button's object name, so these literals must match the names the
// constructor gives. An unknown name yields an empty string. Paragraphs are parted by carriage
// returns, which the caller converts before display.
QString wellcome::hoverText(const QString &button)
{
    const QString cr(QLatin1Char('\r'));
    if (button == QLatin1String("creaBtn"))
        return QStringLiteral("Create a new label layout to print or edit.") + cr + cr
               + QStringLiteral("To add items to the built in database and use on your label click the Main button.");
    if (button == QLatin1String("openBtn"))
        return QStringLiteral("Open an existing label layout to print or edit.") + cr + cr
               + QStringLiteral("To add items to the built in database and use on your label click the Main button.");
    if (button == QLatin1String("mainBtn"))
        return QStringLiteral("Go to the main menu.") + cr + QStringLiteral("Create items, manage labels, etc.") + cr
               + cr + QStringLiteral("You can also set preferences.") + cr
               + QStringLiteral("import data and print Labels.");
    return {};
}

wellcome::wellcome(QWidget *parent)
    : SingleWindow(parent, {.name = "wellcome", .size = {564, 396}, .outline = false})
{
    QWidget *body = commondialogs::addPanel(this, "Rectangle2", QRect(0, 0, 564, 396), Qt::white);

    m_create = startButton(body, "creaBtn", QStringLiteral("Create Label Layout"), QRect(39, 253, 163, 32));
    m_main = startButton(body, "mainBtn", QStringLiteral("Main Menu"), QRect(39, 341, 163, 32));
    m_open = startButton(body, "openBtn", QStringLiteral("Open Label Layout"), QRect(39, 297, 163, 32));

    Canvas *logo = commondialogs::place<Canvas>(body, "Canvas2", QRect(44, 75, 150, 150));
    connect(logo, &Canvas::Paint, this, [logo](QPainter *g) {
        // The picture is fetched on each paint and scaled to the canvas, 150 by 150 here. When it
        // is null the handler draws nothing.
        const QPixmap pic = commondialogs::picture(QStringLiteral("tgIconNewSmall.png"));
        if (pic.isNull())
            return;
        g->setRenderHint(QPainter::SmoothPixmapTransform);
        g->drawPixmap(QRect(0, 0, logo->width(), logo->height()), pic, pic.rect());
    });

    const QString cr(QLatin1Char('\r'));
    const QFont arial12 = uicommon::font(QStringLiteral("Arial"), 12);
    m_intro = commondialogs::addLabel(
        body, "Label1",
        commondialogs::linesForDisplay(
            QStringLiteral("Tagora is a complete labelling solution for the creation and printing of Labels.") + cr
            + cr + QStringLiteral("Tagora works with thermal label printers.") + cr + cr
            + QStringLiteral("Please choose an option below to get started.")),
        QRect(232, 83, 274, 147), textStyle(arial12, Qt::black));

    // Created before Label2, its sibling in the same panel, so the text stacks above the frame.
    // Label2 spans x 252 to 506 inside the frame's 232 to 526, which leaves 20 pixels on either
    // side.
    Canvas *frame = commondialogs::place<Canvas>(body, "RoundRectangle1", QRect(232, 245, 294, 131));
    connect(frame, &Canvas::Paint, this, [frame](QPainter *g) {
        g->setRenderHint(QPainter::Antialiasing);
        const QRect r = frame->rect();
        // The fill comes first; done after the outline, it would paint over the two-pixel border,
        // which lies inside the same rectangle.
        uicommon::fillRoundRect(*g, r, 16, 16, Qt::white);
        uicommon::drawRoundRect(*g, r, 16, 16, QColor(125, 175, 236), 2);
    });

    m_hover = commondialogs::addLabel(body, "Label2", QString(), QRect(252, 264, 254, 98),
                                      textStyle(arial12, Qt::black));

    QWidget *header = commondialogs::addPanel(this, "Rectangle3", QRect(-1, 0, 565, 60), QColor(50, 123, 188));
    commondialogs::LabelStyle titleStyle = textStyle(uicommon::font(QStringLiteral("Arial"), 20, true), Qt::white);
    titleStyle.wrap = false;
    // Coordinates are relative to the header panel: (565 - 265) / 2 = 150 centres the title box
    // across it.
    m_title = commondialogs::addLabel(header, "StaticText1", QStringLiteral("Welcome To Tagora"),
                                      QRect(150, 20, 265, 24), titleStyle);

    m_atLaunch = commondialogs::place<QCheckBox>(this, "CheckBox1", QRect(20, 461, 210, 20),
                                                 QStringLiteral("Show At Launch"));
    // Ticked before the toggled handler is connected below, so building the window does not write
    // the preference.
    m_atLaunch->setChecked(true);
    m_atLaunch->setVisible(false);
    // Enter and Leave of the tick box reach this window through eventFilter, which drives the help
    // pop-up.
    m_atLaunch->installEventFilter(this);

    m_quit = startButton(this, "btnQuit", QStringLiteral("Quit"), QRect(501, 452, 80, 22));
    m_quit->setVisible(false);

    for (ButtonBox *b : {m_create, m_open, m_main}) {
        // Captured by value, so each button's handler keeps its own lookup key for hoverText.
        const QString name = b->objectName();
        connect(b, &ButtonBox::MouseEnter, this, [this, name] {
            m_hover->setText(commondialogs::linesForDisplay(hoverText(name)));
        });
        connect(b, &ButtonBox::MouseExit, this, [this] { m_hover->setText(QString()); });
    }
    // The beginnings are read when the button acts: the window may close
    // (and go) within leaveForLayouts.
    connect(m_create, &ButtonBox::Action, this, [this] {
        Beginnings *begin = m_begin;
        // The test of begin is needed as well: leaveForLayouts returns true when there are no
        // beginnings, and the click then ends with the window closed.
        if (leaveForLayouts() && begin)
            begin->showNewLayoutWizard();
    });
    connect(m_open, &ButtonBox::Action, this, [this] {
        Beginnings *begin = m_begin;
        if (leaveForLayouts() && begin)
            begin->showLayoutLibrary();
    });
    connect(m_main, &ButtonBox::Action, this, &wellcome::closeWithHelp);
    connect(m_atLaunch, &QCheckBox::toggled, this, [](bool ticked) {
        init::prefsdictionary.setValue(QStringLiteral("choicesscreen"),
                                       ticked ? QStringLiteral("true") : QStringLiteral("false"));
    });
    connect(m_quit, &ButtonBox::Action, this, &wellcome::btnQuit_Action);
}

// Replaces the beginnings on whatever window instance() returns, so a window already open switches
// to the latest opener's. The pointer is not owned here and must stay valid for as long as a
// button can use it.
wellcome *wellcome::showWithinMain(Beginnings *begin)
{
    wellcome *w = instance();
    w->m_begin = begin;
    w->showWithin(commondialogs::mainWindow());
    return w;
}

void wellcome::offerAtStartup(Beginnings *begin)
{
    // The key's presence is tested first, so Bool is asked only for a stored value. A missing key
    // shows the window; a stored False does not.
    if (!init::prefsdictionary.HasKey(QStringLiteral("startedg"))
        || init::prefsdictionary.Bool(QStringLiteral("startedg")))
        showWithinMain(begin);
}

// Permission is asked before closing, because a refusal must leave the window open. With page 8
// allowed, the window closes and the result is whatever dobuttons(8) returns; without beginnings
// it closes and returns true.
bool wellcome::leaveForLayouts()
{
    // Read before the window closes (and goes).
    Beginnings *begin = m_begin;
    // A level that refuses the layouts page leaves the window as it is.
    if (begin && !begin->navigation().pageAllowed(8))
        return false;
    // From here on only the local begin may be used, since the window may already be gone.
    closeWithHelp();
    // A record on the page shown that could not be stored stays there with
    // its edits and title (the refusal was said): nothing opens over it.
    return !begin || begin->navigation().dobuttons(8);
}

void wellcome::closeWithHelp()
{
    helpPop::closeIfOpen();
    closeWindow();
}

// Puts the pop-up 30 pixels right of the window, vertically centred on the tick box. With the
// window at (200, 100) and 564 wide, the box at y 461 and 20 high, and a pop-up 61 high, left is
// 794 and top is 100 + 461 + 10 - 30.5 = 540.5, cut to 540. Dividing by 2.0 keeps the halves until
// that final cut.
void wellcome::CheckBox1_MouseEnter()
{
    helpPop *pop = helpPop::instance();
    const int left = x() + width() + 30;
    const double top = y() + m_atLaunch->y() + m_atLaunch->height() / 2.0 - pop->height() / 2.0;
    pop->move(left, int(top));
    pop->helpTxt()->setText(QStringLiteral("Show this window when Tagora launches"));
    pop->show();
}

void wellcome::CheckBox1_MouseExit() { helpPop::closeIfOpen(); }

void wellcome::btnQuit_Action()
{
    closeWindow();
    init::quitApplication(0);
}

// Reacts to the pointer but does not consume the event itself: every event, handled or not, goes
// on to the base class, whose answer is returned.
bool wellcome::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_atLaunch) {
        if (e->type() == QEvent::Enter)
            CheckBox1_MouseEnter();
        else if (e->type() == QEvent::Leave)
            CheckBox1_MouseExit();
    }
    return CommonWindow::eventFilter(watched, e);
}
