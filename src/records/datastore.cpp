/*
 * Holds the data layer's run-wide globals and one function that puts each back to its empty or
 * zero start; a variable added here needs its own line there.
 */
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
int onscreen = 0;
QString unfounditems;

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
    // An import that looks ids up online leaves 1 here, set after each ilookup call.
    onscreen = 0;
    unfounditems.clear();
}

} // namespace datastore
