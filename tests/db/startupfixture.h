#pragma once
// What the database start-up check meets in a test: a fresh support folder,
// recorded message boxes, the exit codes it asks the program to end with,
// and the Control key it reads (up unless a test holds it down).
#include "state/runstate.h"
#include "db/startupcheck.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace schematest {

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        testutil::onQuit([this](int code) { quitCodes << code; });
        databaseutils::commandkey().install(&m_key);
        datastore::startingup = true;
    }
    void TearDown() override
    {
        databaseutils::commandkey().install(nullptr);
        testutil::onQuit(nullptr);
    }
    QString messages() const { return rec.ui.messages().join("\n"); }

    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    QList<int> quitCodes;
    bool controlDown = false;

private:
    // Control as the test holds it.
    struct HeldKey : databaseutils::CommandKey {
        explicit HeldKey(const bool &held) : held(held) {}
        bool down() override { return held; }
        const bool &held;
    } m_key{controlDown};
};

} // namespace schematest
