// The camera factory and the file-fed stand-in.
#include "devices/camera.h"

#include "records/picturedecode.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace devices {

std::unique_ptr<Camera> openQtCamera(); // qtcamera.cpp

namespace {
CameraFactory &factory()
{
    static CameraFactory f;
    return f;
}
} // namespace

std::unique_ptr<Camera> openCamera() { return factory() ? factory()() : openQtCamera(); }

void setCameraFactory(CameraFactory f) { factory() = std::move(f); }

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
