#pragma once
// A support folder with a label templates folder, the recording UI, and the
// layout engine's values and links reset around each test.
#include "state/enginestate.h"
#include "support/enginewindows.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parselabels::resetEngineState();
        // The support folder's templates folder, which the engine finds.
        templates = support.file(QStringLiteral("LabelTemplates"));
        QDir().mkpath(templates);
    }
    void TearDown() override
    {
        parselabels::resetEngineState();
    }

    static QByteArray fixture(const char *name)
    {
        return testutil::readFile(QStringLiteral(HX_LAYOUT_FIXTURES "/") + QLatin1String(name));
    }
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(templates).filePath(name);
        EXPECT_TRUE(testutil::writeFile(path, bytes));
        return path;
    }
    QStringList messages() const { return rec.ui.messages(); }

    testutil::SupportFolder support;
    testutil::EngineWindows windows;
    ui::ScopedRecordingUi rec;
    QString templates;
};
