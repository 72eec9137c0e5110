// The layout engine's run-wide values (state/enginestate.h), kept in the
// lowest library so that every area links the same ones.
#include "state/enginestate.h"

namespace parselabels {

QString labellayoutname, labelfolder, lpath2, savename, filePath, filePass;
bool passExists = false;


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
bool isWhere = false;
QString zOrderBy;
int endedbatch = 0;
bool showingOpenCSV = false;

int indraw = 0;
bool editmode = false;
bool changes = false;
int inmove = 0;
double gbarmeas = 0.0;
QList<QStringList> customFldLst;
int selecteditem = -1, cfield = -1, cfield2 = -1, selection = -1;
int inheader = 0, itype = 0;

void resetEngineState()
{
    labellayoutname.clear(), labelfolder.clear(), lpath2.clear(), savename.clear(), filePath.clear();
    filePass.clear();
    passExists = false;
    document().clear();
    lsqlstr.clear(), lsqlvalues.clear(), currentdbstr.clear(), cdbstr.clear(), gdbstr.clear();
    label_type = QList<int>(3, 0);
    iscsv = csvopen = 0;
    csvRows.clear();
    csvrepeat = -1;
    relationships = QStringList(28);
    dataSet.reset(), globd.reset();
    globsql.clear(), globvalues.clear();
    serialnumbermode = labelno = 0;
    isWhere = false;
    zOrderBy.clear();
    endedbatch = 0;
    showingOpenCSV = false;
    gbarmeas = 0.0;
    customFldLst.clear();
    resetRunState();
    indraw = 0;
    editmode = changes = false;
    inmove = 0;
    selecteditem = cfield = cfield2 = selection = -1;
    inheader = itype = 0;
}

} // namespace parselabels
