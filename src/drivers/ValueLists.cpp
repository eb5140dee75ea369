/*
 * Turns a shown text into its device code and splits a record's lists into entries. An index gets
 * its records from load or adopt; before that, entries gives an empty result and a numeric look-up
 * finds nothing. Both look-ups ask the shared records which rows match, then read each row's two
 * parallel texts.
 */
#include "drivers/ValueLists.h"

#include "drivers/NumberText.h"

#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/XmlFile.h"

#include <cmath>

QVector<ValueListEntry> ValueListEntries(const QString& descriptions, const QString& codes)
{
    QVector<ValueListEntry> out;
    QStringView d(descriptions), c(codes);
    // The texts "Off;On;#" and "0;1;#" give Off with 0 and On with 1; the walk then stops at the
    // "#" of the descriptions, whatever is left of the codes. An empty description text is a
    // failure, not an empty list.
    while (d != u"#") {
        const qsizetype i = d.indexOf(QLatin1Char(';'));
        const qsizetype j = c.indexOf(QLatin1Char(';'));
        if (i < 0 || j < 0)
            throw Failure(Failure::InvalidProcedureCall,
                          QStringLiteral("A value list without \";\" after an entry: \"%1\"").arg(descriptions));
        out.push_back({d.left(i).toString(), c.left(j).toString()});
        d = d.mid(i + 1);
        c = c.mid(j + 1);
    }
    return out;
}

std::shared_ptr<const ValueListIndex> ValueListIndex::open(const QString& moduleId, bool report)
{
    // The number format folder is part of the key, so each format has its own index. The load
    // inside stays silent because the report below is made for each request, not just the first.
    auto lists =
        FileScope::shared<ValueListIndex>(moduleId + QLatin1Char('\n') + State().locale.NumberFormatFolder, [&] {
            auto made = std::make_shared<ValueListIndex>();
            made->load(moduleId, false);
            return made;
        });
    if (!lists->loaded() && report)
        Xml::reportLoadFailure(ValueListFile(moduleId));
    return lists;
}

bool ValueListIndex::load(const QString& moduleId, bool report)
{
    // Within an operation, the operation's index of the file.
    records_ = ValueListRecords::open(moduleId);
    if (!records_->loaded() && report)
        Xml::reportLoadFailure(ValueListFile(moduleId));
    return records_->loaded();
}

void ValueListIndex::adopt(std::shared_ptr<pugi::xml_document> doc, const QString& moduleId)
{
    records_ = std::make_shared<const ValueListRecords>(std::move(doc), moduleId);
}

bool ValueListIndex::codeOf(const QString& recordNumber, const QString& shown, QString& code) const
{
    const double key = RecordQueryNumber(recordNumber);
    // This comes before the test for records, so a text the operand check refuses fails even when
    // no records are set.
    if (std::isnan(key)) {
        CheckQueryOperand(QStringLiteral("CM_Record_Number"), recordNumber);
        return false;
    }
    if (!records_)
        return false;
    for (const qsizetype r : records_->outerMatching(key)) {
        const auto [descriptions, codes] = records_->listsAsStored(r);
        if (WalkStoredValueList(descriptions, codes, shown, code))
            return true;
    }
    return false;
}

QString ValueListIndex::codeOf(const QString& recordNumber, const QString& shown) const
{
    QString code;
    return codeOf(recordNumber, shown, code) ? code : QString();
}

QVector<ValueListEntry> ValueListIndex::entries(const QString& recordNumber) const
{
    QVector<ValueListEntry> out;
    if (!records_)
        return out;
    for (const qsizetype r : records_->outerNumbered(recordNumber)) {
        const auto& [descriptions, codes] = records_->lists(r);
        out += ValueListEntries(descriptions, codes);
    }
    return out;
}
