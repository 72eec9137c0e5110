#pragma once
// A support folder with a label templates folder, the recording UI, and the
// layout engine's values and links reset around each test.
#include "layout/labelmodel.h"
#include "layout/macroman.h"
#include "records/openlayout.h"
#include "state/enginestate.h"
#include "state/labelrun.h"
#include "support/enginewindows.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include "support/editorlayout.h"

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The support folder's templates folder, which the engine finds.
        templates = support.file(QStringLiteral("LabelTemplates"));
        QDir().mkpath(templates);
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
    // A layout file read as the loader reads one: decoded as the engine
    // decodes layout files, its data loaded for the editor's layout and the
    // idle run. The file must be there.
    static LabelManager::KorvaneLabelLayout readLayoutFile(const QString &path)
    {
        return {testutil::editorLayout(), testutil::editorLayout().run, LabelManager::LayoutFile{path},
                parselabels::decodeLayoutBytes(testutil::readFile(path)), false};
    }

    testutil::SupportFolder support;
    testutil::EngineWindows windows;
    ui::ScopedRecordingUi rec;
    QString templates;
};
