// The camera window as the item page's camera button opens it: with the
// file-fed camera, the still handed to the details page in view at Save
// (and only once there is a still), Cancel, a failed capture and no page;
// with the real Qt Multimedia backend (the camera plugin) on a machine
// without a camera, the button that says so and opens no window, and
// without the plugin, the button that says which file is missing.
#include "records/wireddatabases.h"

#include "app/menucommands.h"
#include "app/partlinks.h"
#include "devices/camera.h"
#include "devices/camwindow.h"
#include "platform/plugins.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/LimitedField.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

namespace {

// A camera backend that fails at one step, as a device does: it will not
// start, it stops after its preview started (unplugged, taken by another
// program), it refuses the capture, or it delivers no still.
class FailingCamera : public devices::Camera {
public:
    enum Step { Start, Running, Capture, Still };
    explicit FailingCamera(Step step) : m_step(step) {}
    bool start(QWidget *) override
    {
        if (m_step == Start) {
            m_error = QStringLiteral("The camera is in use by another program.");
            return false;
        }
        m_running = true;
        if (m_step == Running)
            QTimer::singleShot(20, this, [this] {
                if (!m_running)
                    return;
                m_running = false;
                m_error = QStringLiteral("The camera was unplugged.");
                emit failed(m_error);
            });
        return true;
    }
    bool capture() override
    {
        if (!m_running) {
            m_error = QStringLiteral("The camera is not running.");
            return false;
        }
        if (m_step == Capture) {
            m_error = QStringLiteral("The device refused the capture.");
            return false;
        }
        QTimer::singleShot(20, this, [this] {
            m_error = QStringLiteral("The device gave no picture.");
            emit captured(QImage());
        });
        return true;
    }
    void stop() override { m_running = false; }
    QString error() const override { return m_error; }

private:
    Step m_step;
    bool m_running = false;
    QString m_error;
};

// The camera the window opens, as the case makes it.
struct CameraFrom : devices::CameraMaker {
    std::function<std::unique_ptr<devices::Camera>()> make_;
    std::unique_ptr<devices::Camera> make() override { return make_(); }
};

class Camera : public bookingtest::WiredDatabases {
protected:
    void SetUp() override
    {
        if (!setUpWired())
            return;
        w().TabPanel1()->setPanelCount(std::max(9, w().TabPanel1()->panelCount()));
        preview = picture("preview.png", 64, 48, Qt::gray);
        still = picture("still.png", 320, 240, Qt::darkRed);
        useFiles({preview, still});
        datastore::CurrentPicture = QImage();
        datastore::currentpicture2 = QImage();
        datastore::currentpicture3 = QImage();
        w().update = 0;
        rec.ui.clear();
    }
    void TearDown() override
    {
        if (devices::camwindow::isOpen())
            delete devices::camwindow::instance();
        devices::cameramaker().install(nullptr);
        datastore::currentpicture2 = QImage();
        bookingtest::Databases::TearDown();
        mainwin::destroyInstance();
    }
    QString picture(const QString &name, int width, int height, Qt::GlobalColor colour)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        image.save(path);
        return path;
    }
    void useFiles(const QStringList &files, const QString &startError = {})
    {
        useCamera([files, startError] { return std::make_unique<devices::FileCamera>(files, startError); });
    }
    void useCamera(std::function<std::unique_ptr<devices::Camera>()> make)
    {
        maker.make_ = std::move(make);
        devices::cameramaker().install(&maker);
    }
    // The item page's camera button pressed.
    devices::camwindow *open()
    {
        w().TabPanel1()->setValue(4);
        w().ItemImgCamBtn()->push();
        return devices::camwindow::isOpen() ? devices::camwindow::instance() : nullptr;
    }
    bool take(devices::camwindow *c)
    {
        c->captureBtn()->push();
        return QTest::qWaitFor([this, c] { return !c->still().isNull() || !rec.ui.messages().isEmpty(); }, 5000);
    }

    QTemporaryDir dir;
    QString preview, still;
    CameraFrom maker;
};

TEST_F(Camera, SaveHandsTheStillToThePageInViewOnlyOnceItIsThere)
{
    devices::camwindow *c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->captureBtn()->isEnabled());
    EXPECT_FALSE(c->saveBtn()->isEnabled());
    // Nothing to save yet: no slot changes.
    c->saveBtn_Action();
    EXPECT_TRUE(devices::camwindow::isOpen());
    EXPECT_EQ(w().update, 0);

    ASSERT_TRUE(take(c));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(c->still().size(), QSize(320, 240));
    EXPECT_TRUE(c->saveBtn()->isEnabled());
    // One still per opening.
    EXPECT_FALSE(c->captureBtn()->isEnabled());

    // Opened for the item; the user page is in view when Save is pressed:
    // no one's picture, said, and the still kept in the open window.
    const QString item = w().Itemfield(0)->text();
    w().TabPanel1()->setValue(5);
    QPointer<devices::camwindow> open(c);
    c->saveBtn()->push();
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("This picture was taken for the item \"%1\". Show that item "
                                                            "again, then save the picture.")
                                                 .arg(item)});
    EXPECT_TRUE(datastore::currentpicture2.isNull());
    EXPECT_TRUE(datastore::CurrentPicture.isNull());
    EXPECT_EQ(w().update, 0);
    EXPECT_FALSE(open.isNull());

    // Back on the item it was taken for: the item's picture.
    w().TabPanel1()->setValue(4);
    c->saveBtn()->push();
    EXPECT_EQ(datastore::CurrentPicture.size(), QSize(320, 240));
    EXPECT_TRUE(datastore::currentpicture2.isNull());
    EXPECT_EQ(w().update, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 3000));
}

// A still taken and not yet saved is not lost at Quit without a word: the
// close asks, and No keeps the program, the camera window and its still.
TEST_F(Camera, QuitAsksBeforeAStillTakenAndNotSavedIsLost)
{
    devices::camwindow *c = open();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(take(c));
    QPointer<devices::camwindow> alive(c);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    EXPECT_FALSE(w().close());
    EXPECT_EQ(rec.ui.questions(),
              QStringList{"The picture taken with the camera has not been saved. Quit and lose it?"});
    EXPECT_TRUE(w().isVisible());
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(c->still().size(), QSize(320, 240));
    // Saved, nothing is left to ask about.
    c->saveBtn()->push();
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 3000));
    EXPECT_TRUE(devices::mayCloseWithCameraStill());
}

TEST_F(Camera, CancelAFailedCaptureAndNoPageChangeNothing)
{
    struct Case {
        const char *what;
        QStringList files;
        int pageAtSave; // -1: Cancel
        QString message;
    };
    const Case cases[] = {
        {"cancel", {preview, still}, -1, {}},
        {"no picture", {preview, dir.filePath("missing.png")}, 4, "The picture could not be taken: The camera gave no picture."},
        {"no page", {preview, still}, 0, "Show the item, user or location the picture is for, then save it."},
    };
    for (const Case &k : cases) {
        rec.ui.clear();
        useFiles(k.files);
        devices::camwindow *c = open();
        ASSERT_NE(c, nullptr) << k.what;
        ASSERT_TRUE(take(c)) << k.what;
        QPointer<devices::camwindow> alive(c);
        if (k.pageAtSave < 0) {
            c->cancelBtn()->push();
        } else {
            w().TabPanel1()->setValue(k.pageAtSave);
            if (c->saveBtn()->isEnabled())
                c->saveBtn()->push();
            else
                c->saveBtn_Action();
        }
        if (k.pageAtSave < 0)
            EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 3000)) << k.what;
        else
            QCoreApplication::sendPostedEvents();
        EXPECT_EQ(rec.ui.messages(), k.message.isEmpty() ? QStringList() : QStringList{k.message}) << k.what;
        EXPECT_TRUE(datastore::CurrentPicture.isNull()) << k.what;
        EXPECT_TRUE(datastore::currentpicture2.isNull()) << k.what;
        EXPECT_TRUE(datastore::currentpicture3.isNull()) << k.what;
        EXPECT_EQ(w().update, 0) << k.what;
        EXPECT_EQ(alive.isNull(), k.pageAtSave < 0) << k.what;
        if (alive)
            delete alive.data();
    }
}

TEST_F(Camera, ABusyCameraAndAWindowClosedMidCapture)
{
    useFiles({preview, still}, "The camera is in use by another program.");
    devices::camwindow *c = open();
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(rec.ui.messages(), QStringList{"The camera is in use by another program."});

    // Closed while the still is on its way: it goes nowhere.
    rec.ui.clear();
    useFiles({preview, still});
    c = open();
    ASSERT_NE(c, nullptr);
    QPointer<devices::camwindow> gone(c);
    c->captureBtn()->push();
    c->cancelBtn()->push();
    // The camera goes with its window, so nothing can come after that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 3000));
    EXPECT_FALSE(devices::camwindow::isOpen());
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_TRUE(datastore::CurrentPicture.isNull());
    EXPECT_EQ(w().update, 0);
}

// Each step of a backend that fails reaches the window as a message, and
// "Take Picture" is off once nothing more can be taken.
TEST_F(Camera, EveryFailureOfTheBackendIsSaid)
{
    struct Case {
        FailingCamera::Step step;
        QString message;
    };
    const Case cases[] = {
        {FailingCamera::Start, "The camera is in use by another program."},
        {FailingCamera::Running, "The camera was unplugged."},
        {FailingCamera::Capture, "The picture could not be taken: The device refused the capture."},
        {FailingCamera::Still, "The picture could not be taken: The device gave no picture."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(int(k.step));
        rec.ui.clear();
        useCamera([step = k.step] { return std::make_unique<FailingCamera>(step); });
        devices::camwindow *c = open();
        // A camera that will not start: the message, and no window.
        if (k.step == FailingCamera::Start) {
            EXPECT_EQ(c, nullptr);
            EXPECT_EQ(rec.ui.messages(), QStringList{k.message});
            continue;
        }
        ASSERT_NE(c, nullptr);
        // The preview runs until the camera fails on its own, then the user
        // presses the button.
        if (k.step == FailingCamera::Running)
            EXPECT_TRUE(QTest::qWaitFor([this] { return !rec.ui.messages().isEmpty(); }, 3000));
        if (c->captureBtn()->isEnabled())
            QTest::mouseClick(c->captureBtn(), Qt::LeftButton, {}, QPoint(5, 5));
        // The message, or the time out: the comparison below says which.
        (void)QTest::qWaitFor([this] { return !rec.ui.messages().isEmpty(); }, 2000);
        EXPECT_EQ(rec.ui.messages(), QStringList{k.message});
        EXPECT_FALSE(c->captureBtn()->isEnabled());
        EXPECT_FALSE(c->saveBtn()->isEnabled());
        EXPECT_TRUE(c->still().isNull());
        delete c;
    }
}

// No camera: the message says so and no empty camera window is left open
// behind it.
TEST_F(Camera, TheRealBackendWithoutACameraSaysSoAndOpensNoWindow)
{
    devices::cameramaker().install(nullptr);
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(rec.ui.messages(), QStringList{"No camera is connected."});
    QCoreApplication::processEvents();
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && qobject_cast<devices::camwindow *>(top)) << "the camera window is open";
    EXPECT_EQ(w().update, 0);
}

TEST_F(Camera, WithoutTheCameraPluginItSaysWhichFileIsMissing)
{
    devices::cameramaker().install(nullptr);
    QTemporaryDir empty;
    platform::setPluginFolders({empty.path()});
    const auto restore = qScopeGuard([] { platform::setPluginFolders({}); });
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().startsWith("The program's file libhxcamera.so is missing (looked for it in " +
                                                     empty.path()))
        << rec.ui.messages().first().toStdString();

    // With the plugin found again, the next opening reaches the camera.
    platform::setPluginFolders({});
    rec.ui.clear();
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(rec.ui.messages(), QStringList{"No camera is connected."});
}

} // namespace
