#pragma once
// A support folder of a test's own, holding an items database where the
// program keeps it, and bench/printrun run on a layout saved in it, the
// way the program prints from its own folder. The test target defines
// HX_PRINTRUN, the tool's path.
#include "db/databaseutils.h"
#include "db/schema.h"
#include "state/appstate.h"
#include "state/runstate.h"
#include "support/testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <utility>

namespace testutil {

class PrintRunFolder {
public:
    using Item = std::pair<QString, QString>; // itemfield0, itemfield1

    // The folder with its label templates folder and an items database of
    // these items; an empty text when all is in place, else what failed.
    QString create(const QList<Item> &items)
    {
        if (!m_home.isValid())
            return QStringLiteral("no temporary folder");
        if (!QDir().mkpath(templates()))
            return QStringLiteral("cannot make ") + templates();
        namespace du = databaseutils;
        const QString before = AppState::supportLoc();
        AppState::setSupportLoc(folder());
        datastore::dbconn.server = 0;
        datastore::dbconn.datalocation.clear();
        du::createnewdb(QStringLiteral("halvxitems"));
        du::dbcreatetablesB(QStringLiteral("halvxitems"), QStringLiteral("items"));
        QString failed;
        if (const du::DbHandle db = du::dbopen(QStringLiteral("halvxitems"))) {
            for (const Item &item : items)
                if (!du::datasqlexecute(db, QStringLiteral("INSERT INTO items (itemfield0, itemfield1) VALUES (?, ?)"),
                                        {item.first, item.second}))
                    failed = QStringLiteral("cannot store the item ") + item.first;
            du::dbclose(db);
        } else {
            failed = QStringLiteral("cannot open the items database");
        }
        AppState::setSupportLoc(before);
        return failed;
    }
    // Rows stored into a table of one of the folder's databases (made with
    // its tables when missing): the columns named, one value list a row; an
    // empty text when they are in, else what failed.
    QString store(const QString &base, const QString &table, const QStringList &columns, const QList<QVariantList> &rows)
    {
        namespace du = databaseutils;
        const QString before = AppState::supportLoc();
        AppState::setSupportLoc(folder());
        datastore::dbconn.server = 0;
        datastore::dbconn.datalocation.clear();
        QString failed;
        if (!QFileInfo::exists(QDir(folder()).filePath(base + QStringLiteral(".hdb")))) {
            du::createnewdb(base);
            du::dbcreatetablesB(base, table);
        }
        if (const du::DbHandle db = du::dbopen(base)) {
            const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
            for (const QVariantList &row : rows)
                if (!du::datasqlexecute(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks), row))
                    failed = QStringLiteral("cannot store a row into ") + table;
            du::dbclose(db);
        } else {
            failed = QStringLiteral("cannot open the database ") + base;
        }
        AppState::setSupportLoc(before);
        return failed;
    }
    QString home() const { return m_home.path(); }
    QString folder() const { return QDir(m_home.path()).filePath(QStringLiteral("HalvexPro")); }
    QString templates() const { return QDir(folder()).filePath(QStringLiteral("LabelTemplates")); }
    QString layout(const QString &name) const { return QDir(templates()).filePath(name); }
    QString file(const QString &name) const { return QDir(m_home.path()).filePath(name); }

    // printrun's exit code for the layout printed to the PDF, with this
    // folder as the user's support folder; its error output in err.
    int print(const QString &layoutPath, const QString &pdf, QByteArray *err = nullptr) const
    {
        const QByteArray xdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        const int rc = run(QStringLiteral(HX_PRINTRUN),
                           {QStringLiteral("--layout"), layoutPath, QStringLiteral("--output"), pdf}, nullptr, err);
        qputenv("XDG_DATA_HOME", xdg);
        return rc;
    }

private:
    QTemporaryDir m_home;
};

} // namespace testutil
