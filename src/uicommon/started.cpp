#include "uicommon/started.h"
#include "state/yield.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>
#include <exception>

#include "state/dictionary.h"
#include "state/exceptions.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/commondialogs.h"
#include "uicommon/menukeys.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"


namespace {
// A file of a folder by name, matched ignoring letter case as the help
// folder's pages are named on every platform.
QString childIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return dir.filePath(name);
}
} // namespace

// ---- started ------------------------------------------------------------

started::started(QWidget *parent)
    : SingleWindow(parent, {.name = "started",
                            .title = QStringLiteral("Getting Started"),
                            .size = {906, 599},
                            .flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                     | Qt::WindowCloseButtonHint,
                            .outline = false})
{
    setWindowModality(Qt::NonModal);

    m_show = commondialogs::place<QCheckBox>(this, "CheckBox1", QRect(43, 560, 174, 24),
                                             QStringLiteral("Show At Startup"));
    m_show->setFont(uicommon::font(QStringLiteral("Arial"), 10, true));
    m_show->setChecked(false);

    m_viewer = commondialogs::place<QTextBrowser>(this, "HTMLViewer1", QRect(20, 33, 886, 514));
    m_viewer->setOpenLinks(true);
    m_viewer->setOpenExternalLinks(true);
    m_viewer->setFrameShape(QFrame::NoFrame);
    m_viewer->document()->setDocumentMargin(12);

    m_close = addButton("BevelButton1", QStringLiteral("Untitled"), QRect(785, 559, 105, 28));
    m_close->setCaption(QStringLiteral("Close"));
    // "Close" is the one control that keeps the "Show At Startup" choice:
    // Tab reaches it, and Space or Return there presses it, so the choice
    // can be kept from the keys alone.
    m_close->setFocusPolicy(Qt::TabFocus);
    connect(m_close, &ButtonBox::KeyDown, this, [this](const QString &key, bool *handled) {
        if (key == QLatin1String(" ") || key == QString(QChar(uicommon::key::Return)) ||
            key == QString(QChar(uicommon::key::Enter))) {
            *handled = true;
            m_close->push();
        }
    });
    // Only "Close" stores the tick.
    connect(m_close, &ButtonBox::Action, this, [this] {
        init::prefsdictionary.setValue(QStringLiteral("startedg"), m_show->isChecked());
        closeWindow();
    });
    // Once closed, the main window is redrawn.
    connect(this, &CommonWindow::closed, this, [] {
        if (QWidget *main = commondialogs::mainWindow())
            main->update();
    });
}

started *started::showWindow()
{
    started *w = instance();
    if (!w->isVisible())
        commondialogs::centreOver(w, commondialogs::mainWindow());
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void started::offerAtStartup(const QString &markerFile)
{
    const QVariant v = init::prefsdictionary.Lookup(QStringLiteral("startedg"), true);
    if (!Dictionary::boolOf(v))
        return;
    if (!markerFile.isEmpty() && QFileInfo::exists(markerFile)) {
        QFile::remove(markerFile);
        if (ui::askYesNo(QStringLiteral("Do you want Halvex to open an introduction window."),
                         QStringLiteral("Open Introduction Window?")))
            showWindow();
        else
            init::prefsdictionary.setValue(QStringLiteral("startedg"), false);
        return;
    }
    showWindow();
}

void started::Event_Open()
{
    // A missing "startedg" counts as its default, True; the page is loaded
    // in any case.
    m_show->setChecked(Dictionary::boolOf(init::prefsdictionary.Lookup(QStringLiteral("startedg"), true)));
    yielding::pump(10);
    loadhelp();
}

void started::loadhelp()
{
    try {
        loadhelpSteps();
    } catch (const std::exception &) {
        errors::logCaught("getting started help");
        ui::msgbox(QStringLiteral("exception"));
    }
}

void started::loadhelpSteps()
{
    const QString folder = commondialogs::defaultHelpFolder();
    if (folder.isEmpty()) {
        ui::msgbox(QStringLiteral("not found"));
        return;
    }
    const QString index = childIgnoringCase(folder, QStringLiteral("index.html"));
    if (!QFileInfo(index).isFile()) {
        ui::msgbox(QStringLiteral("file not found"));
        return;
    }
    QFile f(index);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray raw = f.readAll();
    f.close();
    yielding::pump(10);

    // The page names its own character set (UTF-8 when it names none).
    QStringDecoder decoder = QStringDecoder::decoderForHtml(raw);
    const QString html = decoder.isValid() ? decoder.decode(raw) : QString::fromUtf8(raw);
    // Relative links, pictures and style sheets resolve in the help folder.
    m_viewer->setSearchPaths({folder});
    m_viewer->document()->setBaseUrl(QUrl::fromLocalFile(QDir(folder).absolutePath() + QLatin1Char('/')));
    m_viewer->setHtml(html);
}

void started::closeRequested() { closeWindow(); }

void started::keyPressEvent(QKeyEvent *e)
{
    // The window stays in front of the main window without blocking it,
    // at start-up too: the program's Quit works from it as from there.
    if (uicommon::runQuitKeyOf(commondialogs::mainWindow(), e))
        return;
    SingleWindow::keyPressEvent(e);
}

void started::paintEvent(QPaintEvent *e)
{
    CommonWindow::paintEvent(e);
    QPainter g(this);
    g.setOpacity(uicommon::opacityFor(70));
    uicommon::drawLine(g, 0, 0, width(), 0, Qt::black);
    uicommon::drawLine(g, 0, height() - 50, width(), height() - 50, Qt::black);
}

// ---- helpPop ------------------------------------------------------------

// Floats over the program's windows without taking the focus.
helpPop::helpPop(QWidget *parent)
    : SingleWindow(parent, {.name = "helpPop",
                            .title = QStringLiteral("Info"),
                            .size = {233, 152},
                            .flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                     | Qt::WindowDoesNotAcceptFocus})
{
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_ShowWithoutActivating);

    commondialogs::addPanel(this, "Rectangle1", QRect(0, 2, 233, 150), Qt::white);
    m_text = commondialogs::addLabel(this, "helpTxt", QStringLiteral("HelpText"), QRect(9, 8, 215, 136),
                                     {.font = uicommon::font(QStringLiteral("Arial"), 14),
                                      .align = Qt::AlignCenter,
                                      .wrap = true});
}

void helpPop::paintEvent(QPaintEvent *e)
{
    CommonWindow::paintEvent(e);
    // A faint rule along the top, just above the white panel.
    QPainter g(this);
    g.setOpacity(uicommon::opacityFor(70));
    uicommon::drawLine(g, 0, 1, width(), 1, Qt::black);
}
