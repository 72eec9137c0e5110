#pragma once
// The bug reporter: offered at start-up after a crash. It asks what the user
// was doing and, on "Send Bug Report", composes the report as an e-mail to
// the support address and hands it to the user's mail program through a
// mailto: link (the desktop's URL opener, xdg-open); the program sends
// nothing itself. "Don't Send" (or Escape) sends nothing.
//
//   BugReporter::offerCrashLog(App::supportLoc() + "/crashlog.txt");
//
// does the whole start-up step: reads the log, offers it and deletes it.
#include <exception>

#include "uicommon/dialogsupport.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

class BugReporter : public commondialogs::CommonWindow {
    Q_OBJECT
public:
    explicit BugReporter(QWidget *parent = nullptr);

    // Set by the two buttons: True after "Send Bug Report".
    bool okayToSend = false;

    // Shows the window modally, waits for the user's choice, hands the
    // report to the mail program when asked to and closes the window.
    void askToSend(const QString &first, const QString &location);
    // The same without texts of its own.
    void askToSend(const std::exception &);
    // askToSend in two halves, for a caller that does not wait: begin()
    // shows the window (not modal); the report goes out when a button hides
    // the window.
    void begin(const QString &first, const QString &location);

    // Offers the crash log at path and deletes it afterwards; nothing when
    // there is no such file.
    static void offerCrashLog(const QString &path);

    // The parts of the report.
    QString recipient() const;
    static QString subject();
    QString body() const;
    QString mailtoLink() const;
    // The last link handed to the mail program (empty when none).
    QString sentLink() const { return m_sent; }

    // Every character but A-Z, a-z and 0-9 as its UTF-8 bytes, each "%" and
    // two upper-case hexadecimal digits.
    static QString encodeURL(const QString &text);
    // A processor-type code by name ("G3", "G4" ... or "unknown").
    static QString typeOfCPU(int code);

    QLabel *Label1() const { return m_intro; }
    QTextEdit *userDescription() const { return m_description; }
    QLineEdit *DeveloperEmailAddress() const { return m_address; }
    QPushButton *cancel() const { return m_cancel; }
    QPushButton *ok() const { return m_ok; }
    QLabel *devInfo() const { return m_devInfo; }

    // "Don't Send".
    void cancel_Action();

protected:
    void closeRequested() override;

private:
    void finish();

    QLabel *m_intro = nullptr;
    QTextEdit *m_description = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_ok = nullptr;
    QLabel *m_devInfo = nullptr;
    QString m_first;
    QString m_location;
    QString m_sent;
    bool m_waiting = false;
};
