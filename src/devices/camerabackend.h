#pragma once
// The camera plugin's side of the camera (libhxcamera.so, which holds the Qt
// Multimedia code): a plain interface, so the plugin needs nothing of the
// program but this header, and the program loads Qt Multimedia and
// GStreamer only when a camera window opens.
//
// The program's Camera wraps it (camera.cpp): the two callbacks become the
// Camera's captured() and failed() signals.
#include <QImage>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace devices {

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    // As Camera's start(), capture(), stop() and error().
    virtual bool start(QWidget *area) = 0;
    virtual bool capture() = 0;
    virtual void stop() = 0;
    virtual QString error() const = 0;

    // Set by the program before start(), called on the event-loop thread.
    std::function<void(const QImage &)> captured;
    std::function<void(const QString &)> failed;
};

// The plugin's one entry point: a new backend for the computer's default
// camera whose QObjects are children of `parent` (so a wait that lets the
// camera through lets its parts through too).
using CameraBackendFactory = CameraBackend *(*)(QObject *parent);
inline constexpr const char *kCameraPlugin = "hxcamera";
inline constexpr const char *kCameraPluginEntry = "hx_camera_backend_new";

} // namespace devices
