#pragma once
// A copy of the sample installation with one of its bus modules fitted into
// slot 9, the language texts loaded and trapped failures shown (so a test
// sees their boxes in the prompter).
#include "editing/support/ExpertFixture.h"

#include "fieldbus/BusWizards.h"
#include "model/Descriptor.h"

#include <QString>
#include <memory>

// The sample bus module of each member.
QString SampleModuleOf(const BusWizardDescription& member);

class BusWizardInstallation {
public:
    BusWizardInstallation(const QString& separator, const QString& moduleId);

    ExpertInstallation inst;
    QString moduleId;
    bool fitted = false;

    // The live descriptor of a wizard item of slot 9 (its address from the
    // installed lookup file); null when none.
    DescriptorPtr item(const QString& itemId) const;
    // Every descriptor of slot 9 as text, to compare before and after.
    static QString slotText();
};

// Replaces every `from` in a file by `to`; false when the file cannot be
// read or written or holds no `from`.
bool replaceInFile(const QString& path, const QString& from, const QString& to);

// The member with a form name; fails the test when there is none.
const BusWizardDescription& Member(const QString& form);
