// The layout engine's run-wide values (state/enginestate.h), kept in the
// lowest library so that every area links the same ones.
#include "state/enginestate.h"

namespace parselabels {

QString labellayoutname, labelfolder, lpath2, savename, filePath, filePass;
bool passExists = false;

double scaler = 0.0;

QString lsqlstr;
QVariantList lsqlvalues;
QString currentdbstr, cdbstr, gdbstr;
QList<int> label_type(3, 0);
int iscsv = 0;
int csvopen = 0;
QList<int> csvRows;
int csvrepeat = -1;
QStringList relationships(28);
std::shared_ptr<My_RecordSet> dataSet;
std::shared_ptr<databaseutils::Database> globd;
QString globsql;
QVariantList globvalues;
int serialnumbermode = 0;
int labelno = 0;
bool onscreen = false;
int thermalout = 0;
int grepeats = -1;
int gthermal = 0;
bool serialflag = false;
int currentPrintSerial = 0;
QString globquant;
bool isWhere = false;
QString zOrderBy;
int endedbatch = 0;
bool showingOpenCSV = false;

QPointer<QObject> templist;
QStringList itemtext(101);
int linenumitems = 0;
bool listWinOpen = false;

QList<bool> exportColumns;
bool exportHeadings = true;

int indraw = 0;
bool editmode = false;
bool changes = false;
int inmove = 0;
QString gtyp;
bool databaseOn = false;
int hasupdated = 0;
QString serialstring;
QString globcount;
QStringList globtotal = QStringList(101);
int gcalc = 0;
int ipage = 1;
int pagenumber = 1;
int spage = 1, epage = 0;
int runCount = 0;
double gbarmeas = 0.0;
QList<QStringList> customFldLst;
QStringList datafaults;
int selecteditem = -1, cfield = -1, cfield2 = -1, selection = -1;
int inheader = 0, itype = 0;

void resetEngineState()
{
    labellayoutname.clear(), labelfolder.clear(), lpath2.clear(), savename.clear(), filePath.clear();
    filePass.clear();
    passExists = false;
    document().clear();
    scaler = 0.0;
    lsqlstr.clear(), lsqlvalues.clear(), currentdbstr.clear(), cdbstr.clear(), gdbstr.clear();
    label_type = QList<int>(3, 0);
    iscsv = csvopen = 0;
    csvRows.clear();
    csvrepeat = -1;
    relationships = QStringList(28);
    dataSet.reset(), globd.reset();
    globsql.clear(), globvalues.clear();
    serialnumbermode = labelno = 0;
    onscreen = serialflag = false;
    thermalout = gthermal = 0;
    grepeats = -1;
    currentPrintSerial = 0;
    globquant.clear();
    isWhere = false;
    zOrderBy.clear();
    endedbatch = 0;
    showingOpenCSV = false;
    gtyp.clear();
    databaseOn = false;
    hasupdated = 0;
    serialstring.clear(), globcount.clear();
    globtotal = QStringList(101);
    gcalc = 0;
    ipage = 1;
    pagenumber = 1;
    spage = 1, epage = 0;
    runCount = 0;
    gbarmeas = 0.0;
    customFldLst.clear(), datafaults.clear();
    templist.clear();
    itemtext = QStringList(101);
    linenumitems = 0;
    listWinOpen = false;
    exportColumns.clear();
    exportHeadings = true;
    indraw = 0;
    editmode = changes = false;
    inmove = 0;
    selecteditem = cfield = cfield2 = selection = -1;
    inheader = itype = 0;
}

} // namespace parselabels
