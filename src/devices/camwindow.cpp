#include "devices/camwindow.h"

#include "devices/camera.h"
#include "records/datastore.h"
#include "records/displaykinds.h"
#include "records/recordscreen.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uitable/kinds.h"
#include "uitable/layoutrecord.h"
#include "ui/uiservice.h"

#include <QPainter>

namespace devices {

QPointer<camwindow> camwindow::s_open;

namespace {

using tablewin::control;
using tablewin::LayoutTable;

LayoutTable table()
{
    const int L = tablewin::LockLeft, T = tablewin::LockTop, R = tablewin::LockRight, B = tablewin::LockBottom;
    const auto button = [&](const char *name, int left, int top, const char *text) {
        return control(QStringLiteral("ButtonBox"), QString::fromLatin1(name))
            .at(left, top, 117, 28)
            .lock(R | B)
            .set(QStringLiteral("text"), QString::fromLatin1(text))
            .on({QStringLiteral("Action")});
    };
    LayoutTable t;
    t << control(QStringLiteral("Canvas"), QStringLiteral("Canvas1"))
             .at(20, 20, 645, 408)
             .lock(L | T | R | B)
             .on({QStringLiteral("Paint")})
      << button("captureBtn", 548, 436, "Take Picture") << button("saveBtn", 548, 470, "Save Picture")
      << button("cancelBtn", 419, 470, "Cancel")
      // A choice of camera: there is one camera, the default, so both stay
      // hidden as designed.
      << control(QStringLiteral("Label"), QStringLiteral("camLbl"))
             .at(20, 437, 100, 20)
             .hidden()
             .set(QStringLiteral("Text"), QStringLiteral("Select Camera:"))
      << control(QStringLiteral("PopupMenu"), QStringLiteral("camLst")).at(119, 438, 210, 20).hidden()
      // The still is drawn within a second of its arrival.
      << control(QStringLiteral("Timer"), QStringLiteral("Timer1"))
             .with({{"Mode", 2}, {"Period", 1000}})
             .on({QStringLiteral("Action")});
    return t;
}

// The still fitted into the canvas: scaled down in proportion when larger,
// centred.
void drawStill(QPainter &g, const QSize &area, const QImage &still)
{
    QSize size = still.size();
    if (size.width() > area.width() || size.height() > area.height())
        size = size.scaled(area, Qt::KeepAspectRatio);
    const QRect target(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(target, still);
}

} // namespace

camwindow::camwindow(QWidget *parent) : QDialog(parent), TableWindow(QStringLiteral("camwindow"), QSize(685, 508))
{
    setObjectName(QStringLiteral("camwindow"));
    setWindowTitle(QStringLiteral("iSight Import"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(685, 508);
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    build(table());
    saveBtn()->setEnabled(false);

    setHandler(QStringLiteral("Canvas1_Paint"), [this](tablewin::ControlEvent &e) {
        if (e.g && !m_still.isNull())
            drawStill(*e.g, Canvas1()->size(), m_still);
    });
    setHandler(QStringLiteral("Timer1_Action"), [this](tablewin::ControlEvent &) { Canvas1()->update(); });
    setHandler(QStringLiteral("captureBtn_Action"), [this](tablewin::ControlEvent &) { captureBtn_Action(); });
    setHandler(QStringLiteral("saveBtn_Action"), [this](tablewin::ControlEvent &) { saveBtn_Action(); });
    setHandler(QStringLiteral("cancelBtn_Action"), [this](tablewin::ControlEvent &) { cancelBtn_Action(); });
}

camwindow::~camwindow()
{
    if (m_camera)
        m_camera->stop();
}

camwindow *camwindow::instance()
{
    if (!s_open) {
        s_open = new camwindow(nullptr);
        // The window stays beside the main window, whose pages may change
        // while it is open: the record in view now is the one the picture
        // is taken for.
        s_open->m_for = datastore::recordkinds::byPage(datastore::recordscreen()->shownPage());
        if (s_open->m_for)
            s_open->m_forId = s_open->m_for->idText();
        s_open->setUp();
    }
    return s_open.data();
}

bool camwindow::isOpen() { return !s_open.isNull(); }

ButtonBox *camwindow::captureBtn() const { return single<ButtonBox>(QStringLiteral("captureBtn")); }
ButtonBox *camwindow::saveBtn() const { return single<ButtonBox>(QStringLiteral("saveBtn")); }
ButtonBox *camwindow::cancelBtn() const { return single<ButtonBox>(QStringLiteral("cancelBtn")); }
Canvas *camwindow::Canvas1() const { return single<Canvas>(QStringLiteral("Canvas1")); }

void camwindow::setUp()
{
    m_camera = openCamera();
    connect(m_camera.get(), &Camera::captured, this, &camwindow::imageCaptured);
    connect(m_camera.get(), &Camera::failed, this, &camwindow::cameraFailed);
    m_started = m_camera->start(Canvas1());
    if (!m_started) {
        captureBtn()->setEnabled(false);
        ui::msgbox(m_camera->error());
    }
}

void camwindow::captureBtn_Action()
{
    // One still per opening; without a running camera the button is off.
    if (!m_camera || !captureBtn()->isEnabled())
        return;
    captureBtn()->setEnabled(false);
    if (!m_camera->capture()) {
        m_camera->stop();
        ui::msgbox(QStringLiteral("The picture could not be taken: ") + m_camera->error());
    }
}

// The camera stopped while the window showed it: said, and nothing more
// can be taken (Cancel closes; a still already taken can still be saved).
void camwindow::cameraFailed(const QString &why)
{
    captureBtn()->setEnabled(false);
    m_camera->stop();
    ui::msgbox(why);
}

void camwindow::imageCaptured(const QImage &still)
{
    m_camera->stop();
    if (still.isNull()) {
        ui::msgbox(QStringLiteral("The picture could not be taken: ") + m_camera->error());
        return;
    }
    m_still = still;
    saveBtn()->setEnabled(true);
    Canvas1()->update();
}

void camwindow::saveBtn_Action()
{
    if (m_still.isNull())
        return;
    // The picture goes to the page in view, and only when that page shows
    // the record the window was opened for: saved onto whatever page the
    // user went to meanwhile, it would become another record's picture.
    // The still stays in the window until its record is shown again.
    const datastore::recordkinds::RecordKind *k =
        datastore::recordkinds::byPage(datastore::recordscreen()->shownPage());
    if (!k) {
        ui::msgbox(QStringLiteral("Show the item, user or location the picture is for, then save it."));
        return;
    }
    if (m_for && (k != m_for || k->idText() != m_forId)) {
        ui::msgbox(QStringLiteral("This picture was taken for the %1 \"%2\". Show that %1 again, then save the picture.")
                       .arg(QLatin1String(m_for->noun), m_forId));
        return;
    }
    k->picture() = m_still;
    datastore::screenState().update = 1;
    datastore::recordscreen()->pictureChanged(k->number);
    close();
}

void camwindow::cancelBtn_Action() { close(); }

void showCamwindow()
{
    camwindow *w = camwindow::instance();
    // Without a camera the window would show an empty preview and nothing
    // to take, after the message that said there was no camera: the
    // message is all the user gets.
    if (!w->cameraStarted()) {
        delete w;
        return;
    }
    w->show();
    w->raise();
}

bool mayCloseWithCameraStill()
{
    // A still is in the window only until Save puts it on its record (the
    // window closes then): one still there is one the user would lose.
    if (!camwindow::isOpen() || camwindow::instance()->still().isNull())
        return true;
    camwindow *c = camwindow::instance();
    if (!datastore::yesnobox(QStringLiteral("The picture taken with the camera has not been saved. Quit and lose it?"),
                             QStringLiteral("Quit"), c)) {
        c->raise();
        return false;
    }
    return true;
}

} // namespace devices
