#pragma once
// Data texts evaluated for a record of SQLite files in the support folder,
// in the British locale, with the data-text clock stopped at 14 March 2026,
// 9:30: the set-up both data-text tests share.
#include "state/runstate.h"
#include "state/clock.h"
#include "support/testclock.h"
#include "db/myrecordset.h"
#include "layout/datatext.h"
#include "layoutfixture.h"

#include <QDateTime>
#include <QLocale>
#include <memory>

class DataTextFixture : public LayoutTest {
protected:
    static QDateTime now() { return QDateTime(QDate(2026, 3, 14), QTime(9, 30)); }

    void SetUp() override
    {
        LayoutTest::SetUp();
        datastore::dbconn.server = 0;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        testutil::setClock(now);
    }
    void TearDown() override
    {
        testutil::setClock({});
        record.reset();
        QLocale::setDefault(QLocale::system());
        LayoutTest::TearDown();
    }

    // The record the texts are evaluated for.
    std::shared_ptr<My_RecordSet> record;
};
