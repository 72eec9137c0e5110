#pragma once
// One door for every modal message box, Yes/No question, one-line prompt and
// progress window of the program. The running program installs a service
// that shows real windows; tests install a RecordingUi that records what
// would have been shown and answers from a script, so nothing blocks.
#include "state/wiring.h"

#include <QString>
#include <QStringList>
#include <QList>
#include <QRect>
#include <deque>
#include <functional>
#include <optional>

class QWidget;

namespace ui {

enum class Answer { Yes, No, Cancel };

class UiService {
public:
    virtual ~UiService() = default;
    // A modal message box with a fixed text and an OK button.
    virtual void message(const QString &text, const QString &title = {}) = 0;
    // A modal question; withCancel adds a Cancel button.
    virtual Answer question(const QString &text, const QString &title = {}, bool withCancel = false,
                            QWidget *parent = nullptr) = 0;
    // A one-line text prompt; returns false when cancelled.
    virtual bool prompt(const QString &text, const QString &title, QString &value, bool password = false) = 0;
    // The login prompt: a heading over a password field and, when
    // userCaption is not empty, a user-name row. Returns 1 for OK with the
    // entries in user and password, 0 for Cancel, -1 when it closed without
    // an answer. This default asks through prompt() (user first when asked
    // for) with the heading and caption.
    virtual int login(const QString &heading, const QString &caption, const QString &userCaption, QString &user,
                      QString &password);
    // The progress window: shown (not modal) with a caption that callers rewrite.
    virtual void progressShow(const QString &caption) = 0;
    virtual void progressSetCaption(const QString &caption) = 0;
    virtual void progressClose() = 0;
    virtual bool progressVisible() const = 0;
    // The same window with a Cancel button, for a work the user may end
    // part-way (a long print): its Cancel takes the user's click while the
    // work yields, and progressCancelled() answers true from then until the
    // window closes. A service without such a window shows the plain one,
    // which is never cancelled.
    virtual void progressShowCancellable(const QString &caption) { progressShow(caption); }
    virtual bool progressCancelled() const { return false; }
    // The open-file dialog for one existing file: caption its title, filter
    // its file types ("text/csv (*.csv *.txt *.tab)"), lookIn the caption of
    // its folder row. The chosen file's path; empty when cancelled, and from
    // a service with no windows (this default).
    virtual QString chooseFile(const QString &caption, const QString &filter, const QString &lookIn);
    // The same dialog opening in the folder startIn (the dialog's own
    // choice when it is empty); this default asks chooseFile.
    virtual QString chooseFileIn(const QString &caption, const QString &filter, const QString &lookIn,
                                 const QString &startIn);
};

// The installed service; a QtUi is made on first use when none is installed.
UiService &service();
// Installs a service (not owned); nullptr restores the default.
void install(UiService *s);

// Short forms used throughout the program.
inline void msgbox(const QString &text, const QString &title = {}) { service().message(text, title); }

// For a catch block that ends what it was doing and goes on: logs the error
// being handled with its place and shows it ("lookupuser: <what()>"), so a
// failure is never passed off as an answer. A programming error
// (std::logic_error) is thrown on, as errors::logCaught does.
void tellCaught(const char *where);
// The same from a paint or other repeated event, where a box cannot open in
// the middle of the event: the message is shown once the event loop runs,
// and once only while it waits.
void tellCaughtLater(const char *where);
inline bool askYesNo(const QString &text, const QString &title = {}, QWidget *parent = nullptr)
{
    return service().question(text, title, false, parent) == Answer::Yes;
}

// The question and progress windows of the running program. The plain ones
// (QMessageBox, a small frameless progress window) answer until the
// common-dialogs module installs the program's own (commondialogs::install).
class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;
    virtual Answer question(const QString &text, const QString &title, bool withCancel, QWidget *parent) = 0;
    virtual void progressShow(const QString &caption) = 0;
    virtual void progressSetCaption(const QString &caption) = 0;
    virtual void progressClose() = 0;
    virtual bool progressVisible() = 0;
    // The progress window with its Cancel (UiService::progressShowCancellable);
    // the plain one has none.
    virtual void progressShowCancellable(const QString &caption) { progressShow(caption); }
    virtual bool progressCancelled() { return false; }
    // The one-line prompt (UiService::prompt); the plain one is the
    // toolkit's input dialog.
    virtual bool prompt(const QString &text, const QString &title, QString &value, bool password);
    // The login prompt (UiService::login); the plain one asks with two
    // one-line prompts.
    virtual int login(const QString &heading, const QString &caption, const QString &userCaption, QString &user,
                      QString &password);
};
wiring::Slot<ProgramWindows> &programwindows();

// The service of the running program: QMessageBox, and the question,
// prompt and progress windows of programwindows().
class QtUi : public UiService {
public:
    void message(const QString &text, const QString &title) override;
    Answer question(const QString &text, const QString &title, bool withCancel, QWidget *parent) override;
    bool prompt(const QString &text, const QString &title, QString &value, bool password) override;
    int login(const QString &heading, const QString &caption, const QString &userCaption, QString &user,
              QString &password) override;
    void progressShow(const QString &caption) override;
    void progressSetCaption(const QString &caption) override;
    void progressClose() override;
    bool progressVisible() const override;
    void progressShowCancellable(const QString &caption) override;
    bool progressCancelled() const override;
    QString chooseFile(const QString &caption, const QString &filter, const QString &lookIn) override;
    QString chooseFileIn(const QString &caption, const QString &filter, const QString &lookIn,
                         const QString &startIn) override;
};

// The program's own QtUi: the service in use when none is installed.
QtUi &defaultQtUi();

// The test service: records every message, question and progress caption,
// and answers questions and prompts from queues (default Yes / cancelled).
class RecordingUi : public UiService {
public:
    struct Event {
        QString kind;   // "message", "question", "prompt", "progress", "progress-caption", "progress-close", "file"
        QString text;
        QString title;
    };
    QList<Event> events;
    std::deque<Answer> answers;
    std::deque<std::optional<QString>> promptAnswers;
    // The open-file dialog's answers, in order (its event: the caption as
    // text, the filter as title); none left is a cancel.
    std::deque<QString> fileAnswers;
    // The open-file dialog shown for real instead (the program's own), so a
    // test answers it as the user would.
    bool realFiles = false;
    Answer defaultAnswer = Answer::Yes;
    bool progressOpen = false;
    QString progressCaption;
    // The progress window shown for real as well (the program's own, see
    // programwindows()), so a test clicks its Cancel as the user would.
    bool realProgress = false;
    // The one-line prompt shown for real instead (the program's own, see
    // programwindows()), so a test types its answer as the user would.
    bool realPrompts = false;

    void message(const QString &text, const QString &title) override;
    Answer question(const QString &text, const QString &title, bool withCancel, QWidget *parent) override;
    bool prompt(const QString &text, const QString &title, QString &value, bool password) override;
    void progressShow(const QString &caption) override;
    void progressSetCaption(const QString &caption) override;
    void progressClose() override;
    bool progressVisible() const override { return progressOpen; }
    void progressShowCancellable(const QString &caption) override;
    bool progressCancelled() const override;
    QString chooseFile(const QString &caption, const QString &filter, const QString &lookIn) override;
    // Shown for real (realFiles), the dialog opens in startIn; answered
    // from fileAnswers, as chooseFile.
    QString chooseFileIn(const QString &caption, const QString &filter, const QString &lookIn,
                         const QString &startIn) override;

    QStringList messages() const;   // the texts of the message boxes, in order
    QStringList questions() const;  // the texts of the questions, in order
    QString lastMessage() const;
    void clear();
};

// Installs a RecordingUi for the lifetime of the object (tests).
class ScopedRecordingUi {
public:
    ScopedRecordingUi() { install(&ui); }
    ~ScopedRecordingUi() { install(nullptr); }
    RecordingUi ui;
};

} // namespace ui
