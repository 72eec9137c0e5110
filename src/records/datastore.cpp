#include "records/datastore.h"

namespace datastore {

QString currentitemdbindex;
QString currentuserdbindex;
QString currentlocdbindex;
QImage CurrentPicture;
QImage currentpicture2;
QImage currentpicture3;

databaseutils::BoundQuery searchquery;
databaseutils::BoundQuery gsearch;

int dupl = 0;
int import = 0;

QString ifield;
QString oifield;
QString isearch;
int onscreen = 0;
// Made with the upper bound 50: 51 entries, never resized.
QStringList itel(51);
QString unfounditems;

QString gdisp;
QString tempstr;

void resetDatastoreState()
{
    currentitemdbindex.clear();
    currentuserdbindex.clear();
    currentlocdbindex.clear();
    CurrentPicture = QImage();
    currentpicture2 = QImage();
    currentpicture3 = QImage();
    searchquery.clear();
    gsearch.clear();
    dupl = 0;
    import = 0;
    ifield.clear();
    oifield.clear();
    isearch.clear();
    onscreen = 0;
    itel = QStringList(51);
    unfounditems.clear();
    gdisp.clear();
    tempstr.clear();
    retstr.clear();
}

} // namespace datastore

QString retstr;
