/*
 * Turns a crash log left on disk into an e-mail the user may send. offerCrashLog() loads the log
 * into a hidden label and opens the window modally. The buttons record the choice in okayToSend
 * and hide the window; the closed signal then leads to finish(), which on consent packs recipient,
 * subject and body into a mailto link and hands it to the desktop. m_waiting marks a report still
 * to be finished, so one showing is handled once.
 */
#include "uicommon/BugReporter.h"
#include "state/yield.h"

#include "state/appstate.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>
#include <QTextEdit>
#include <QTextStream>
#include <QUrl>
#include <QVersionNumber>

#include "uicommon/Canvas.h"
#include "uicommon/commondialogs.h"
#include "uicommon/uicommon.h"

namespace {
// The line break body() puts between its parts; encodeURL() turns it into %0D.
const QChar CR(u'\r');

// The operating system in its usual dotted form; empty when unknown.
QString osVersion()
{
    const QString name = QSysInfo::prettyProductName();
    const QString kernel = QSysInfo::kernelVersion();
    if (name.isEmpty() && kernel.isEmpty())
        return {};
    if (kernel.isEmpty())
        return name;
    // With kernel type linux and version 6.1.0, the name is followed by " (linux 6.1.0)".
    return name + QStringLiteral(" (") + QSysInfo::kernelType() + QLatin1Char(' ') + kernel + QLatin1Char(')');
}

// The processor: its architecture and, where the system tells, its model.
QString cpuType()
{
    QString cpu = QSysInfo::currentCpuArchitecture();
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.startsWith(QLatin1String("model name"))) {
                // Takes everything after the first colon, so a model text with colons of its own
                // stays whole.
                const QString model = line.section(QLatin1Char(':'), 1).trimmed();
                if (!model.isEmpty())
                    cpu += QStringLiteral(" (") + model + QLatin1Char(')');
                // The file repeats this entry for each logical processor; the first is enough.
                break;
            }
        }
    }
    return cpu;
}
} // namespace

// A movable modal window with a title and no close button.
BugReporter::BugReporter(QWidget *parent)
    : CommonWindow(parent, {.name = "BugReporter",
                            .title = QStringLiteral("Oops! There appears to be a problem"),
                            .size = {480, 288},
                            .flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
                            .outline = false})
{
    auto *icon = commondialogs::place<Canvas>(this, "iconCanvas", QRect(20, 19, 32, 32));
    connect(icon, &Canvas::Paint, this, [this](QPainter *g) {
        // Fetched at each paint, so the icon follows the style in use at that time.
        const QIcon caution = style()->standardIcon(QStyle::SP_MessageBoxWarning);
        g->drawPixmap(0, 0, caution.pixmap(32, 32));
    });

    m_intro = commondialogs::place<QLabel>(this, "Label1", QRect(75, 12, 396, 89));
    m_intro->setFont(uicommon::font(QStringLiteral("Helvetica"), 12));
    m_intro->setWordWrap(true);
    m_intro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_intro->setText(commondialogs::linesForDisplay(
        AppState::Name + QStringLiteral(" appears to have encountered a problem the last time it was run.") + CR + CR
        + QStringLiteral("Please e-mail the developer with details of how and where this problem occurred, so that "
                         "it can be fixed in a future release.")));

    auto *question = commondialogs::place<QLabel>(
        this, "Label2", QRect(20, 91, 440, 27),
        QStringLiteral("What were you doing when the problem occurred? (optional):"));
    question->setFont(uicommon::font(QStringLiteral("System"), 12));

    m_description = commondialogs::place<QTextEdit>(this, "userDescription", QRect(20, 120, 440, 121));
    m_description->setFont(uicommon::font(QStringLiteral("System"), 12));
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of typing a tab into the description.
    m_description->setTabChangesFocus(true);

    // Never shown or editable: the field only holds the address that recipient() reads.
    m_address = commondialogs::place<QLineEdit>(this, "DeveloperEmailAddress", QRect(20, 248, 179, 22),
                                                QStringLiteral("support@halvexpro.com"));
    m_address->setFont(uicommon::font(QStringLiteral("System"), 11));
    m_address->setVisible(false);
    m_address->setEnabled(false);

    m_cancel = commondialogs::place<QPushButton>(this, "cancel", QRect(211, 248, 97, 20), QStringLiteral("Don't Send"));
    m_cancel->setAutoDefault(false);

    m_ok = commondialogs::place<QPushButton>(this, "ok", QRect(320, 248, 140, 20), QStringLiteral("Send Bug Report"));
    m_ok->setDefault(true);

    // Storage rather than display: it lies beyond the window's 480 pixel width and is hidden.
    // offerCrashLog() puts the log here and body() reads it back, so clearing it before finish()
    // would empty that section of the report.
    m_devInfo = commondialogs::place<QLabel>(this, "devInfo", QRect(486, 0, 100, 288));
    m_devInfo->setVisible(false);
    m_devInfo->setTextFormat(Qt::PlainText);

    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The choice must be in place before hide(), since the closing that follows leads to
        // finish(), which reads it.
        okayToSend = true;
        hide();
    });
    connect(m_cancel, &QPushButton::clicked, this, &BugReporter::cancel_Action);
    // m_waiting is true only between begin() and finish(), so a close outside that span builds no
    // report.
    connect(this, &CommonWindow::closed, this, [this] {
        if (m_waiting)
            finish();
    });
}

void BugReporter::cancel_Action()
{
    okayToSend = false;
    hide();
}

// Escape and the window manager's close are "Don't Send".
void BugReporter::closeRequested() { cancel_Action(); }

QString BugReporter::recipient() const { return m_address->text(); }

QString BugReporter::subject()
{
    // Text after the numeric part is dropped and absent parts count as 0: "3.4" gives 3.4.0, and
    // "3.4.1b2" gives 3.4.1.
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(HX_VERSION));
    return QStringLiteral("HX/TG %1.%2.%3 bug report").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

QString BugReporter::body() const
{
    QString b = m_first + QStringLiteral("Location: ") + m_location + CR + CR;
    const QString os = osVersion();
    if (!os.isEmpty())
        b += QStringLiteral("OS version: ") + os + CR;
    const QString cpu = cpuType();
    if (!cpu.isEmpty())
        b += QStringLiteral("CPU type: ") + cpu + CR;
    // A description of blanks alone counts as none. Otherwise the text is kept untrimmed, with its
    // line feeds changed to the same break the rest of this method adds.
    QString description = m_description->toPlainText();
    if (!description.trimmed().isEmpty()) {
        description.replace(QLatin1Char('\n'), CR);
        b += CR + QStringLiteral("User description: ") + CR + description;
    } else {
        b += CR + QStringLiteral("No user description");
    }
    b += QString(CR) + CR + QStringLiteral("Crash log for developer: ") + CR + m_devInfo->text();
    return b;
}

QString BugReporter::mailtoLink() const
{
    // Each part is encoded separately, so an & or ? typed by the user becomes %26 or %3F and
    // cannot end the body or start another field.
    return QStringLiteral("mailto:") + encodeURL(recipient()) + QStringLiteral("?subject=") + encodeURL(subject())
           + QStringLiteral("&body=") + encodeURL(body());
}

QString BugReporter::encodeURL(const QString &text)
{
    QString out;
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        // Plain char may be signed; without this cast a byte such as 0xC3 could widen to a
        // negative value and print as more than two digits.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("%%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString BugReporter::typeOfCPU(int code)
{
    // The codes have gaps; one not listed, such as 258, gives "unknown".
    switch (code) {
    case 0: return QStringLiteral("68000");
    case 1: return QStringLiteral("68010");
    case 2: return QStringLiteral("68020");
    case 3: return QStringLiteral("68030");
    case 4: return QStringLiteral("68040");
    case 257: return QStringLiteral("PowerPC 601");
    case 259: return QStringLiteral("PowerPC 603");
    case 260: return QStringLiteral("PowerPC 604");
    case 262: return QStringLiteral("PowerPC 603e");
    case 263: return QStringLiteral("PowerPC 603ev");
    case 264: return QStringLiteral("G3");
    case 265: return QStringLiteral("PowerPC 604e");
    case 266: return QStringLiteral("PowerPC 604ev");
    case 268: return QStringLiteral("G4");
    default: return QStringLiteral("unknown");
    }
}

void BugReporter::begin(const QString &first, const QString &location)
{
    m_first = first;
    m_location = location;
    // Cleared so that a consent from an earlier showing does not carry over; m_waiting is set
    // before show() so that even an immediate close is finished.
    okayToSend = false;
    m_waiting = true;
    commondialogs::centreOver(this, QApplication::activeWindow());
    show();
    raise();
    activateWindow();
}

void BugReporter::askToSend(const QString &first, const QString &location)
{
    // Set before begin() shows the window, because Qt does not apply a modality change to a window
    // already visible.
    setWindowModality(Qt::ApplicationModal);
    begin(first, location);
    showModal();
}

void BugReporter::askToSend(const std::exception &) { askToSend(QString(), QString()); }

void BugReporter::finish()
{
    // Cleared first, so that a closed signal raised by closeWindow() below cannot run this method
    // a second time.
    m_waiting = false;
    if (okayToSend) {
        // Built while the window still exists, as the link draws on its fields. encodeURL() leaves
        // only letters, digits and %XX groups, which strict parsing accepts.
        const QString link = mailtoLink();
        m_sent = link;
        // The desktop's opener starts the user's mail program; where the
        // platform layer has no opener of its own, xdg-open is asked
        // directly. Whether a mail program opens is not checked.
        if (!QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode)))
            QProcess::startDetached(QStringLiteral("xdg-open"), {link});
    }
    closeWindow();
}

void BugReporter::offerCrashLog(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        return;
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        // The first line goes into the report's opening and the remainder into the crash log
        // section: "A", "B", "C" on three lines gives first "A" and rest "B" and "C".
        const QString first = in.readLine();
        const QString rest = in.readAll();
        BugReporter w;
        // Must come before askToSend(), which builds the body before it returns.
        w.devInfo()->setText(rest);
        w.askToSend(first, QStringLiteral("Unknown (caught at app level)"));
        f.close();
    }
    yielding::yield();
    // Removed whether the user sent the report or not, and also when the file could not be opened,
    // so the same crash is not offered again. The result is not checked: a file that cannot be
    // removed is offered at the next call.
    QFile::remove(path);
}
