// The bus-module settings wizards' windows offscreen: the launcher's choice,
// every member's screens, the address box and the octet boxes driven with
// keys and clicks, the CANopen list, Finish's refusals, failed openings.
#include "fieldbus/support/BusWizardFixture.h"

#include "platform/forms/MainHooks.h"
#include "fieldbus/forms/BusWizardDialog.h"
#include "model/ProgramState.h"
#include "support/TestViewHost.h"
#include "support/WizardWalk.h"
#include "wizards/forms/WizardLaunchers.h"
#include "wizards/forms/WizardsView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

void settle()
{
    for (int k = 0; k < 4; ++k)
        QApplication::processEvents();
}

QString focused()
{
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

class BusWizardWindow : public ::testing::Test {
public:
    void open(const QString& form, const QString& sep = ".")
    {
        bus = std::make_unique<BusWizardInstallation>(sep, SampleModuleOf(Member(form)));
        ASSERT_TRUE(bus->fitted);
        before = BusWizardInstallation::slotText();
        w = std::make_unique<BusWizardDialog>(nullptr, Member(form));
        ASSERT_TRUE(w->Form_Load());
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        settle();
    }
    // The previous window and installation gone, the program state reset, then open.
    void reopen(const QString& form, const QString& sep = ".")
    {
        w.reset();
        bus.reset();
        ResetProgramState();
        open(form, sep);
    }
    QString buttons() const
    {
        return QString("%1%2%3").arg(w->cmdCalibPrev->isEnabled() ? "B" : "-", w->cmdCalibNext->isEnabled() ? "N" : "-",
                                     w->cmdCalibFinish->isEnabled() ? "F" : "-");
    }
    QStringList shownFields() const
    {
        QStringList shown;
        for (const QString& name : Member(w->objectName()).fieldControls())
            if (w->field(name)->isVisible())
                shown << name;
        return shown;
    }
    // Types into the box that has the focus, key by key.
    static void type(const QString& text)
    {
        for (const QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            settle();
        }
    }
    void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }

    std::unique_ptr<BusWizardInstallation> bus;
    std::unique_ptr<BusWizardDialog> w;
    QString before;
};

// ---------------------------------------------------------------------------

TEST(BusWizardLauncher, WizardFileNameToItsMemberOrNothing)
{
    BusWizardInstallation bus(".", "c5793-mb");
    Hooks() = MainHooks {};
    InstallWizardsView();
    InstallBusWizards();
    TestViewHost host;
    host.show();
    WizardsView& view = WizardsView::of(host);
    struct Row {
        const char* name;
        const char* opens; // the form's name; "" nothing
    } rows[] = {
        {"wizModbus", "WizModbus"},
        {"wizCanopen", "wizCanopen"},
        {"wizDevicenet", "WizDeviceNet"},
        {"wizProfibus", "wizprofibus"},
        {"wizEthernetIP", "WizEthernetIP"},
        {"wizModbusTCP", "WizModbusTCP"},
        // Letter case counts; a form's own name opens nothing.
        {"WizModbus", ""},
        {"wizCANopen", ""},
        {"wizDeviceNet", ""},
        {"wizprofibus", ""},
        {"WizEthernetIP", ""},
        {"wizModbusTcp", ""},
        {"", ""},
        {"wizModbus ", ""},
    };
    QString current = "wizModbus";
    for (const Row& r : rows) {
        const QString lookup = bus.inst.install.path("data/core/En/driver_lookup.xml");
        ASSERT_TRUE(replaceInFile(lookup, "<Wizard_FileName>" + current + "</Wizard_FileName>",
                                  "<Wizard_FileName>" + QString(r.name) + "</Wizard_FileName>"));
        current = r.name;
        view.LoadViewWizards();
        QTreeWidgetItem* node = view.node("9WIZ_BCM");
        ASSERT_NE(node, nullptr);
        view.tree()->setCurrentItem(node);
        QString opened;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = d->objectName();
                d->reject();
            }
        });
        poll.start(5);
        view.trvWizards_DblClick();
        poll.stop();
        EXPECT_EQ(opened, r.opens) << "[" << r.name << "]";
        EXPECT_TRUE(bus.inst.prompter.shown.isEmpty()) << r.name;
        EXPECT_EQ(State().CurrentSlot, 9);
    }
    Hooks() = MainHooks {};
}

TEST(BusWizardLauncher, AFailedOpeningIsReportedAndShowsNothing)
{
    BusWizardInstallation bus(".", "c5793-pb");
    bus.item("WizPB3")->default_value = "forever";
    TestViewHost host;
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            d->reject();
        }
    });
    poll.start(5);
    ShowBusWizard(host, Member("wizprofibus"));
    poll.stop();
    EXPECT_FALSE(shown);
    EXPECT_EQ(bus.inst.prompter.boxTexts(), QStringList({"Error In ErrwizProfibusWizardFormLoad"}));
    EXPECT_FALSE(host.isBusy());
}

// ---------------------------------------------------------------------------

TEST_F(BusWizardWindow, EveryMembersScreens)
{
    for (const BusWizardDescription& d : BusWizardDescriptions()) {
        SCOPED_TRACE(d.form.toStdString());
        reopen(d.form);
        EXPECT_EQ(w->windowTitle(), LangText(d.titleKey));
        EXPECT_EQ(w->title()->objectName(), d.titleLabel);
        EXPECT_EQ(w->title()->text(), LangText(d.titleKey));
        EXPECT_EQ(w->cmdCalibFinish->text(), LangText("COMM15"));
        for (int n = 1; n <= d.screens.size(); ++n) {
            SCOPED_TRACE(n);
            const BusScreen& s = d.screens[n - 1];
            EXPECT_EQ(shownFields(), s.shown);
            EXPECT_EQ(w->description()->text(), LangText(s.descriptionKey));
            EXPECT_EQ(w->lblName->text(), LangText(s.nameKey));
            const bool last = n == d.screens.size();
            EXPECT_EQ(buttons(), n == 1 ? "-N-" : last ? "B-F" : "BN-");
            EXPECT_EQ(w->Seconds->isVisible(), last);
            if (last)
                EXPECT_EQ(w->Seconds->text(), LangText("MAIN52"));
            EXPECT_EQ(focused(), s.shown.first());
            // Enter presses Next (on the last screen it finishes: left out).
            if (!last) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                settle();
            }
        }
        EXPECT_EQ(w->model().screen(), d.screens.size());
        EXPECT_TRUE(w->isVisible());
        for (int n = d.screens.size(); n > 1; --n)
            click(w->cmdCalibPrev);
        EXPECT_EQ(w->model().screen(), 1);
        EXPECT_EQ(buttons(), "-N-");
        click(w->cmdCalibCancel);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(BusWizardInstallation::slotText(), before);
    }
}

TEST_F(BusWizardWindow, EveryMemberLookedAtThenFinishedStoresNothing)
{
    // Every screen walked by Enter and the mouse without a key typed into a
    // field: the fields the screens focus in turn are checked as they are
    // left, and Finish stores what was there.
    for (const BusWizardDescription& d : BusWizardDescriptions()) {
        SCOPED_TRACE(d.form.toStdString());
        reopen(d.form);
        Flags().ConfigurationModified = false;
        const QStringList values = StoredValues();
        const QStringList seen = WalkAndFinish(*w, [this] { return QString::number(w->model().screen()); });
        EXPECT_EQ(seen.size(), 3 * d.screens.size() - 2) << seen.join(", ").toStdString();
        EXPECT_EQ(w->result(), QDialog::Accepted);
        EXPECT_TRUE(bus->inst.prompter.shown.isEmpty()) << bus->inst.prompter.boxTexts().join('\n').toStdString();
        EXPECT_EQ(BusWizardInstallation::slotText(), before);
        EXPECT_EQ(ChangedValues(values), QStringList());
        EXPECT_FALSE(Flags().ConfigurationModified);
    }
}

TEST_F(BusWizardWindow, AddressBoxKeysAndItsCheckWhenLeftByTabOrEnter)
{
    for (const char* sep : {".", ","}) {
        SCOPED_TRACE(sep);
        reopen("WizModbus", sep);
        QLineEdit* box = w->box("modAddress");
        ASSERT_EQ(focused(), "modAddress");
        EXPECT_EQ(box->selectedText(), "1");
        // Letters never reach the box; digits, signs and one separator of
        // the locale's do.
        type(QString("a+b2x-%1.,5").arg(sep));
        EXPECT_EQ(box->text(), QString("+2-") + sep + "5");
        // Left by Tab: no number, so the stored value comes back, said so,
        // with the focus back in the box.
        const QString refusal = "The Modbus address must be a number from 1 to 247.";
        QTest::keyClick(box, Qt::Key_Tab);
        settle();
        EXPECT_EQ(box->text(), "1");
        EXPECT_EQ(focused(), "modAddress");
        EXPECT_EQ(bus->inst.prompter.boxTexts(), QStringList {refusal});
        box->selectAll();
        type("12");
        QTest::keyClick(box, Qt::Key_Tab);
        settle();
        EXPECT_EQ(box->text(), "12");
        // Left by Enter (Next): 248 is above the maximum; the screen stays.
        box->setFocus();
        box->selectAll();
        type("248");
        QTest::keyClick(box, Qt::Key_Return);
        settle();
        EXPECT_EQ(w->model().screen(), 1);
        EXPECT_EQ(box->text(), "1");
        EXPECT_EQ(bus->inst.prompter.boxTexts(), QStringList({refusal, refusal}));
    }
}

TEST_F(BusWizardWindow, OctetBoxesKeysAdvanceAndChecks)
{
    open("WizEthernetIP");
    QLineEdit* ip1 = w->box("IP1");
    QLineEdit* ip2 = w->box("IP2");
    QLineEdit* ip3 = w->box("IP3");
    QLineEdit* ip4 = w->box("IP4");
    ASSERT_EQ(focused(), "IP1");
    EXPECT_EQ(ip1->selectedText(), "192");
    // The first digit replaces the selected octet; only digits and signs
    // reach the box; two characters stay in it.
    type("1");
    type("a.,/ ");
    EXPECT_EQ(ip1->text(), "1");
    type("9");
    EXPECT_EQ(ip1->text(), "19");
    EXPECT_EQ(focused(), "IP1");
    // The third moves on, and the next box's octet is selected.
    type("2");
    EXPECT_EQ(focused(), "IP2");
    EXPECT_EQ(ip2->selectedText(), "168");
    // 255 is refused as the focus leaves: the stored octet comes back, a
    // message names the field and its range, and the focus returns.
    const QString refusal = "Each part of the IP address must be a whole number from 0 to 254.";
    type("255");
    EXPECT_EQ(ip2->text(), "168");
    EXPECT_EQ(focused(), "IP2");
    EXPECT_EQ(ip2->selectedText(), "168");
    EXPECT_EQ(bus->inst.prompter.boxTexts(), QStringList {refusal});
    // -1 is refused the same way, +12 and 007 stay as typed, 254 stays.
    ip3->setFocus(Qt::TabFocusReason);
    settle();
    ip3->selectAll();
    type("-1");
    QTest::keyClick(ip3, Qt::Key_Tab);
    settle();
    EXPECT_EQ(ip3->text(), "1");
    EXPECT_EQ(focused(), "IP3");
    QTest::keyClick(ip3, Qt::Key_Tab);
    settle();
    EXPECT_EQ(focused(), "IP4");
    ip4->selectAll();
    type("+12");
    EXPECT_EQ(focused(), "cmdCalibNext"); // IP4 moves on to Next
    EXPECT_EQ(ip4->text(), "+12");
    // Entered again by Tab: the selection runs from the caret, which typing
    // left at the end.
    ip1->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(ip1->selectedText(), "");
    ip1->selectAll();
    type("007");
    EXPECT_EQ(focused(), "IP2");
    EXPECT_EQ(ip1->text(), "007");
    // A released key of any kind moves on from a box with three characters.
    QTest::keyClick(ip2, Qt::Key_Right);
    settle();
    EXPECT_EQ(focused(), "IP3");
    ip3->selectAll();
    type("254");
    EXPECT_EQ(ip3->text(), "254");
    EXPECT_EQ(focused(), "IP4");
    // A fourth digit moves on at once, and 2549 is refused: back in IP3.
    ip3->setFocus(Qt::MouseFocusReason);
    ip3->end(false);
    settle();
    type("9");
    EXPECT_EQ(focused(), "IP3");
    EXPECT_EQ(ip3->text(), "1");
    EXPECT_EQ(ip3->selectedText(), "1");
    type("254");
    // A lone sign is refused like a value out of range.
    ip4->setFocus();
    ip4->selectAll();
    type("+");
    QTest::keyClick(ip4, Qt::Key_Tab);
    settle();
    EXPECT_EQ(ip4->text(), "20");
    EXPECT_EQ(bus->inst.prompter.boxTexts(), QStringList(4, refusal));
    // Finish stores the joined halves.
    click(w->cmdCalibNext);
    click(w->cmdCalibFinish);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bus->item("WizEIP1")->default_value, "007.168");
    EXPECT_EQ(bus->item("WizEIP2")->default_value, "254.20");
    EXPECT_TRUE(Flags().ConfigurationModified);
}

TEST_F(BusWizardWindow, AnEmptyOctetBoxHoldsTheFocusButNotFromCancel)
{
    struct Row {
        const char* way;
        std::function<void(BusWizardWindow&)> leave;
    } closers[] = {
        {"Cancel", [](BusWizardWindow& t) { t.click(t.w->cmdCalibCancel); }},
        {"Escape", [](BusWizardWindow&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"close box", [](BusWizardWindow& t) { t.w->close(); }},
    };
    for (const Row& r : closers) {
        SCOPED_TRACE(r.way);
        reopen("WizModbusTCP");
        QLineEdit* ip2 = w->box("IP2");
        ip2->setFocus(Qt::TabFocusReason);
        settle();
        QTest::keyClick(ip2, Qt::Key_Backspace);
        settle();
        ASSERT_EQ(ip2->text(), "");
        // Tab, a click on another box, Next and Enter all leave it where it is.
        QTest::keyClick(ip2, Qt::Key_Tab);
        settle();
        EXPECT_EQ(focused(), "IP2");
        click(w->box("IP3"));
        EXPECT_EQ(focused(), "IP2");
        click(w->cmdCalibNext);
        EXPECT_EQ(w->model().screen(), 1);
        EXPECT_EQ(focused(), "IP2");
        QTest::keyClick(ip2, Qt::Key_Return);
        settle();
        EXPECT_EQ(w->model().screen(), 1);
        // Each try to leave it was told, once.
        EXPECT_EQ(bus->inst.prompter.boxTexts(),
                  QStringList(4, "Each part of the IP address must be a whole number from 0 to 254."));
        // Cancel, Escape and the close box close the wizard, silently.
        r.leave(*this);
        settle();
        EXPECT_EQ(bus->inst.prompter.boxTexts().size(), 4);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_EQ(BusWizardInstallation::slotText(), before);
    }
    // A digit frees it.
    reopen("WizModbusTCP");
    QLineEdit* ip1 = w->box("IP1");
    QTest::keyClick(ip1, Qt::Key_Backspace);
    QTest::keyClick(ip1, Qt::Key_Tab);
    settle();
    EXPECT_EQ(focused(), "IP1");
    type("9");
    QTest::keyClick(ip1, Qt::Key_Tab);
    settle();
    EXPECT_EQ(focused(), "IP2");
}

// A value out of range is never dropped nor does it stop Next in silence:
// the message names the field and its range, the screen stays, and the box
// takes the user back. Both locales.
TEST_F(BusWizardWindow, AValueOutOfRangeIsRefusedWithItsFieldAndRange)
{
    for (const char* sep : {".", ","}) {
        SCOPED_TRACE(sep);
        reopen("WizDeviceNet", sep);
        QLineEdit* mac = w->box("Macid");
        ASSERT_EQ(focused(), "Macid");
        const QString stored = mac->text();
        mac->selectAll();
        type("99");
        click(w->cmdCalibNext);
        EXPECT_EQ(bus->inst.prompter.boxTexts(), QStringList {"The MAC ID must be a number from 0 to 63."});
        EXPECT_EQ(w->model().screen(), 1);
        EXPECT_EQ(mac->text(), stored);
        EXPECT_EQ(focused(), "Macid");
        type("12");
        click(w->cmdCalibNext);
        EXPECT_EQ(w->model().screen(), 2);
        EXPECT_EQ(bus->inst.prompter.boxTexts().size(), 1);
        click(w->cmdCalibNext);
        click(w->cmdCalibFinish);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(bus->item("WizDN1")->default_value, "12");
    }
    // An empty address octet: Next says so and stays.
    reopen("WizEthernetIP");
    QLineEdit* ip3 = w->box("IP3");
    ip3->setFocus(Qt::TabFocusReason);
    settle();
    QTest::keyClick(ip3, Qt::Key_Backspace);
    click(w->cmdCalibNext);
    EXPECT_EQ(bus->inst.prompter.boxTexts(),
              QStringList {"Each part of the IP address must be a whole number from 0 to 254."});
    EXPECT_EQ(w->model().screen(), 1);
    EXPECT_EQ(focused(), "IP3");
    EXPECT_EQ(BusWizardInstallation::slotText(), before);
}

TEST_F(BusWizardWindow, CanopenCancelAfterLeavingTheListChangesNothing)
{
    open("wizCanopen");
    click(w->cmdCalibNext);
    QComboBox* list = w->list("networkNodeID");
    ASSERT_EQ(focused(), "networkNodeID");
    list->setCurrentIndex(list->findText("4"));
    QTest::keyClick(list, Qt::Key_Tab);
    settle();
    EXPECT_NE(focused(), "networkNodeID");
    click(w->cmdCalibNext);
    click(w->cmdCalibPrev);
    click(w->cmdCalibCancel);
    EXPECT_EQ(BusWizardInstallation::slotText(), before);
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(BusWizardWindow, FinishRefusesAPortThatIsNoWholeNumber)
{
    open("WizModbusTCP");
    click(w->cmdCalibNext);
    QLineEdit* port = w->box("PortAddress");
    ASSERT_EQ(focused(), "PortAddress");
    port->selectAll();
    type("50x"); // the port box takes any key
    EXPECT_EQ(port->text(), "50x");
    click(w->cmdCalibNext);
    click(w->cmdCalibFinish);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(bus->inst.prompter.boxTexts(), QStringList({"The TCP port must be a whole number from 1 to 65535."}));
    EXPECT_EQ(w->model().screen(), 2);
    EXPECT_EQ(focused(), "PortAddress");
    EXPECT_EQ(port->text(), "502");
    EXPECT_EQ(BusWizardInstallation::slotText(), before);
    type("50000"); // above 32767: the port is an unsigned word
    click(w->cmdCalibNext);
    click(w->cmdCalibFinish);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bus->item("WizMBTCP4")->raw_Value, "50000");
}

TEST_F(BusWizardWindow, AMissingTextIsReportedAndTheScreenStillShowsItsField)
{
    open("WizDeviceNet");
    State().LanguageTexts.remove("WZDN3");
    click(w->cmdCalibNext);
    EXPECT_EQ(bus->inst.prompter.boxTexts(), QStringList({"Error In ErrDeviceNetWizardsScreenChangeHandler"}));
    EXPECT_EQ(shownFields(), QStringList({"DataRate"}));
    EXPECT_EQ(buttons(), "BN-");
}

} // namespace

// ---------------------------------------------------------------------------
// Screenshots of every screen of the six wizards (tools/shot-bus-wizards.sh).

namespace {

class BusWizardShots : public BusWizardWindow {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("CONFIGURATOR_SHOTS");
        if (folder.isEmpty() || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "set CONFIGURATOR_SHOTS and run under X (tools/shot-bus-wizards.sh)";
    }
    void shot(const QString& name)
    {
        for (int k = 0; k < 10; ++k) {
            QApplication::processEvents();
            QTest::qWait(30);
        }
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.copy(0, 0, 640, 480).save(folder + "/" + name + ".png")) << name.toStdString();
    }
    QString folder;
};

TEST_F(BusWizardShots, EveryScreenOfEveryMember)
{
    for (const BusWizardDescription& d : BusWizardDescriptions()) {
        reopen(d.form, d.form == "WizDeviceNet" ? "," : ".");
        w->move(40, 40);
        for (int n = 1; n <= d.screens.size(); ++n) {
            shot(QString("%1-%2").arg(d.form).arg(n));
            if (n < d.screens.size())
                click(w->cmdCalibNext);
        }
        click(w->cmdCalibCancel);
    }
    // The octet row with a box emptied (it keeps the focus) and the port's
    // refusal.
    reopen("WizModbusTCP");
    w->move(40, 40);
    QTest::keyClick(w->box("IP1"), Qt::Key_Backspace);
    QTest::keyClick(w->box("IP1"), Qt::Key_Tab);
    settle();
    shot("WizModbusTCP-empty-octet");
}

} // namespace
