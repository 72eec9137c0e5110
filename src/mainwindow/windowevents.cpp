// The main window's own events: opening, painting the band along the top,
// resizing, the backdrop and the four timers.
#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <exception>

#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/exceptions.h"
#include "state/runstate.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "uitable/eventwiring.h"
#include "mainwindow/pictures.h"
#include "mainwindow/services.h"
#include "thermaldriver/thermaldriver.h"
#include "thermalinstall/installwindow.h"
#include "db/backup.h"
#include "personality/personalitylinks.h"
#include "records/recordscreen.h"
#include "mainwindow/layoutsides.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/wellcome.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"

namespace databaseutils {
// Set when the window's Timer1 fires; nothing reads it.
int timeout = 0;
} // namespace databaseutils

namespace mainwin {

// ---- Services -------------------------------------------------------------------

namespace {

class NoApplication : public Application {
public:
    void loadprefs() override {}
    void closeapp() override { init::quitApplication(0); }
    void installHandlers(main &) override {}
};

struct AddedPages {
    std::vector<PagePart *> pages;
    int changes = 0;
};
AddedPages &added()
{
    static AddedPages a;
    return a;
}

// The personalities write the window's controls.
class WindowControls : public personality::MainControls {
public:
    QObject *control(const QString &name, int index) override
    {
        main &w = instance();
        return index < 0 ? w.ControlByName(name) : w.ControlByNameIndex(name, index);
    }
    void setBoxVisible(const QString &name, int index, bool visible) override
    {
        instance().withControl(name, index, [visible](QObject *box) { showBox(box, visible); });
    }
    void setItemBox(const QString &name, int index, const std::optional<QString> &type,
                    const std::optional<QStringList> &values) override
    {
        instance().withControl(name, index, [type, values](QObject *box) { fillItemBox(box, type, values); });
    }
};

} // namespace

void linkWindow()
{
    datastore::recordscreen().install(&recordScreen());
    wiring::installStatic<WindowControls>(personality::maincontrols());
    linkPrefsSide();
    linkLayoutSides();
}

wiring::Slot<Application> &application()
{
    return wiring::slotOf<Application, NoApplication, "mainwin::Application">();
}

void addPage(PagePart &page)
{
    AddedPages &a = added();
    if (std::find(a.pages.begin(), a.pages.end(), &page) != a.pages.end())
        return;
    a.pages.push_back(&page);
    ++a.changes;
}

void removePages()
{
    added().pages.clear();
    ++added().changes;
}

const std::vector<PagePart *> &pages() { return added().pages; }

int pagesChanged() { return added().changes; }

LayoutTable pagesTable(PageTable which)
{
    for (PagePart *page : added().pages)
        if (LayoutTable t = page->table(which); !t.isEmpty())
            return t;
    return {};
}

// ---- Open -----------------------------------------------------------------------

void main::Event_Open()
{
    // Each step may raise; the first error ends the opening quietly.
    try {
        application()->installHandlers(*this);
        for (PagePart *page : pages())
            page->installHandlers(*this);
        // The controls open first, in creation order, also those on pages
        // not shown yet (their Open fills them), once their handlers are in.
        // A page made later (when first shown) opens its controls then.
        m_controlsOpened = true;
        for (QObject *c : controlsInOrder())
            raiseOpen(c);
        // 1. Centre horizontally on the first screen; the top stays. On a
        // screen narrower than the window the centre lies left of the
        // screen, and the window opened with its left edge, the Back and
        // Menu buttons and the records' first column off it (and its close
        // box off the right): it then starts at the screen's left edge.
        // The screen's own left counts, so a first screen placed right of
        // another is the one the window opens on.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            move(area.x() + qMax(0, (area.width() - Width()) / 2), y());
        }
        // 2, 3. The preferences, then start-up is over for the data layer.
        application()->loadprefs();
        datastore::startingup = false;
        // 4, 5. The background colour and the backdrop.
        setAutoFillBackground(true);
        tilepic(nullptr, QStringLiteral("bgt"));
        // 6. The key codes for replaying scanned codes are the handheld
        // readers' constant table: nothing to fill.
        // 7. Label edition: no pop-up arrows on the two Preferences buttons.
        if (init::tagora == 1) {
            if (ButtonBox *b = Box2(5)) {
                b->popupMenu = false;
                b->update();
            }
            if (ButtonBox *b = Box3(5)) {
                b->popupMenu = false;
                b->Popup = false;
                b->update();
            }
        }
        // 8. The quick-start item offers the opposite of the current setting.
        const bool quickstartOff = init::prefsdictionary.HasKey(QStringLiteral("startedg")) &&
                                   !init::prefsdictionary.Bool(QStringLiteral("startedg"));
        setItemText(deactivatequickstart(), quickstartOff ? QStringLiteral("Turn On Quickstart Window")
                                                          : QStringLiteral("Turn Off Quickstart Window"));
        // 9. Label edition: the File menu loses its item at position 3 ("Print").
        if (init::tagora == 1) {
            if (QAction *file = FileMenu(); file && file->menu()) {
                const QList<QAction *> items = file->menu()->actions();
                if (items.size() > 3) {
                    file->menu()->removeAction(items.at(3));
                    delete items.at(3);
                }
            }
        }
        // 10, 11. The thermal printer backend and queues.
        ThermalDriver::checkpusb();
        if (init::tagora == 1) {
            // 12. Label edition without a thermal printer: offer to install
            // one, as the window opens, so the list is waited for.
            ThermalDriver::GetInstalledPrinters();
            if (ThermalDriver::korvanePrinters.isEmpty())
                printerinstall::showPrinterInstall(this);
        } else {
            // Nothing here needs the list yet: it is made while the window
            // shows, since the print system can take a while to answer, or to
            // say it is not running.
            ThermalDriver::GetInstalledPrintersLater();
        }
    } catch (...) {
        ui::tellCaught("main window open stopped");
    }
}

// ---- Backdrop ---------------------------------------------------------------------

namespace {
// A file of the folder by name, matching the name whatever its letter case.
QString fileIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (dir.exists(name))
        return dir.filePath(name);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}
} // namespace

QList<int> main::tilePositions(int surfaceWidth, int tileWidth)
{
    QList<int> xs;
    if (tileWidth <= 0) {
        // A picture without width makes no progress along the row: one copy.
        xs << 0;
        return xs;
    }
    for (int x = 0; x <= surfaceWidth; x += tileWidth)
        xs << x;
    return xs;
}

void main::tilepic(QPainter *g, const QString &name)
{
    try {
        const QString folder = init::prefolder;
        if (folder.isEmpty()) {
            // Without the folder the picture's file cannot be found either.
            ui::msgbox(QStringLiteral("Cannot create Preferences folder"));
            return;
        }
        if (!QDir(folder).exists())
            QDir().mkpath(folder);
        QPixmap picture;
        const QString file = fileIgnoringCase(folder, name + QStringLiteral(".jpg"));
        if (!file.isEmpty()) {
            QImageReader reader(file);
            reader.setAutoTransform(true);
            const QImage img = reader.read();
            if (img.isNull())
                return; // a picture that cannot be opened: no backdrop change
            picture = QPixmap::fromImage(img);
        } else {
            picture = pictures::get(QStringLiteral("paperBackdrop"));
        }
        if (picture.isNull())
            return;
        if (!g) {
            m_backdrop = picture;
            if (m_content)
                m_content->update();
            m_surfaceDrawers.removeAll(nullptr);
            for (QWidget *drawer : std::as_const(m_surfaceDrawers))
                drawer->update();
            return;
        }
        const int surfaceWidth = g->device() ? g->device()->width() : 0;
        for (int x : tilePositions(surfaceWidth, picture.width()))
            g->drawPixmap(x, 0, picture);
    } catch (...) {
        ui::tellCaughtLater("backdrop");
    }
}

// ---- Painting ------------------------------------------------------------------------

void main::paintContent(QPainter &g, const QRect &exposed)
{
    const int w = m_content->width(), h = m_content->height();
    // Clear to the window's background colour, then the backdrop (repeated
    // when the window is larger than the picture), then the band. A
    // backdrop without see-through pixels covers the white wholly, and the
    // band lies at the top: a field repainted lower down draws neither.
    if (m_backdrop.isNull() || m_backdrop.hasAlphaChannel())
        g.fillRect(0, 0, w, h, Qt::white);
    if (!m_backdrop.isNull())
        g.drawTiledPixmap(0, 0, w, h, m_backdrop);
    const int logoBottom = 10 + pictures::get(QStringLiteral("korvaLogo")).height();
    if (exposed.top() <= std::max({BandHeight, 60, logoBottom}))
        Event_Paint(g);
}

void main::paintSurfaceBeneath(QPainter &g, QWidget *child, const QRect &part)
{
    if (!child || !m_content || (child != m_content && !m_content->isAncestorOf(child)))
        return;
    if (!m_surfaceDrawers.contains(child))
        m_surfaceDrawers.append(child);
    const QPoint at = child->mapTo(m_content, QPoint(0, 0));
    g.save();
    g.translate(-at);
    paintContent(g, part.translated(at));
    g.restore();
}

void main::Event_Paint(QPainter &g)
{
    try {
        const int w = Width();
        g.save();
        g.fillRect(QRect(0, 0, w, BandHeight), QColor(0xFE, 0xFF, 0xCC));
        const QPixmap strip = pictures::get(QStringLiteral("paperStrip"));
        if (!strip.isNull())
            g.drawPixmap(QRect(-1, 0, w, 60), strip, strip.rect());
        const QPixmap logo = pictures::get(QStringLiteral("korvaLogo"));
        if (!logo.isNull())
            g.drawPixmap(w - logo.width() - 10, 10, logo);
        g.setOpacity(uicommon::opacityFor(70));
        g.setPen(QPen(QColor(0, 0, 0), 1));
        g.drawLine(0, 0, w, 0);
        g.drawLine(0, BandHeight, w, BandHeight);
        g.restore();
    } catch (...) {
        // Painting ends at the first error.
        ui::tellCaughtLater("main window paint");
    }
}

// ---- Resizing ----------------------------------------------------------------------------

void main::Event_Resized()
{
    // The controls have followed their locks by now; the label editor's
    // canvas also rebuilds its buffer and scroll ranges for its new size.
    kinds::PagePanel *panel = TabPanel1();
    if (!panel || panel->value() != 2)
        return;
    QWidget *canvas = qobject_cast<QWidget *>(ControlByName(QStringLiteral("canvas6")));
    if (canvas && canvas->metaObject()->indexOfMethod("Resizeit(int,int)") >= 0)
        QMetaObject::invokeMethod(canvas, "Resizeit", Q_ARG(int, canvas->width()), Q_ARG(int, canvas->height()));
}

// ---- Timers --------------------------------------------------------------------------------

void main::Timer1_Action() { databaseutils::timeout = 1; }

void main::Timer4_Action()
{
    if (kinds::Timer *t = Timer4())
        t->setMode(0);
    // Closing the window ends the application, so no new window is built.
    close();
}

void main::Timer3_Action()
{
    if (kinds::Timer *t = Timer3())
        t->setMode(0);
    if (init::tagora != 1)
        return;
    const bool show = !init::prefsdictionary.HasKey(QStringLiteral("startedg")) ||
                      init::prefsdictionary.Bool(QStringLiteral("startedg"));
    if (show)
        wellcome::showWithinMain(application()->layoutBeginnings());
}

void main::checkDailyTimer_Action()
{
    try {
        databaseutils::dbbackupprep(false);
    } catch (...) {
        errors::logCaught("thread");
        ui::msgbox(QStringLiteral("thread exception"));
    }
}

} // namespace mainwin
