#pragma once
// camwindow: the camera window. It shows the default camera's live picture,
// takes one still on "Take Picture", shows it, and on "Save Picture" hands
// it to the details page in view (item, user or location) as that record's
// picture, marking the record edited so the page's save stores it. The
// picture is for the record in view when the window opened: Save refuses
// while another record is shown. Built from its table; one at a time, not
// modal.
//
// Save Picture is enabled only once a still is there; a capture that fails
// says so. With no camera to use, the pages' buttons say why and the window
// does not open: it would have nothing to show or take.
#include <QDialog>
#include <QImage>
#include <QPointer>

#include <memory>

#include "uitable/tablewindow.h"

class ButtonBox;
class Canvas;

namespace datastore::recordkinds {
struct RecordKind;
}

namespace devices {

class Camera;

class camwindow : public QDialog, public tablewin::TableWindow {
    Q_OBJECT
public:
    // The open window, or a new one (its camera started); the caller shows it.
    static camwindow *instance();
    // Whether one is open.
    static bool isOpen();
    ~camwindow() override;

    QWidget *content() const override { return const_cast<camwindow *>(this); }
    QObject *windowObject() override { return this; }

    ButtonBox *captureBtn() const;
    ButtonBox *saveBtn() const;
    ButtonBox *cancelBtn() const;
    Canvas *Canvas1() const;
    // The still taken, null until one arrived.
    const QImage &still() const { return m_still; }
    // Whether its camera started when the window was made.
    bool cameraStarted() const { return m_started; }

    void captureBtn_Action();
    void saveBtn_Action();
    void cancelBtn_Action();

private:
    explicit camwindow(QWidget *parent = nullptr);
    void setUp();
    void imageCaptured(const QImage &still);
    void cameraFailed(const QString &why);

    std::unique_ptr<Camera> m_camera;
    QImage m_still;
    // The record in view when the window opened: its kind (none when no
    // details page was shown) and its id.
    const datastore::recordkinds::RecordKind *m_for = nullptr;
    QString m_forId;
    bool m_started = false;
    static QPointer<camwindow> s_open;
};

// Shows the camera window (the pages' "Camera" and "Image From Camera").
void showCamwindow();

// Whether the program may quit as far as the camera window goes: true when
// no still waits in it unsaved, else the user's answer to giving it up.
bool mayCloseWithCameraStill();

} // namespace devices
