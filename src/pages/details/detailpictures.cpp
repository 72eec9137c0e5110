// The picture wells of the details pages: the item well (Canvas8) with its
// buttons, menu, keys, drop and the Edit menu's Paste; the user and location
// wells (Canvas11, Canvas12), which take a picture from a file when clicked.
// A well draws its record's picture slot afresh at every paint; a change
// marks the record edited and is stored with the record when it is saved.
#include "pages/details/detailpages.h"
#include "pages/details/steps.h"

#include "uicommon/drawutils.h"
#include "devices/camwindow.h"
#include "state/runstate.h"
#include "state/wiring.h"
#include "mainwindow/mainwindow.h"
#include "records/commit.h"
#include "records/datastore.h"
#include "records/picturedecode.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QtDebug>

namespace details {

namespace {

class OpenDialog : public PictureFileChooser {
public:
    QString choosePicture() override
    {
        // Every file type: whatever the toolkit cannot read is said to be
        // unsupported afterwards.
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString());
    }
};

wiring::Slot<PictureFileChooser> &chooserSlot()
{
    return wiring::slotOf<PictureFileChooser, OpenDialog, "details::PictureFileChooser">();
}

PictureFileChooser &chooser() { return chooserSlot().get(); }

// Pictures beyond this many dots are refused before they are decoded: a
// header may claim any size.
constexpr qint64 kMostDots = qint64(12000) * 12000;

const QString kUnsupported = QStringLiteral("This format is not supported");

// A picture past kMostDots is refused before it is decoded; the person is
// told its size and the bound, so that it can be made smaller, rather than
// that its kind of picture is unknown.
bool pictureTooLarge(const QString &path)
{
    const QSize size = QImageReader(path).size();
    if (!size.isValid() || qint64(size.width()) * size.height() <= kMostDots)
        return false;
    ui::msgbox(QStringLiteral("The picture is %1 x %2 dots, too large to be taken (at most 144 million dots, "
                              "12000 x 12000). Make it smaller and choose it again.")
                   .arg(size.width())
                   .arg(size.height()));
    return true;
}

// A file chosen and then moved or deleted before it was read (a download
// folder cleared, a memory card taken out) has no format to speak of: the
// person is told the file is gone, not that its kind of picture is unknown.
bool chosenFileIsThere(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    ui::msgbox(QStringLiteral("The file \"%1\" could not be found. It may have been moved or deleted; "
                              "choose the picture again.")
                   .arg(QDir::toNativeSeparators(path)));
    return false;
}

// The toolkit's readers refuse to allocate more than its allocation limit
// (128 MB, some 33 million dots at four bytes a dot), and a phone's
// 48-megapixel photo needs more. A picture within kMostDots is read whole
// with the limit raised, for this one read, to what its dots can take
// (eight bytes a dot covers the 16-bit formats); the limit is set back
// afterwards, so every other reader keeps its bound.
class AllocationFor {
public:
    explicit AllocationFor(const QSize &size) : m_before(QImageReader::allocationLimit())
    {
        if (m_before <= 0 || !size.isValid())
            return;
        const qint64 megabytes = (qint64(size.width()) * size.height() * 8 + (1 << 20) - 1) >> 20;
        if (megabytes > m_before) {
            QImageReader::setAllocationLimit(int(megabytes));
            m_raised = true;
        }
    }
    ~AllocationFor()
    {
        if (m_raised)
            QImageReader::setAllocationLimit(m_before);
    }
    AllocationFor(const AllocationFor &) = delete;
    AllocationFor &operator=(const AllocationFor &) = delete;

private:
    int m_before;
    bool m_raised = false;
};

mainwin::main &win() { return mainwin::instance(); }

void redraw(QWidget *well)
{
    if (well)
        well->update();
}

// Level 5 or the "readonly" preference: the pictures are not changed.
bool readOnly() { return datastore::readonlymode(); }

void emptyItemWell()
{
    if (readOnly())
        return;
    datastore::CurrentPicture = QImage();
    win().update = 1;
    redraw(win().Canvas8());
}

void itemFromFile()
{
    if (readOnly())
        return;
    const QString path = chooser().choosePicture();
    if (path.isEmpty() || !chosenFileIsThere(path) || pictureTooLarge(path))
        return;
    takeItemPicture(readPicture(path));
}

// The user (slot 2) or location (slot 3) well's click: a picture from a file.
void userFromFile(QImage &slot, QWidget *well)
{
    if (readOnly())
        return;
    const QString path = chooser().choosePicture();
    if (path.isEmpty() || !chosenFileIsThere(path) || pictureTooLarge(path))
        return;
    const QImage picture = userPicture(readPicture(path));
    if (picture.isNull()) {
        ui::msgbox(kUnsupported);
        return;
    }
    slot = picture;
    win().update = 1;
    redraw(well);
}

// The well menu's Paste Image: the picture on the clipboard; else a picture
// file copied in a file manager, which comes as the file's address and is
// taken as if it were chosen; else the person is told there is nothing to
// paste, the menu row having done nothing they could see.
void pasteIntoItemWell()
{
    if (readOnly())
        return;
    const QClipboard *board = QGuiApplication::clipboard();
    const QImage pasted = board ? board->image() : QImage();
    if (!pasted.isNull()) {
        takeItemPicture(pasted);
        return;
    }
    const QMimeData *data = board ? board->mimeData() : nullptr;
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (chosenFileIsThere(path) && !pictureTooLarge(path))
            takeItemPicture(readPicture(path));
        return;
    }
    ui::msgbox(QStringLiteral("There is no picture on the clipboard to paste. Copy a picture first, or choose "
                              "Image From File."));
}

// The item well's own menu, and the row chosen from it.
void wellMenuChosen(const QString &chosen)
{
    if (chosen.compare(QLatin1String("Image From File"), Qt::CaseInsensitive) == 0) {
        itemFromFile();
    } else if (chosen.compare(QLatin1String("Paste Image"), Qt::CaseInsensitive) == 0) {
        pasteIntoItemWell();
    } else if (chosen.compare(QLatin1String("Image From Camera"), Qt::CaseInsensitive) == 0) {
        if (!readOnly())
            devices::showCamwindow();
    } else if (chosen.compare(QLatin1String("Remove Image"), Qt::CaseInsensitive) == 0) {
        emptyItemWell();
    }
}

void drawCentred(QPainter &g, const QSize &size, const QString &text, int baseline)
{
    const int width = g.fontMetrics().horizontalAdvance(text);
    g.drawText((size.width() - width) / 2, baseline, text);
}

} // namespace

QImage pastedPicture()
{
    const QClipboard *board = QGuiApplication::clipboard();
    const QImage pasted = board ? board->image() : QImage();
    if (!pasted.isNull())
        return pasted;
    const QMimeData *data = board ? board->mimeData() : nullptr;
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!chosenFileIsThere(path) || pictureTooLarge(path))
            return {};
        const QImage picture = readPicture(path);
        if (picture.isNull())
            ui::msgbox(kUnsupported);
        return picture;
    }
    return {};
}

void setPictureFileChooser(PictureFileChooser *c) { chooserSlot().install(c); }

QImage readPicture(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    // A file cut short (a download stopped half-way, a copy from a card
    // taken out too soon) decodes as far as its bytes go: the rest of the
    // picture came out grey, and was stored over the record's picture
    // without a word as if it were whole. Its frame is checked first, as a
    // stored picture's is; the caller says the file cannot be taken, and
    // the well keeps the picture it had.
    {
        QFile file(path);
        if (file.size() <= datastore::kMaxPictureFileBytes && file.open(QIODevice::ReadOnly)) {
            const QString damaged = datastore::pictureFrameProblem(file.readAll());
            if (!damaged.isEmpty()) {
                qWarning().noquote() << QStringLiteral("The picture file %1 was not taken: %2").arg(path, damaged);
                return {};
            }
        }
    }
    QImageReader reader(path);
    // A camera writes a photo held upright as its sensor saw it, on its
    // side, and tags how it is to be turned; the labels turn it by that tag,
    // and so does the well, or the record would keep it on its side.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMostDots)
        return {};
    const AllocationFor room(size);
    QImage picture = reader.read();
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return {};
    return picture;
}

bool takeItemPicture(const QImage &source)
{
    if (readOnly())
        return false;
    const QImage fitted = source.isNull() ? QImage() : MainMod::ResizeToFit(source, 150, 150);
    if (fitted.isNull()) {
        // The stored picture stays: an unreadable file is no reason to lose it.
        ui::msgbox(kUnsupported);
        return false;
    }
    datastore::CurrentPicture = fitted;
    win().update = 1;
    redraw(win().Canvas8());
    return true;
}

QImage userPicture(const QImage &source)
{
    if (source.isNull())
        return {};
    QSize target = source.size();
    if (target.width() > 150) {
        const double f = target.width() / 150.0;
        target = QSize(int(target.width() / f), qMax(1, int(target.height() / f)));
    }
    QImage picture(target, QImage::Format_RGB16);
    picture.fill(Qt::white);
    QPainter g(&picture);
    // Averaged down, as the item well's picture is (MainMod::ResizeToFit).
    g.drawImage(QPoint(0, 0), source.size() == target ? source : MainMod::averagedDown(source, target));
    g.end();
    return picture;
}

void drawWell(QPainter &g, const QSize &size, const QImage &picture, bool item)
{
    // The well paints over the page's own background, which Qt has already
    // drawn: clearing it to transparent would show as black on a window
    // without an alpha channel.
    g.save();
    if (!picture.isNull()) {
        const QImage fitted = MainMod::ResizeToFit(picture, size.width(), size.height());
        g.drawImage((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2, fitted);
    } else {
        g.setPen(Qt::black);
        g.setBrush(Qt::NoBrush);
        g.drawRect(0, 0, size.width() - 1, size.height() - 1);
        if (init::userlevel < 5) {
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(10);
            g.setFont(font);
            if (item) {
                drawCentred(g, size, QStringLiteral("No Image"), 25);
            } else {
                drawCentred(g, size, QStringLiteral("Click here to"), 25);
                drawCentred(g, size, QStringLiteral("add a picture"), 40);
            }
        }
    }
    g.restore();
}

bool wellMenu(QContextMenuEvent *event)
{
    QMenu menu;
    for (const char *row : {"Image From File", "Image From Camera", "Paste Image", "Remove Image"})
        menu.addAction(QString::fromLatin1(row));
    if (QAction *chosen = uicommon::runPopupMenu(&menu, event->globalPos()))
        wellMenuChosen(chosen->text());
    return true;
}

void Page::connectPictures()
{
    if (Canvas8) {
        // The well takes dropped files.
        Canvas8->setAcceptDrops(true);
        // Its menu comes through the page's event filter.
        Canvas8->installEventFilter(this);
        connect(Canvas8, &Canvas::MouseDown, this, [c = Canvas8](int, int, bool *accept) {
            c->setFocus(Qt::MouseFocusReason);
            if (accept)
                *accept = false;
        });
        connect(Canvas8, &Canvas::Paint, this, [c = Canvas8](QPainter *g) {
            if (g)
                drawWell(*g, c->size(), datastore::CurrentPicture, true);
        });
        connect(Canvas8, &Canvas::KeyDown, this, [](const QString &key, bool *handled) {
            // Every key stops at the well; only the removal keys change it.
            if (handled)
                *handled = true;
            if (key == QString(QChar(uicommon::key::Backspace)) || key == QString(QChar(uicommon::key::Delete)))
                emptyItemWell();
        });
        connect(Canvas8, &Canvas::DropObject, this, [](const QString &dropped) {
            const QString path = dropped.section(QLatin1Char('\n'), 0, 0).trimmed();
            if (path.isEmpty() || !QFileInfo::exists(path) || readOnly() || pictureTooLarge(path))
                return;
            takeItemPicture(readPicture(path));
        });
        // A picture dragged out of another program's window comes as
        // picture data, with no file behind it.
        connect(Canvas8, &Canvas::DropPicture, this, [](const QImage &dropped) {
            if (!readOnly())
                takeItemPicture(dropped);
        });
    }
    if (ItemImageFileBtn)
        connect(ItemImageFileBtn, &ButtonBox::Action, this, [] { itemFromFile(); });
    if (ItemImgCamBtn)
        connect(ItemImgCamBtn, &ButtonBox::Action, this, [] {
            if (!readOnly())
                devices::showCamwindow();
        });
    if (ItemImgRemBtn)
        connect(ItemImgRemBtn, &ButtonBox::Action, this, [] { emptyItemWell(); });

    // The user and location wells: a press stays with the well, its release
    // takes a picture from a file.
    for (const std::pair<Canvas *, QImage *> &well : {std::pair<Canvas *, QImage *>{Canvas11, &datastore::currentpicture2},
                                                      std::pair<Canvas *, QImage *>{Canvas12, &datastore::currentpicture3}}) {
        Canvas *canvas = well.first;
        QImage *slot = well.second;
        if (!canvas)
            continue;
        connect(canvas, &Canvas::MouseDown, this, [](int, int, bool *accept) {
            if (accept)
                *accept = true;
        });
        connect(canvas, &Canvas::MouseUp, this, [slot, c = canvas](int, int) { userFromFile(*slot, c); });
        connect(canvas, &Canvas::Paint, this, [slot, c = canvas](QPainter *g) {
            if (g)
                drawWell(*g, c->size(), *slot, false);
        });
    }
}

} // namespace details
