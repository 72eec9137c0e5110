// appcastcheck --feed URL --version V [--ca PEM]: sets the update checker's
// feed and version in the program's preferences domain, runs one CheckNow
// and prints the nine values its handler receives, tab-separated (dates
// ISO 8601 UTC, nothing for none). --ca adds a certificate authority to the
// ones TLS trusts. Exit 0 when the check succeeded, 1 when it failed, 2 on
// a usage error. A development tool, not part of the program.
#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <cstdio>

#include "update/appcastupdater.h"

namespace {
class Printer : public update::UpdateCheckHandler {
public:
    void updateCheckResult(const update::CheckResult &r) override
    {
        succeeded = r.checkSucceeded;
        const QString date =
            r.releaseDate.isValid() ? r.releaseDate.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")) : QString();
        const QStringList fields = {r.userInitiated ? QStringLiteral("true") : QStringLiteral("false"),
                                    r.checkSucceeded ? QStringLiteral("true") : QStringLiteral("false"),
                                    r.version,
                                    r.title,
                                    date,
                                    r.releaseNotesURL,
                                    r.downloadURL,
                                    QString::number(r.sizeInBytes),
                                    r.feedLink};
        std::printf("%s\n", fields.join(QLatin1Char('\t')).toUtf8().constData());
        std::fflush(stdout);
    }
    bool succeeded = false;
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("HalvexPro"));
    QString feed, version, ca;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--feed"))
            feed = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--version"))
            version = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--ca"))
            ca = args.at(i + 1);
    }
    if (feed.isEmpty() || version.isEmpty() || args.size() % 2 == 0) {
        std::fprintf(stderr, "usage: appcastcheck --feed URL --version V [--ca PEM]\n");
        return 2;
    }
    if (!ca.isEmpty()) {
        const auto certs = QSslCertificate::fromPath(ca);
        if (certs.isEmpty()) {
            std::fprintf(stderr, "appcastcheck: no certificate in %s\n", qPrintable(ca));
            return 2;
        }
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(certs);
        QSslConfiguration::setDefaultConfiguration(tls);
    }
    Printer printer;
    update::AppcastUpdater::setAppcastURL(feed);
    update::AppcastUpdater::setAppVersion(version);
    update::AppcastUpdater::setUpdateCheckDelegate(&printer);
    update::AppcastUpdater::CheckNow(false);
    QObject::connect(update::AppcastUpdater::engine(), &update::AppcastUpdater::checkEnded, &app, &QCoreApplication::quit);
    app.exec();
    return printer.succeeded ? 0 : 1;
}
