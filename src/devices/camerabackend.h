#pragma once
// The camera plugin's side of the camera (libhxcamera.so, which holds the Qt
// Multimedia code): a plain interface, so the plugin needs nothing of the
// program but this header, and the program loads Qt Multimedia and
// GStreamer only when a camera window opens.
//
// The program's Camera wraps it (camera.cpp): what the backend reports to
// CameraEvents becomes the Camera's captured() and failed() signals.
#include <QImage>
#include <QString>

class QObject;
class QWidget;

namespace devices {

// What a backend reports to the camera that made it, on the event-loop
// thread.
class CameraEvents {
public:
    // The still asked for by capture(); a null image when it failed.
    virtual void stillTaken(const QImage &still) = 0;
    // The camera stopped working while no still was on its way.
    virtual void stopped(const QString &why) = 0;

protected:
    ~CameraEvents() = default;
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    // As Camera's start(), capture(), stop() and error().
    virtual bool start(QWidget *area) = 0;
    virtual bool capture() = 0;
    virtual void stop() = 0;
    virtual QString error() const = 0;
};

// The plugin's one entry point: a new backend for the computer's default
// camera whose QObjects are children of `parent` (so a wait that lets the
// camera through lets its parts through too), reporting to `events` (which
// outlives it).
using CameraBackendFactory = CameraBackend *(*)(QObject *parent, CameraEvents &events);
inline constexpr const char *kCameraPlugin = "hxcamera";
inline constexpr const char *kCameraPluginEntry = "hx_camera_backend_new";

} // namespace devices
