#pragma once
// The logical databases that could not be opened lately, for the servers
// that open them on a peer's behalf (the IP share, the web share): a request
// naming one is answered at once for a few seconds, instead of waiting
// through the open's retries each time. Main thread only.
#include "db/databaseutils.h"
#include "state/runstate.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QString>

#include <sys/stat.h>

namespace net {

class OpenFailures {
public:
    static constexpr qint64 kKnownMs = 3000;
    static bool known(const QString &database)
    {
        const auto it = failures().constFind(database);
        return it != failures().constEnd() && it->where == where(database) && clock().elapsed() - it->when < kKnownMs;
    }
    static void failed(const QString &database) { failures().insert(database, {where(database), clock().elapsed()}); }
    static void opened(const QString &database) { failures().remove(database); }

private:
    // Which database the name stands for now: the server and its host, and
    // for a local file its path and what is there (another file put in its
    // place is tried at once).
    static QString where(const QString &database)
    {
        QString w = QString::number(datastore::dbconn.server) + QLatin1Char('|') + datastore::dbconn.host + QLatin1Char('|');
        if (datastore::dbconn.server != 0)
            return w + database;
        const QString path = databaseutils::localdbpath(database);
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            w += QStringLiteral("%1:%2:%3:%4|").arg(st.st_ino).arg(st.st_size).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
        return w + path;
    }
    struct Failure {
        QString where;
        qint64 when = 0;
    };
    static QHash<QString, Failure> &failures()
    {
        static QHash<QString, Failure> f;
        return f;
    }
    static QElapsedTimer &clock()
    {
        static QElapsedTimer c;
        if (!c.isValid())
            c.start();
        return c;
    }
};


} // namespace net
