// The camera plugin (libhxcamera.so): the default camera through Qt
// Multimedia, QCamera on the default video input, a QMediaCaptureSession
// showing it in a QVideoWidget and taking stills with QImageCapture.
#include "devices/camerabackend.h"

#include <QObject>

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoWidget>

namespace devices {

namespace {

// Runs the default video input as a camera backend: start() builds the camera, the still capture
// and the preview and ties them to one session, capture() asks for a still, and stop() ends both.
// Results come back through Qt signals, and m_waiting decides where they go: a picture is passed
// to stillTaken() only while one is awaited, and a failure becomes an empty still or a stopped()
// report. m_stopping marks a stop asked for by the program, so that its side effects are not
// reported as failures. capture() needs a successful start() first.
class QtCamera : public QObject, public CameraBackend {
public:
    QtCamera(QObject *parent, CameraEvents &events) : QObject(parent), m_events(events) {}

    bool start(QWidget *area) override
    {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull()) {
            m_error = QStringLiteral("No camera is connected.");
            return false;
        }
        m_camera = std::make_unique<QCamera>(device);
        m_still = std::make_unique<QImageCapture>();
        m_session.setCamera(m_camera.get());
        m_session.setImageCapture(m_still.get());
        if (area) {
            m_view = new QVideoWidget(area);
            m_view->setObjectName(QStringLiteral("cameraPreview"));
            m_view->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
            m_view->setGeometry(area->rect());
            m_view->show();
            m_session.setVideoOutput(m_view);
        }
        QObject::connect(m_camera.get(), &QCamera::errorOccurred, this,
                         [this](QCamera::Error, const QString &text) { fail(text); });
        // A device that goes away can stop the camera without an error.
        QObject::connect(m_camera.get(), &QCamera::activeChanged, this, [this](bool active) {
            // Inactive counts as a failure only after the camera has been active once and while
            // stop() is not the cause.
            if (active)
                m_wasActive = true;
            else if (m_wasActive && !m_stopping)
                fail(QString());
        });
        QObject::connect(m_still.get(), &QImageCapture::imageCaptured, this, [this](int, const QImage &image) {
            if (!m_waiting)
                return;
            // Cleared before the report, because the receiver may call back into stop() or
            // capture() from it.
            m_waiting = false;
            m_events.stillTaken(image);
        });
        QObject::connect(m_still.get(), &QImageCapture::errorOccurred, this,
                         [this](int, QImageCapture::Error, const QString &text) { fail(text); });
        m_stopping = false;
        m_camera->start();
        // QCamera::start() returns nothing, so an immediate failure shows only here; later ones
        // arrive through errorOccurred.
        if (m_camera->error() != QCamera::NoError) {
            m_error = m_camera->errorString();
            stop();
            return false;
        }
        return true;
    }

    bool capture() override
    {
        if (!m_camera) {
            m_error = QStringLiteral("No camera is connected.");
            return false;
        }
        if (m_waiting) {
            m_error = QStringLiteral("A picture is already being taken.");
            return false;
        }
        if (!m_camera->isActive()) {
            if (m_error.isEmpty())
                m_error = QStringLiteral("The camera is not running.");
            return false;
        }
        // Set before the request, so that an answer arriving during the call is not dropped as
        // unasked for.
        m_waiting = true;
        if (m_still->capture() < 0) {
            m_waiting = false;
            m_error = m_still->errorString().isEmpty() ? QStringLiteral("The camera refused to take the picture.")
                                                       : m_still->errorString();
            return false;
        }
        return true;
    }

    void stop() override
    {
        m_waiting = false;
        // Must precede the camera's stop(), whose activeChanged(false) would otherwise reach
        // fail().
        m_stopping = true;
        if (m_camera)
            m_camera->stop();
        // The session lets go of the view before it is deleted. With no view both steps do
        // nothing, so stop() may be repeated.
        m_session.setVideoOutput(nullptr);
        delete m_view;
        m_view = nullptr;
    }

    QString error() const override { return m_error; }

    ~QtCamera() override { stop(); }

private:
    // Every failure reaches the window: the still on its way ends empty, or
    // else the window hears the camera stopped.
    void fail(const QString &text)
    {
        // One breakdown can signal twice, an error and then inactive. If the receiver calls stop()
        // on the first report, the second ends here.
        if (m_stopping)
            return;
        // Stored before either report, since the receiver may read error() while handling it.
        m_error = text.isEmpty() ? QStringLiteral("The camera stopped.") : text;
        if (m_waiting) {
            m_waiting = false;
            m_events.stillTaken(QImage());
        } else {
            m_events.stopped(m_error);
        }
    }

    CameraEvents &m_events;
    // The session goes first, before what it points at.
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_still;
    QMediaCaptureSession m_session;
    QVideoWidget *m_view = nullptr;
    QString m_error;
    bool m_waiting = false;
    bool m_wasActive = false;
    bool m_stopping = false;
};

} // namespace
} // namespace devices

// The caller owns the result although it also has a QObject parent: deleting it first takes it off
// the parent's list of children.
extern "C" Q_DECL_EXPORT devices::CameraBackend *hx_camera_backend_new(QObject *parent,
                                                                       devices::CameraEvents &events)
{
    return new devices::QtCamera(parent, events);
}
