// The camera factory, the default camera through the camera plugin and the
// file-fed stand-in.
#include "devices/camera.h"

#include "devices/camerabackend.h"
#include "platform/plugins.h"
#include "records/picturedecode.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace devices {

namespace {

// The computer's default camera, through the camera plugin loaded on the
// first opening of a camera window. Without the plugin the camera does not
// start, and error() says why (the window shows it).
class PluginCamera : public Camera, private CameraEvents {
public:
    PluginCamera()
    {
        const auto make = reinterpret_cast<CameraBackendFactory>(
            platform::pluginSymbol(QString::fromLatin1(kCameraPlugin), kCameraPluginEntry, &m_error));
        if (!make)
            return;
        m_backend.reset(make(this, *this));
    }
    ~PluginCamera() override { m_backend.reset(); }
    bool start(QWidget *area) override { return m_backend && m_backend->start(area); }
    bool capture() override { return m_backend && m_backend->capture(); }
    void stop() override
    {
        if (m_backend)
            m_backend->stop();
    }
    QString error() const override { return m_backend ? m_backend->error() : m_error; }

private:
    void stillTaken(const QImage &still) override { emit captured(still); }
    void stopped(const QString &why) override { emit failed(why); }

    std::unique_ptr<CameraBackend> m_backend;
    QString m_error;
};
} // namespace

namespace {
class DefaultCamera : public CameraMaker {
public:
    std::unique_ptr<Camera> make() override { return std::make_unique<PluginCamera>(); }
};
} // namespace

wiring::Slot<CameraMaker> &cameramaker()
{
    return wiring::slotOf<CameraMaker, DefaultCamera, "devices::CameraMaker">();
}

std::unique_ptr<Camera> openCamera() { return cameramaker()->make(); }

FileCamera::FileCamera(QStringList files, QString startError) : m_files(std::move(files)), m_error(std::move(startError))
{
}

bool FileCamera::start(QWidget *area)
{
    if (!m_error.isEmpty() || m_files.isEmpty()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("No camera is connected.");
        return false;
    }
    if (area) {
        m_preview = new QLabel(area);
        m_preview->setObjectName(QStringLiteral("cameraPreview"));
        static_cast<QLabel *>(m_preview)->setPixmap(
            QPixmap::fromImage(datastore::readPictureFile(m_files.first()).image));
        m_preview->setGeometry(area->rect());
        m_preview->show();
    }
    m_running = true;
    return true;
}

bool FileCamera::capture()
{
    if (!m_running || m_waiting)
        return false;
    m_waiting = true;
    // The files after the first are the stills, in turn; a single file is
    // preview and still.
    const qsizetype stills = m_files.size() - 1;
    const QString file = stills > 0 ? m_files.at(1 + m_next++ % stills) : m_files.first();
    // As a device does: the still comes a moment later.
    QTimer::singleShot(20, this, [this, file] {
        if (!m_waiting)
            return;
        m_waiting = false;
        const QImage still = datastore::readPictureFile(file).image;
        if (still.isNull())
            m_error = QStringLiteral("The camera gave no picture.");
        emit captured(still);
    });
    return true;
}

void FileCamera::stop()
{
    m_running = false;
    m_waiting = false;
    delete m_preview;
    m_preview = nullptr;
}

} // namespace devices
