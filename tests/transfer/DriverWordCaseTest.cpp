// Driver words in any letter case: every sample configuration opened, saved,
// shown in the parameter and expert trees, sent to the scripted device and
// read back, first with the sample drivers as shipped and then with every
// driver word (control and data type, attribute, storage location, the
// three access words, the module name) rewritten in lower case and in mixed
// case. Each run gives what the shipped drivers give.
#include "assemblies/ParameterTree.h"
#include "documents/RecipeWriter.h"
#include "expert/ExpertGrid.h"
#include "expert/ExpertTree.h"
#include "model/ProgramState.h"
#include "transfer/ReadRecipe.h"
#include "transfer/TransferState.h"
#include "transfer/support/TransferFixture.h"
#include "link/support/LineInMemory.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Everything a configuration shows the user and the device, as texts.
struct Seen {
    QByteArray saved;
    QStringList values, parameterTree, expert, frames, readValues, readTree;
};

QStringList liveValues()
{
    QStringList out;
    const coll_Descriptor& live = LiveDescriptors();
    for (int i = 1; i <= live.Count(); ++i) {
        const clsDescriptor& d = *live.Item(i);
        out << QStringLiteral("%1/%2 %3|%4 max %5 min %6 dp %7")
                   .arg(d.Module)
                   .arg(d.Record_number)
                   .arg(d.default_value, d.raw_Value, d.maximum_value, d.minimum_value)
                   .arg(d.decimal_points);
    }
    return out;
}

void addNodes(const TreeNode& n, int depth, QStringList& out)
{
    out << QString(depth, QLatin1Char(' ')) + n.key + QLatin1Char('|') + n.text + QLatin1Char('|')
               + QString::number(n.image);
    for (const auto& c : n.children)
        addNodes(*c, depth + 1, out);
}

QStringList parameterTree()
{
    QStringList out;
    if (const std::unique_ptr<TreeNode> root = LoadParameterTree())
        addNodes(*root, 0, out);
    return out;
}

// Every node of the expert tree and the rows its grid shows (the control
// type and access columns show the driver's own words and are left out).
QStringList expertView()
{
    QStringList out;
    ExpertGridModel model;
    ExpertEditorState state;
    for (const ExpertTreeNode& n : LoadExpertTree().nodes) {
        out << n.key + QLatin1Char('|') + n.text + QLatin1Char('|') + QString::number(n.image);
        if (n.key == QLatin1String("Top"))
            continue;
        FillExpertGrid(model, n.key, state);
        for (int r = 0; r < model.rowCount(); ++r) {
            QString row = QStringLiteral("  ");
            for (int c : {ColAddress, ColName, ColValue, ColUnits, ColRecord, ColMaximum, ColMinimum, ColRaw})
                row += model.cell(r, c) + QLatin1Char('|');
            out << row;
        }
    }
    return out;
}

// Empty when the lists are equal, otherwise their first difference.
std::string firstDifference(const QStringList& seen, const QStringList& shipped)
{
    for (qsizetype i = 0; i < std::max(seen.size(), shipped.size()); ++i) {
        const QString a = i < seen.size() ? seen[i] : QStringLiteral("(none)");
        const QString b = i < shipped.size() ? shipped[i] : QStringLiteral("(none)");
        if (a != b)
            return "line " + std::to_string(i + 1) + ": " + a.toStdString() + "\n  shipped: " + b.toStdString();
    }
    return {};
}

QStringList lines(const QByteArray& text) { return QString::fromUtf8(text).split(QLatin1Char('\n')); }

// A new configuration: nothing fitted, nothing mapped.
void newConfiguration()
{
    ReDeclareVars();
    for (int s = 1; s <= 9; ++s) {
        Slots().SlotModuleType[s] = QStringLiteral("NULL");
        Slots().SlotModuleName[s] = QStringLiteral("NULL");
        Slots().SlotFirstDescriptor[s] = 0;
        Slots().SlotLastDescriptor[s] = 0;
    }
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    Transfer().headers = RecipeHeaderTables();
}

QString lowerCase(const QString& word) { return word.toLower(); }

// "tCmSgL100000", "rO", "vOlAtIlE": every other letter in capitals.
QString mixedCase(const QString& word)
{
    QString out = word.toLower();
    for (qsizetype i = 1; i < out.size(); i += 2)
        out[i] = out[i].toUpper();
    return out;
}

// Rewrites the driver words of every driver file of the installation.
void rewriteDriverWords(const QString& driversFolder, QString (*spelling)(const QString&))
{
    static const QRegularExpression word(QStringLiteral(
        "<(Control_Type|Data_Type|Attribute|Storage_Location|Expert_View_Access|Configuration_Wizard_Access|"
        "Data_Assembly_Access|Module_Name)>([^<]*)</\\1>"));
    QDirIterator files(driversFolder, {QStringLiteral("*_drv_*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    int rewritten = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        f.close();
        QString out;
        qsizetype at = 0;
        for (const QRegularExpressionMatch& m : word.globalMatch(text)) {
            out += QStringView(text).mid(at, m.capturedStart(2) - at);
            out += spelling(m.captured(2));
            at = m.capturedEnd(2);
        }
        out += QStringView(text).mid(at);
        ASSERT_NE(out, text) << f.fileName().toStdString();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(out.toUtf8());
        ++rewritten;
    }
    ASSERT_GT(rewritten, 0);
}

class DriverWordCase : public TransferTest {
protected:
    void TearDown() override
    {
        SetDecimalSeparator(QStringLiteral("."));
        TransferTest::TearDown();
    }

    static QStringList withoutRetries(const QStringList& frames)
    {
        QStringList out;
        for (const QString& f : frames)
            if (out.isEmpty() || out.last() != f)
                out << f;
        return out;
    }

    // Each run starts from a new configuration and a new device, so that
    // nothing an earlier run left decides what this one gives.
    Seen run(const QString& file)
    {
        Seen s;
        newConfiguration();
        EXPECT_TRUE(inst.open(inst.install.path(QStringLiteral("data/") + file)));
        s.values = liveValues();
        s.saved = BuildRecipeDocument(QDate(2024, 1, 2));
        s.parameterTree = parameterTree();
        s.expert = expertView();
        // The device's bus module is the configuration's. The send and the
        // read go over the line in memory: over the pty they have tests of
        // their own.
        ScriptedDevice fresh;
        fresh.setRoutesModules(true);
        const qint32 bus = Slots().SlotFirstDescriptor[BusSlot];
        if (bus > 0)
            fresh.setReg(0x60, 0xEF09, LiveDescriptors().Item(bus)->default_value.toUShort());
        SendResult sent;
        EXPECT_TRUE(OverLineInMemory(fresh, [&] { sent = SendDeviceRecipe(progress); }));
        EXPECT_EQ(sent.outcome, SendOutcome::Sent) << progress.status.toStdString();
        s.frames = withoutRetries(FramesWithoutCrc(fresh));

        newConfiguration();
        Transfer().ReadCancelled = false;
        ReadResult r;
        EXPECT_TRUE(OverLineInMemory(fresh, [&] { r = ReadDeviceRecipe(progress); }));
        EXPECT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();
        s.readValues = liveValues();
        s.readTree = parameterTree();
        return s;
    }
};

TEST_F(DriverWordCase, DriversInAnyLetterCaseGiveWhatTheShippedDriversGive)
{
    const struct {
        const char* file;
        const char* separator;
    } samples[] = {
        {"full-system.qrv", "."},    {"full-system-co.qrv", "."}, {"full-system-dn.qrv", "."},
        {"full-system-ei.qrv", "."}, {"full-system-mb.qrv", "."}, {"full-system-mt.qrv", "."},
        {"full-system-pb.qrv", "."}, {"every-module.qrv", "."},   {"full-system-eu.qrv", ","},
    };
    std::vector<Seen> shipped;
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.file);
        SetDecimalSeparator(QString::fromLatin1(sample.separator));
        shipped.push_back(run(QString::fromLatin1(sample.file)));
        ASSERT_FALSE(shipped.back().frames.isEmpty());
        ASSERT_GT(shipped.back().parameterTree.size(), 1);
    }

    const struct {
        const char* name;
        QString (*spelling)(const QString&);
    } spellings[] = {{"lower case", lowerCase}, {"mixed case", mixedCase}};
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.name);
        rewriteDriverWords(inst.install.path(QStringLiteral("data/Drivers")), spelling.spelling);
        for (size_t k = 0; k < std::size(samples); ++k) {
            SCOPED_TRACE(samples[k].file);
            SetDecimalSeparator(QString::fromLatin1(samples[k].separator));
            const Seen seen = run(QString::fromLatin1(samples[k].file));
            const Seen& want = shipped[k];
            EXPECT_EQ(firstDifference(seen.values, want.values), "") << "the values and limits the open gives";
            EXPECT_EQ(firstDifference(lines(seen.saved), lines(want.saved)), "") << "the file a save writes";
            EXPECT_EQ(firstDifference(seen.parameterTree, want.parameterTree), "") << "the parameter tree";
            EXPECT_EQ(firstDifference(seen.expert, want.expert), "") << "the expert view";
            EXPECT_EQ(firstDifference(seen.frames, want.frames), "") << "the frames the send writes";
            EXPECT_EQ(firstDifference(seen.readValues, want.readValues), "") << "what the read-back brings back";
            EXPECT_EQ(firstDifference(seen.readTree, want.readTree), "") << "the parameter tree read back";
        }
    }
}

} // namespace
