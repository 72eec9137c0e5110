/*
 * Carries the program's messages, questions, prompts, file choices and progress display to
 * whichever service is installed. service() returns that one or else a QtUi, which shows messages
 * and file dialogs itself and passes the rest to the windows in the programwindows() slot,
 * PlainWindows by default. RecordingUi notes each request as an event and answers from queues, or
 * hands it on to the real windows where its real... flags are set. Boxes may lose their parent
 * window while they wait, so results are read through guarded pointers.
 */
#include "ui/uiservice.h"
#include "state/yield.h"

#include "state/exceptions.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace ui {

// Logging comes first, so an exception that the user has already been told about still reaches the
// log.
void tellCaught(const char *where)
{
    errors::logCaught(where);
    if (errors::caughtWasSaid())
        return;
    msgbox(errors::caughtText(where));
}

// For places where a box must not open at once. Equal texts are shown once: if the same failure
// occurs ten times before the box is closed, there are ten log entries and one box.
void tellCaughtLater(const char *where)
{
    static QSet<QString> waiting;
    errors::logCaught(where);
    if (errors::caughtWasSaid())
        return;
    // The text is made now and copied into the lambda, which runs after this function, and the
    // handling of the exception, has ended.
    const QString text = errors::caughtText(where);
    if (waiting.contains(text))
        return;
    // Entered before the work is posted and removed only after the box has closed, so repeats are
    // also dropped while the box is on screen. The set is static, so the lambda can use it after
    // this function has returned.
    waiting.insert(text);
    yielding::atRest(nullptr, [text] {
        msgbox(text);
        waiting.remove(text);
    });
}

namespace {
// Not owned: whoever installs a service keeps it alive and calls install(nullptr) before
// destroying it.
UiService *g_installed = nullptr;
QtUi *defaultUi()
{
    static QtUi *ui = new QtUi;  // lives for the run
    return ui;
}

// A box over the window in front. That window may close and delete itself,
// with its children, while the box waits (the splash on its timer, a window
// that closes when its own work ends): a box on the stack would then be
// freed by its parent. So the box is made on the heap and deleted afterwards
// only if its window has not taken it along.
class BoxOver {
public:
    explicit BoxOver(QWidget *parent) : m_box(new QMessageBox(parent)) {}
    // The pointer is null when the parent window has already deleted the box, and deleting null
    // does nothing.
    ~BoxOver() { delete m_box.data(); }
    // A copy would delete the box while the first object still uses it.
    BoxOver(const BoxOver &) = delete;
    BoxOver &operator=(const BoxOver &) = delete;
    // Null once the box's window has deleted it.
    QMessageBox *get() const { return m_box.data(); }
    // Meant for setting up the box before exec(); afterwards get() has to be tested for null.
    QMessageBox *operator->() const { return m_box.data(); }

private:
    QPointer<QMessageBox> m_box;
};

// A box shown from inside a work's wait (a reminder run's failed message,
// told while the run waits on the next) takes the user's clicks and keys:
// the wait holds back all other input, and the box could not be answered,
// so neither the box nor the work would ever end.
class AnswerableInWork {
public:
    explicit AnswerableInWork(QWidget *box)
    {
        if (box && yielding::inYield())
            m_allow.emplace(box, true);
    }

private:
    // Empty outside a work's wait, so nothing is allowed there. When filled, the permission ends
    // with this object.
    std::optional<yielding::Allow> m_allow;
};
} // namespace

UiService &service() { return g_installed ? *g_installed : *defaultUi(); }
// Reaches the Qt service even while another one is installed; RecordingUi relies on this for its
// real file dialogs.
QtUi &defaultQtUi() { return *defaultUi(); }
void install(UiService *s) { g_installed = s; }

// ---- QtUi ----

void QtUi::message(const QString &text, const QString &title)
{
    BoxOver box(QApplication::activeWindow());
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(title.isEmpty() ? QStringLiteral("HalvexPro") : title);
    // The text as written: a mail server's reply ("RCPT TO: <address>")
    // is not markup, and read as markup it lost the words in brackets.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    // Declared after box, so it is destroyed first and the permission ends before the box is
    // deleted.
    const AnswerableInWork answerable(box.get());
    box->exec();
}

namespace {

// The plain windows: a QMessageBox question and a small frameless progress
// window.
class PlainWindows : public ProgramWindows {
public:
    Answer question(const QString &text, const QString &title, bool withCancel, QWidget *parent) override
    {
        BoxOver box(parent ? parent : QApplication::activeWindow());
        box->setWindowTitle(title.isEmpty() ? QStringLiteral("HalvexPro") : title);
        box->setText(text);
        auto *yes = box->addButton(QMessageBox::Yes);
        auto *no = box->addButton(QMessageBox::No);
        if (withCancel)
            box->addButton(QMessageBox::Cancel);
        box->setDefaultButton(yes);
        const AnswerableInWork answerable(box.get());
        // yes and no belong to the box and may dangle after this call. They are compared only when
        // clicked is not null, which means the box still exists.
        box->exec();
        // A box its window took along was not answered.
        const QAbstractButton *clicked = box.get() ? box->clickedButton() : nullptr;
        if (clicked && clicked == yes)
            return Answer::Yes;
        if (clicked && clicked == no)
            return Answer::No;
        // No button, or Cancel: the caller gets Cancel only if it offered that choice, otherwise
        // the question counts as declined.
        return withCancel ? Answer::Cancel : Answer::No;
    }
    // The window is built on the first call and reused, since progressClose() only hides it.
    void progressShow(const QString &caption) override
    {
        if (!m_progress) {
            m_progress = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            auto *lay = new QVBoxLayout(m_progress);
            auto *label = new QLabel(m_progress);
            // progressSetCaption() finds the label by this name and uses the result unchecked, so
            // the two names must stay the same.
            label->setObjectName(QStringLiteral("Canvas1"));
            label->setAlignment(Qt::AlignCenter);
            lay->addWidget(label);
            m_progress->resize(360, 90);
        }
        progressSetCaption(caption);
        m_progress->show();
        // Gives the window a chance to appear before the caller goes on with work that may keep
        // the event loop waiting.
        yielding::pump();
    }
    void progressSetCaption(const QString &caption) override
    {
        // A caption set before the first progressShow() is dropped.
        if (!m_progress)
            return;
        QString shown = caption;
        shown.replace(QChar('\r'), QChar('\n'));
        m_progress->findChild<QLabel *>(QStringLiteral("Canvas1"))->setText(shown);
        // Paints at once, because the running operation may not return to the event loop for a
        // while.
        m_progress->repaint();
    }
    void progressClose() override
    {
        if (m_progress)
            m_progress->hide();
    }
    bool progressVisible() override { return m_progress && m_progress->isVisible(); }

private:
    QWidget *m_progress = nullptr;
};

} // namespace

// Asks for the name and then the password, each with its own prompt, and returns 1 when confirmed,
// 0 when cancelled. An empty userCaption skips the name. If the password prompt is cancelled, user
// already holds the new name while password is unchanged.
int UiService::login(const QString &heading, const QString &caption, const QString &userCaption, QString &user,
                     QString &password)
{
    if (!userCaption.isEmpty()) {
        QString name = user;
        if (!prompt(heading, caption, name, false))
            return 0;
        user = name;
    }
    // Starts empty, so a password passed in by the caller is not put into the field.
    QString typed;
    if (!prompt(heading, caption, typed, true))
        return 0;
    password = typed;
    return 1;
}

int ProgramWindows::login(const QString &heading, const QString &caption, const QString &userCaption, QString &user,
                          QString &password)
{
    // The qualified name calls the base version directly. A plain login() would run QtUi::login(),
    // which comes back here, and the two would call each other without end. The prompts inside
    // still go through QtUi::prompt() to the installed windows.
    return defaultQtUi().UiService::login(heading, caption, userCaption, user, password);
}

int QtUi::login(const QString &heading, const QString &caption, const QString &userCaption, QString &user,
                QString &password)
{
    return programwindows()->login(heading, caption, userCaption, user, password);
}

wiring::Slot<ProgramWindows> &programwindows()
{
    return wiring::slotOf<ProgramWindows, PlainWindows, "ui::ProgramWindows">();
}

Answer QtUi::question(const QString &text, const QString &title, bool withCancel, QWidget *parent)
{
    return programwindows()->question(text, title, withCancel, parent);
}

bool QtUi::prompt(const QString &text, const QString &title, QString &value, bool password)
{
    return programwindows()->prompt(text, title, value, password);
}

// value is the text the field starts with and is replaced only on confirmation; after a cancel it
// is unchanged.
bool ProgramWindows::prompt(const QString &text, const QString &title, QString &value, bool password)
{
    bool ok = false;
    QString v = QInputDialog::getText(QApplication::activeWindow(), title, text,
                                      password ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

QString UiService::chooseFile(const QString &, const QString &, const QString &) { return {}; }

// The fallback for services without a start folder: startIn is ignored and chooseFile() does the
// work.
QString UiService::chooseFileIn(const QString &caption, const QString &filter, const QString &lookIn,
                                const QString &)
{
    return chooseFile(caption, filter, lookIn);
}

// Must stay paired with the chooseFileIn() override below: the base version of that method calls
// chooseFile(), so without the override the two would call each other endlessly.
QString QtUi::chooseFile(const QString &caption, const QString &filter, const QString &lookIn)
{
    return chooseFileIn(caption, filter, lookIn, QString());
}

// lookIn is the label beside the folder list, not a path; the folder is startIn, and when that is
// empty Qt picks the starting folder. Cancelling gives an empty text.
QString QtUi::chooseFileIn(const QString &caption, const QString &filter, const QString &lookIn,
                           const QString &startIn)
{
    QFileDialog d(QApplication::activeWindow(), caption, startIn, filter);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setLabelText(QFileDialog::LookIn, lookIn);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

void QtUi::progressShow(const QString &caption) { programwindows()->progressShow(caption); }

void QtUi::progressSetCaption(const QString &caption) { programwindows()->progressSetCaption(caption); }

void QtUi::progressClose() { programwindows()->progressClose(); }

bool QtUi::progressVisible() const { return programwindows()->progressVisible(); }

void QtUi::progressShowCancellable(const QString &caption) { programwindows()->progressShowCancellable(caption); }

bool QtUi::progressCancelled() const { return programwindows()->progressCancelled(); }

// ---- RecordingUi ----

namespace {
// Keeps the order in which the events were recorded and returns only their main text, not the
// title.
QStringList textsOf(const QList<RecordingUi::Event> &events, QLatin1String kind)
{
    QStringList out;
    for (const auto &e : events)
        if (e.kind == kind)
            out << e.text;
    return out;
}
} // namespace

void RecordingUi::message(const QString &text, const QString &title)
{
    events.append({QStringLiteral("message"), text, title});
}

// Takes the queued answers in order and falls back to defaultAnswer once they have run out.
Answer RecordingUi::question(const QString &text, const QString &title, bool withCancel, QWidget *)
{
    events.append({QStringLiteral("question"), text, title});
    Answer a = defaultAnswer;
    if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
    }
    // A caller that offered no Cancel cannot receive one, the same rule as in PlainWindows.
    if (a == Answer::Cancel && !withCancel)
        a = Answer::No;
    return a;
}

// An empty queue answers like a cancelled dialog. With realFiles set the real dialog opens and
// fileAnswers is not touched.
QString RecordingUi::chooseFile(const QString &caption, const QString &filter, const QString &lookIn)
{
    events.append({QStringLiteral("file"), caption, filter});
    if (realFiles)
        return defaultQtUi().chooseFile(caption, filter, lookIn);
    if (fileAnswers.empty())
        return {};
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

QString RecordingUi::chooseFileIn(const QString &caption, const QString &filter, const QString &lookIn,
                                  const QString &startIn)
{
    // chooseFile() records the event itself, so the append below has to come after this branch or
    // the request would be noted twice.
    if (!realFiles)
        return chooseFile(caption, filter, lookIn);
    events.append({QStringLiteral("file"), caption, filter});
    return defaultQtUi().chooseFileIn(caption, filter, lookIn, startIn);
}

// The event holds text and title but neither the value nor whether it was a password. A nullopt in
// the queue, like an empty queue, cancels and leaves value alone.
bool RecordingUi::prompt(const QString &text, const QString &title, QString &value, bool password)
{
    events.append({QStringLiteral("prompt"), text, title});
    if (realPrompts)
        return programwindows()->prompt(text, title, value, password);
    if (promptAnswers.empty())
        return false;
    auto a = promptAnswers.front();
    promptAnswers.pop_front();
    if (!a)
        return false;
    value = *a;
    return true;
}

// The recorded state is updated first, so it is right even when no real window is shown.
void RecordingUi::progressShow(const QString &caption)
{
    events.append({QStringLiteral("progress"), caption, {}});
    progressOpen = true;
    progressCaption = caption;
    if (realProgress)
        programwindows()->progressShow(caption);
}

void RecordingUi::progressSetCaption(const QString &caption)
{
    events.append({QStringLiteral("progress-caption"), caption, {}});
    progressCaption = caption;
    if (realProgress)
        programwindows()->progressSetCaption(caption);
}

void RecordingUi::progressClose()
{
    events.append({QStringLiteral("progress-close"), {}, {}});
    progressOpen = false;
    if (realProgress)
        programwindows()->progressClose();
}

void RecordingUi::progressShowCancellable(const QString &caption)
{
    events.append({QStringLiteral("progress-cancellable"), caption, {}});
    progressOpen = true;
    progressCaption = caption;
    if (realProgress)
        programwindows()->progressShowCancellable(caption);
}

// Without realProgress the result is false, so recorded operations run to their end.
bool RecordingUi::progressCancelled() const { return realProgress && programwindows()->progressCancelled(); }

QStringList RecordingUi::messages() const { return textsOf(events, QLatin1String("message")); }

QStringList RecordingUi::questions() const { return textsOf(events, QLatin1String("question")); }

QString RecordingUi::lastMessage() const
{
    auto m = messages();
    return m.isEmpty() ? QString() : m.last();
}

// Drops the events and the queued question and prompt answers; fileAnswers, defaultAnswer, the
// flags and the progress state keep their values.
void RecordingUi::clear()
{
    events.clear();
    answers.clear();
    promptAnswers.clear();
}

} // namespace ui
