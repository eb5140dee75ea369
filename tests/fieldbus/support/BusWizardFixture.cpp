/*
 * Puts a sample bus module into slot 9 of a copied installation and reads that slot back for the
 * wizard tests. The constructor loads the configurator driver before it fits the module. item()
 * and slotText() then read the program-wide slot tables, so they show what the last change to
 * those tables left there.
 */
#include "BusWizardFixture.h"

#include "app/Settings.h"
#include "model/ProgramState.h"
#include "editing/WizardSupport.h"

#include <QFile>
#include <gtest/gtest.h>

QString SampleModuleOf(const BusWizardDescription& member)
{
    static const QHash<QString, QString> modules = {{"WizModbus", "c5793-mb"},     {"wizCanopen", "c5793-co"},
                                                    {"WizDeviceNet", "c5793-dn"},  {"wizprofibus", "c5793-pb"},
                                                    {"WizEthernetIP", "c5793-ei"}, {"WizModbusTCP", "c5793-mt"}};
    // The lookup is case-sensitive, and a form outside the table gives a null string.
    return modules.value(member.form);
}

BusWizardInstallation::BusWizardInstallation(const QString& separator, const QString& id)
    : inst(separator, true), moduleId(id)
{
    LoadSecondaryConfiguratorDriver();
    Flags().ShowErrorMessages = 1;
    fitted = inst.fit(9, moduleId);
    // Cleared after the fit, so that a test finding it set knows its own steps set it.
    Flags().ConfigurationModified = false;
    State().CurrentSlot = 9;
}

DescriptorPtr BusWizardInstallation::item(const QString& itemId) const
{
    WizardAddressBuffer().clear();
    Get_Address_Buffer();
    const WizardItemMatch m = FindWizardItem(itemId, 9);
    return m.descriptor;
}

QString BusWizardInstallation::slotText()
{
    QString text;
    // A first descriptor of 0 ends the loop at once and gives empty text.
    for (qint32 n = Slots().SlotFirstDescriptor[9]; n > 0 && n <= Slots().SlotLastDescriptor[9]; ++n) {
        const DescriptorPtr d = LiveDescriptors().Item(n);
        text += QStringLiteral("%1|%2|%3|%4|%5|%6\n")
                    .arg(d->Record_number)
                    .arg(d->default_value, d->raw_Value, d->minimum_value, d->maximum_value)
                    .arg(d->decimal_points);
    }
    return text;
}

const BusWizardDescription& Member(const QString& form)
{
    const BusWizardDescription* d = BusWizardByForm(form);
    if (!d)
        ADD_FAILURE() << "no member " << form.toStdString();
    // The front entry keeps the returned reference valid after the failure is recorded.
    return d ? *d : BusWizardDescriptions().front();
}

bool replaceInFile(const QString& path, const QString& from, const QString& to)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    // Returns before the file is opened for writing, which would truncate it.
    if (!text.contains(from))
        return false;
    text.replace(from, to);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}
