// The output port, the module state, calibration and reset.
#include "thermal/thermalprinter.h"
#include "state/yield.h"

#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QDebug>
#include <QSaveFile>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace ThermalPrinter {

QString gport, glang;
SpoolStream spoolfiler;
QImage picout;
int graphicsmode = 0;
double glength = 0;
int inmecfld = 0;
QString lastscanline;
int lprTimeoutMs = 60000;
bool formingLabel = false;

void resetState()
{
    if (spoolfiler.isOpen())
        closeport();
    // The stream as no job has used it: a write failure shown outside a job
    // is shown again, as it is in a new run. Its count of jobs goes on, so
    // a job counted before cannot pass for a later one.
    spoolfiler.m_job.clear();
    spoolfiler.m_logged = false;
    spoolfiler.m_failShown = false;
    spoolfiler.m_labelStart = 0;
    gport.clear();
    glang.clear();
    picout = QImage();
    graphicsmode = 0;
    glength = 0;
    inmecfld = 0;
    lastscanline.clear();
    lprTimeoutMs = 60000;
    formingLabel = false;
}

namespace {

// Pauses above this many milliseconds are cut to it.
constexpr int kLongestPause = 30;

bool logSelected()
{
    return setting("logit").compare(QLatin1String("Log ('Printlog')"), Qt::CaseInsensitive) == 0;
}

void pause()
{
    const double p = val(setting("Pauselength"));
    if (p > 0)
        Delay_It(int(std::min<double>(p, kLongestPause)));
}

} // namespace

void SpoolStream::showFailure()
{
    if (m_failShown)
        return;
    m_failShown = true;
    ui::msgbox(QStringLiteral("Send exception"));
}

bool SpoolStream::write(const QByteArray &b)
{
    if (!m_open)
        return false;
    m_job += b;
    return true;
}

bool SpoolStream::write(const QString &text) { return write(text.toLatin1()); }

QString spoolPath() { return init::prefolder.isEmpty() ? QString() : QDir(init::prefolder).filePath(QStringLiteral("spool")); }

QString logPath() { return init::prefolder.isEmpty() ? QString() : QDir(init::prefolder).filePath(QStringLiteral("Printlog")); }

int openport()
{
    if (formingLabel)
        return 0;
    // One job at a time: an earlier one still open is ended first.
    if (spoolfiler.m_open)
        closeport();
    SpoolStream &s = spoolfiler;
    s.m_job.clear();
    s.m_logged = false;
    s.m_failShown = false;
    s.m_labelStart = 0;
    ++s.m_serial;
    const QString path = spoolPath();
    s.m_file.setFileName(path);
    if (path.isEmpty() || !s.m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ui::msgbox(QStringLiteral("Cannot create the spool file ") + QDir::toNativeSeparators(path));
        return 0;
    }
    s.m_open = true;
    return 1;
}

void progresson() {}

void writetocurrentport(const QString &data) { writebytestocurrentport(data.toLatin1()); }

void writebytestocurrentport(const QByteArray &bytes)
{
    progresson();
    SpoolStream &s = spoolfiler;
    if (logSelected()) {
        if (s.m_open) {
            s.m_logged = true;
            s.m_job += bytes;
        } else {
            updatelog(bytes);
        }
    } else if (!s.write(bytes)) {
        s.showFailure();
        return;
    }
    pause();
}

void updatelog(const QByteArray &data)
{
    const QString path = logPath();
    if (path.isEmpty())
        return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(data);
}

void closeport()
{
    SpoolStream &s = spoolfiler;
    if (!s.m_open)
        return;
    s.m_open = false;
    // A job ended from an event handled while a bitmap label is written
    // (in a write's pause) keeps the labels before it: the printer never
    // gets half a label.
    if (formingLabel)
        droplabel();
    if (s.m_logged) {
        updatelog(s.m_job);
    } else if (s.m_file.write(s.m_job) != s.m_job.size() || !s.m_file.flush()) {
        // Nothing of a job that could not be written whole goes to the queue.
        s.m_file.resize(0);
        s.showFailure();
    }
    s.m_file.close();
    s.m_job.clear();
}

void marklabel() { spoolfiler.m_labelStart = spoolfiler.m_job.size(); }

void droplabel()
{
    if (spoolfiler.m_labelStart <= spoolfiler.m_job.size())
        spoolfiler.m_job.truncate(spoolfiler.m_labelStart);
}

QString lprfile(const QString &path, const QString &queue)
{
    const QFileInfo file(path);
    QProcess lpr;
    lpr.start(QStringLiteral("lpr"), {QStringLiteral("-l"), QStringLiteral("-P"), queue, file.absoluteFilePath()});
    QString fault;
    // A print server that takes the connection and never answers keeps lpr
    // waiting: the wait goes through the one yield, so the windows repaint
    // meanwhile instead of standing frozen until the time-out; lpr's own
    // pipes and its end are let through.
    const yielding::Allow own(&lpr);
    const auto ended = [&lpr] { return lpr.state() == QProcess::NotRunning; };
    if (!lpr.waitForStarted(lprTimeoutMs)) {
        fault = lpr.errorString();
    } else if (!yielding::waitUntil(ended, lprTimeoutMs)) {
        lpr.kill();
        lpr.waitForFinished(2000);
        fault = QStringLiteral("lpr did not finish in time.");
    } else if (lpr.exitStatus() != QProcess::NormalExit || lpr.exitCode() != 0) {
        const QStringList lines =
            QString::fromLocal8Bit(lpr.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        fault = lines.isEmpty() ? QStringLiteral("lpr ended with code %1.").arg(lpr.exitCode()) : lines.first().trimmed();
    }
    return fault;
}

bool queueChosen(const QString &queue)
{
    return !queue.trimmed().isEmpty() && queue != QLatin1String("No Printer Selected");
}

QString noQueueChosen()
{
    return QStringLiteral("No label printer is chosen. Choose one from this window's printer menu (click \"No Printer "
                          "Selected\"), then print again.");
}

namespace {

enum class QueueState { Running, Stopped, Gone, Unknown };

// The queue's state as lpstat reads it. Stopped (disabled): it takes a job
// and holds it, and nothing prints until the printer is started again; CUPS
// stops a queue whose printer it could not reach (a label printer
// unplugged), so the job handed over would pass for printed. Gone: the
// print system has no queue of that name (deleted since it was chosen). A
// state that cannot be read is logged.
// Runs lpstat with the arguments, in the C locale, through the one yield;
// true with its output when it ended well, false with its error output
// when it failed or did not end in time (then it is killed). No longer than
// lpr is waited for: a print server that does not answer keeps the user
// waiting once, not twice as long.
bool runLpstat(const QStringList &arguments, QString &output, QString &error)
{
    QProcess lpstat;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    lpstat.setProcessEnvironment(env);
    lpstat.start(QStringLiteral("lpstat"), arguments);
    const yielding::Allow own(&lpstat);
    const auto ended = [&lpstat] { return lpstat.state() == QProcess::NotRunning; };
    const int wait = qMin(10000, lprTimeoutMs);
    if (!lpstat.waitForStarted(wait) || !yielding::waitUntil(ended, wait) ||
        lpstat.exitStatus() != QProcess::NormalExit || lpstat.exitCode() != 0) {
        if (lpstat.state() != QProcess::NotRunning) {
            lpstat.kill();
            lpstat.waitForFinished(2000);
        }
        error = QString::fromLocal8Bit(lpstat.readAllStandardError()).trimmed();
        return false;
    }
    output = QString::fromLocal8Bit(lpstat.readAllStandardOutput());
    return true;
}

QueueState queueState(const QString &queue)
{
    QString output, err;
    // The name joined to its option: a name that begins with "-" stays a
    // name, never an option of lpstat's.
    if (!runLpstat({QStringLiteral("-p") + queue}, output, err)) {
        if (err.contains(QLatin1String("Invalid destination name")))
            return QueueState::Gone;
        qWarning().noquote() << QStringLiteral("lpstat -p %1 failed: %2").arg(queue, err);
        return QueueState::Unknown;
    }
    return output.startsWith(QStringLiteral("printer %1 disabled").arg(queue)) ? QueueState::Stopped
                                                                               : QueueState::Running;
}

// Whether the last hand-off found its queue gone.
bool lastQueueGone = false;

// How long a job handed to the queue is followed until it has reached the
// printer. A label job on a printer that answers is done within a tenth of
// a second; one whose printer is off or unplugged is taken by the queue all
// the same (lpr succeeds) and waits there, so the wait is bounded and then
// the user is told.
constexpr int kJobFollowMs = 4000;
// The job is looked at again soon at first (a job that prints is gone
// within a few tens of milliseconds), then less often.
constexpr int kJobFirstPollMs = 10;
constexpr int kJobLongestPollMs = 100;

// The numbers of the queue's jobs that have not completed (waiting, held,
// stopped or being sent), as "lpstat -W not-completed -o" lists them;
// nullopt, logged, when lpstat cannot tell.
std::optional<QSet<int>> unfinishedJobs(const QString &queue)
{
    QString output, err;
    // The name joined to its option, as in queueState: never an option.
    if (!runLpstat({QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-o") + queue}, output,
                   err)) {
        qWarning().noquote() << QStringLiteral("lpstat -W not-completed -o %1 failed: %2").arg(queue, err);
        return std::nullopt;
    }
    // Each line begins with the job's id, the queue's name, "-" and its
    // number; lines of other queues (a name that is this one's beginning)
    // do not match.
    QSet<int> jobs;
    const QString prefix = queue + QLatin1Char('-');
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QString id = line.section(QLatin1Char(' '), 0, 0);
        if (!id.startsWith(prefix))
            continue;
        bool ok = false;
        const int n = id.mid(prefix.size()).toInt(&ok);
        if (ok)
            jobs.insert(n);
    }
    return jobs;
}

// Whether the queue's printer has the whole of its current job and is only
// finishing it: CUPS says so with the "cups-waiting-for-job-completed"
// reason (lpstat's "Alerts"), a keyword, where its messages are in the
// print server's language. A printer that does not answer never reaches it.
bool printerTookJob(const QString &queue)
{
    QString output, err;
    if (!runLpstat({QStringLiteral("-l"), QStringLiteral("-p") + queue}, output, err)) {
        qWarning().noquote() << QStringLiteral("lpstat -l -p %1 failed: %2").arg(queue, err);
        return false;
    }
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QString item = line.trimmed();
        if (item.startsWith(QLatin1String("Alerts:")))
            return item.contains(QLatin1String("cups-waiting-for-job-completed"));
    }
    return false;
}

// Follows the job that the hand-off just gave the queue (the one of its
// unfinished jobs that was not there before) until it has gone to the
// printer or the bounded wait is over; true when it is still in the queue
// then and its printer has not taken it. A job done before it was first looked at, or a queue that lpstat
// cannot read, counts as gone to the printer. The job is only watched:
// it stays in the queue and is never sent again.
bool jobStillQueued(const QString &queue, const QSet<int> &before)
{
    std::optional<QSet<int>> now = unfinishedJobs(queue);
    if (!now)
        return false;
    QSet<int> added = *now - before;
    if (added.isEmpty())
        return false;
    const int job = *std::max_element(added.cbegin(), added.cend());
    QElapsedTimer clock;
    clock.start();
    for (int poll = kJobFirstPollMs; clock.elapsed() < kJobFollowMs; poll = qMin(2 * poll, kJobLongestPollMs)) {
        // The wait goes through the one yield: the windows repaint.
        yielding::waitUntil([] { return false; }, poll);
        now = unfinishedJobs(queue);
        if (!now || !now->contains(job))
            return false;
    }
    // A slow printer that answers (one that prints each label before it
    // says the job is done) keeps the job listed while it prints: the job
    // has reached it, and telling the user it has not would have them
    // print it again.
    return !printerTookJob(queue);
}

} // namespace

bool queueStopped(const QString &queue) { return queueState(queue) == QueueState::Stopped; }

bool queueGone(const QString &queue) { return queueState(queue) == QueueState::Gone; }

bool takeQueueGone() { return std::exchange(lastQueueGone, false); }

QString stoppedQueueText(const QString &queue)
{
    return QStringLiteral("The printer \"%1\" is stopped: the job waits in its queue and prints once the "
                          "printer is started again in the system's printer settings.")
        .arg(queue);
}

QString notReachedText(const QString &queue)
{
    return QStringLiteral("The labels have not printed yet: the printer \"%1\" has not taken the job, which waits in "
                          "its queue and prints once the printer answers. Check that the printer is switched on, that "
                          "its cable or network is connected, and that the queue in the system's printer settings "
                          "points to it; do not print the labels again, or they will print twice.")
        .arg(queue);
}

bool sendfileprinter(const QString &path, const QString &queue)
{
    const QFileInfo file(path);
    // lpr refuses an empty file; an empty job has nothing to print.
    if (path.isEmpty() || !file.isFile() || file.size() == 0)
        return false;
    // No printer chosen yet, or the one chosen before is no longer
    // installed: lpr would answer of a printer "No Printer Selected" that
    // it does not exist.
    if (!queueChosen(queue)) {
        ui::msgbox(noQueueChosen());
        return false;
    }
    lastQueueGone = false;
    // The queue's unfinished jobs before this one, so that this one can be
    // told from them once lpr (which names no job) has handed it over.
    const std::optional<QSet<int>> before = unfinishedJobs(queue);
    const QString fault = lprfile(path, queue);
    if (fault.isEmpty()) {
        // Taken, but held: the user waiting at the printer is told why
        // nothing comes out, and that the job is not lost.
        if (queueStopped(queue))
            ui::msgbox(stoppedQueueText(queue));
        // Taken, but the printer has not answered (off, unplugged, off the
        // network): CUPS keeps trying it, so the job is left to print then.
        else if (before && jobStillQueued(queue, *before))
            ui::msgbox(notReachedText(queue));
        return true;
    }
    // lpr's own answer does not name the queue: a queue deleted since it
    // was chosen is said by its name, so that another can be chosen.
    if (queueState(queue) == QueueState::Gone) {
        lastQueueGone = true;
        ui::msgbox(QStringLiteral("The printer \"%1\" is no longer in the system's printer settings, so nothing was "
                                  "printed: choose another printer and print again.")
                       .arg(queue));
        return false;
    }
    ui::msgbox(QStringLiteral("Cannot send file to printer\n") + fault);
    return false;
}

int Delay_It(int tim)
{
    if (tim <= 0)
        return 0;
    yielding::waitUntil([] { return false; }, tim);
    return 0;
}

QString EAN128Encode(const QString &data) { return data; }

namespace {

void serviceJob(QByteArray (*command)(const QString &))
{
    if (openport() != 1)
        return;
    const QByteArray bytes = command(glang);
    if (!bytes.isEmpty() && !spoolfiler.write(bytes)) {
        ui::msgbox(QStringLiteral("Error in caalibrate connect action"));
        return;
    }
    closeport();
    sendfileprinter(spoolPath(), gport);
}

} // namespace

void calibrate() { serviceJob(&calibrationCommand); }

void printerdefaults() { serviceJob(&resetCommand); }

} // namespace ThermalPrinter
