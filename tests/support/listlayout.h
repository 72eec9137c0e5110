#pragma once
// List layouts as the record list and the label engine read them, written
// by the tests into the label templates folder.
#include "records/datastore.h"
#include "support/testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace testutil {

// A Body text element of a list layout: a column x mm in, w mm wide,
// showing data (a data text such as "[itemfield0]").
inline QString listColumn(const QString &data, int x = 0, int w = 30)
{
    return QStringLiteral("<Text|X=%1|Y=0|W=%2|H=6|Data=").arg(x).arg(w) + data + QStringLiteral("|>\r");
}

// A list layout: forty 6 mm rows down an A4 page, one a record of the
// query; criteria rows asked for above the list ("Caption^base~query|"
// each, or none), the title, the headings (their own title first), an
// empty header and a Body of the columns (none at all without body).
inline QByteArray listLayout(const QString &query, const QString &criteria, const QString &title,
                             const QStringList &headings, const QStringList &columns, bool body = true)
{
    QString text = "<Label|T=10|L=10|A=1|D=40|W=190|H=6|" + query + "|halvxitems|PW=210|PH=297|" + criteria +
                   ">\r<Vers=0>\r<Title=" + title + ">\r<OSF|>\r<Headings=" + headings.join('|') +
                   "|>\r<Header=0>\r</Header>\r";
    if (body)
        text += "<Body=6>\r" + columns.join(QString()) + "</Body>\r";
    return text.toUtf8();
}

// A layout written into a group folder of the label templates (made when
// missing), or into the templates folder itself for no group; false when it
// could not be written.
inline bool writeTemplate(const QString &group, const QString &name, const QByteArray &text)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    const QString folder = group.isEmpty() ? templates : QDir(templates).filePath(group);
    return QDir().mkpath(folder) && writeFile(folder + QLatin1Char('/') + name, text);
}

// A layout the program brings (by its path under the source's
// share/HalvexPro/support) put into a group of the label templates under
// its own name, over any copy there; false when it is missing or could not
// be written.
inline bool installBundled(const QString &group, const QString &bundledPath)
{
    const QString source = env("HX_SOURCE_DIR") + QStringLiteral("/share/HalvexPro/support/") + bundledPath;
    return QFileInfo(source).isFile() && writeTemplate(group, QFileInfo(source).fileName(), readFile(source));
}

} // namespace testutil
