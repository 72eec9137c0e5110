#pragma once
// AppcastUpdater: asks the maker's appcast feed (RSS with "sparkle:"
// elements and attributes) whether a newer release exists and hands the
// answer to a result handler. At most one check runs per launch: the open
// event sets the checker up and calls Init, which checks when one is due.
//
// Four settings live in the program's SmartPreferences (domain mode):
// "SUFeedURL", "SUEnableAutomaticChecks", "SUScheduledCheckInterval" and
// "SULastCheckTime" (UTC, written YYYY-MM-DDTHH:MM:SSZ); the rest lives for
// the run. The feed is fetched over HTTPS only, with the server's
// certificate verified (the default TLS configuration), no redirect to a
// less safe scheme, 30 seconds without data and at most 1 MiB of body;
// anything else ends as a failed check.
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace plist {
class SmartPreferences;
}

namespace update {

// The nine values a check hands its handler. Three shapes: an update
// (everything filled), no newer release (succeeded, feedLink only) and a
// failure (nothing but userInitiated).
struct CheckResult {
    bool userInitiated = false;
    bool checkSucceeded = false;
    QString version;        // display version of the newer release
    QString title;
    QDateTime releaseDate;  // invalid when the item had none
    QString releaseNotesURL;
    QString downloadURL;
    qint64 sizeInBytes = 0;
    QString feedLink;
};

class UpdateCheckHandler {
public:
    virtual ~UpdateCheckHandler() = default;
    virtual void updateCheckResult(const CheckResult &result) = 0;
};

class AppcastUpdater : public QObject {
    Q_OBJECT
public:
    // ---- Settings kept in the preferences ----
    static QString AppcastURL();
    static void setAppcastURL(const QString &url);
    static bool AutomaticChecksEnabled();
    static void setAutomaticChecksEnabled(bool on);
    static int CheckIntervalInSeconds();
    static void setCheckIntervalInSeconds(int seconds);  // 0 or less stores 172800
    static std::optional<QDateTime> LastCheckTime();
    static void setLastCheckTime(const std::optional<QDateTime> &when);  // none removes the key

    // ---- Run-wide values ----
    static QString AppVersion();
    static void setAppVersion(const QString &version);
    static bool HasUpdateWaiting();
    static void setHasUpdateWaiting(bool waiting);
    // The handler of results: the one set, else the default handler.
    static UpdateCheckHandler *UpdateCheckDelegate();
    static void setUpdateCheckDelegate(UpdateCheckHandler *handler);
    // The engine that performs the checks; nullptr before the first.
    static AppcastUpdater *engine();

    // The program's one preference store, made on first use and named after
    // the edition (App::Name).
    static plist::SmartPreferences &prefs();

    // ---- Checks ----
    static void Init();
    // A RuntimeException when AppVersion is empty (nothing is sent).
    static void CheckNow(bool userInitiated);
    // The default handler: the window updateWin for an offered update.
    static void DefaultUpdateHandler(const CheckResult &result);

    // RFC 2822 dates ("Tue, 07 May 2013 14:03:09 +0100"); a two-digit year
    // 00-49 is 20xx and 50-99 19xx. Too few fields, a time without minutes,
    // a month that is not one of the twelve or a day outside it throw.
    static QDateTime ParseRFC2822Date(const QString &text);
    static QString DateToRFC2822(const QDateTime &date);

    // ---- The engine ----
    void CheckForUpdate(bool userInitiated);
    // Parses a received feed and calls the handler when it understood it.
    bool checkPage(const QByteArray &body);
    void checkFailed();
    bool isHigherVersion(const QString &feedVersion) const;
    static void normalizeVersion(QStringList &parts);
    bool busy() const { return mBusy; }

    // Forgets the run-wide values and the engine (a fresh launch).
    static void resetRun();

Q_SIGNALS:
    // A check has ended and its handler has been called.
    void checkEnded();

private:
    AppcastUpdater();
    void replied();
    void report(const CheckResult &result);
    QNetworkAccessManager *m_net = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool mBusy = false;
    bool mVerbose = false;
};

} // namespace update
