#pragma once
// One camera as the program uses it: a live preview inside a widget, one
// still taken on request, stop. The still (or the reason there is none)
// arrives later through captured(), on the event-loop thread.
//
// openCamera() gives the computer's default camera through Qt Multimedia
// (the camera plugin, libhxcamera.so, loaded on the first use; without it
// the camera does not start and error() says why) unless a test installed a
// factory of its own; FileCamera is
// that stand-in: its preview and still are picture files, and it can be
// told to fail.
#include "state/wiring.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace devices {

class Camera : public QObject {
    Q_OBJECT
public:
    // Starts the preview filling area. False, with error() saying why, when
    // there is no camera to use (none connected, busy, refused).
    virtual bool start(QWidget *area) = 0;
    // Asks for one still. False (nothing asked, error() saying why) when the
    // camera is not running, refused the request or a still is already on
    // its way.
    virtual bool capture() = 0;
    // Stops the preview; a still on its way is dropped.
    virtual void stop() = 0;
    virtual QString error() const = 0;

Q_SIGNALS:
    // The still taken; a null image when the capture failed (error() says
    // why).
    void captured(const QImage &still);
    // The camera stopped working after start() (unplugged, taken by another
    // program, an error of the device) while no still was on its way; it
    // takes nothing more.
    void failed(const QString &why);
};

// Makes the camera a camera window opens: the computer's default camera
// unless a test installs a maker of its own.
class CameraMaker {
public:
    virtual ~CameraMaker() = default;
    virtual std::unique_ptr<Camera> make() = 0;
};
wiring::Slot<CameraMaker> &cameramaker();
std::unique_ptr<Camera> openCamera();

// A camera whose preview is the first file and whose stills are the files
// after it in turn (a single file is both), each read through the bounded
// picture reader. startError makes
// start() fail with that text; a file that is no picture makes its capture
// fail.
class FileCamera : public Camera {
    Q_OBJECT
public:
    explicit FileCamera(QStringList files, QString startError = {});
    bool start(QWidget *area) override;
    bool capture() override;
    void stop() override;
    QString error() const override { return m_error; }
    bool running() const { return m_running; }

private:
    QStringList m_files;
    QString m_error;
    bool m_running = false;
    bool m_waiting = false;
    int m_next = 0;
    QWidget *m_preview = nullptr;
};

} // namespace devices
