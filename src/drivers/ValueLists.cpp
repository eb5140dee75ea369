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

namespace {

// The number a record query reads from a text: blanks around, an optional
// minus, digits with an optional "." fraction; NaN for anything else.
double queryNumber(const QString& text)
{
    // The common case: a plain record number.
    qint64 plain = 0;
    if (ReadPlainDigits(text, plain))
        return double(plain);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nan("");
    int i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    int digits = 0;
    bool dot = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && !dot)
            dot = true;
        else
            return std::nan("");
    }
    return digits ? t.toDouble() : std::nan("");
}

} // namespace

QVector<ValueListEntry> ValueListEntries(const QString& descriptions, const QString& codes)
{
    QVector<ValueListEntry> out;
    QStringView d(descriptions), c(codes);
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
    auto lists = FileScope::shared<ValueListIndex>(moduleId + QLatin1Char('\n') + State().locale.NumberFormatFolder,
                                                   [&] {
                                                       auto made = std::make_shared<ValueListIndex>();
                                                       made->load(moduleId, false);
                                                       return made;
                                                   });
    if (!lists->loaded() && report)
        Prompt::msgBox(Xml::loadFailureText(), Prompt::OKOnly);
    return lists;
}

bool ValueListIndex::load(const QString& moduleId, bool report)
{
    doc_.reset();
    file_.reset();
    indexed_ = false;
    moduleId_ = moduleId;
    // Within an operation, the operation's parse of the file.
    auto file = Paths::isPlainName(moduleId) ? Xml::parsedFile(ValueListFile(moduleId)) : nullptr;
    if (!file || !file->loaded()) {
        if (report)
            Prompt::msgBox(Xml::loadFailureText(), Prompt::OKOnly);
        return false;
    }
    file_ = file;
    doc_ = std::shared_ptr<pugi::xml_document>(file_, &file_->doc);
    return true;
}

void ValueListIndex::adopt(std::shared_ptr<pugi::xml_document> doc, const QString& moduleId)
{
    file_.reset();
    doc_ = std::move(doc);
    moduleId_ = moduleId;
    indexed_ = false;
}

void ValueListIndex::index() const
{
    indexed_ = true;
    records_.clear();
    byNumber_.clear();
    byText_.clear();
    if (!doc_)
        return;
    records_ = ElementsNamed(*doc_, ValueListRecordName(moduleId_).toStdString());
    for (const pugi::xml_node& r : records_) {
        const pugi::xml_node n = r.child("CM_Record_Number");
        if (!n)
            continue;
        byText_[Xml::text(n)].push_back(r);
        // A record query matches a record by any of its CM_Record_Number
        // elements.
        for (pugi::xml_node m = n; m; m = m.next_sibling("CM_Record_Number")) {
            const double key = queryNumber(Xml::text(m));
            if (std::isnan(key))
                continue;
            QVector<pugi::xml_node>& at = byNumber_[key];
            if (at.isEmpty() || at.back() != r)
                at.push_back(r);
        }
    }
}

bool ValueListIndex::codeOf(const QString& recordNumber, const QString& shown, QString& code) const
{
    const double key = queryNumber(recordNumber);
    if (std::isnan(key)) {
        CheckQueryOperand(QStringLiteral("CM_Record_Number"), recordNumber);
        return false;
    }
    if (!indexed_)
        index();
    const auto it = byNumber_.constFind(key);
    if (it == byNumber_.cend())
        return false;
    for (const pugi::xml_node& r : it.value())
        if (WalkValueList(RequiredChild(r, "Value_Description"), RequiredChild(r, "Value_List"), shown, code))
            return true;
    return false;
}

QString ValueListIndex::codeOf(const QString& recordNumber, const QString& shown) const
{
    QString code;
    return codeOf(recordNumber, shown, code) ? code : QString();
}

QVector<ValueListEntry> ValueListIndex::entries(const QString& recordNumber) const
{
    if (!indexed_)
        index();
    QVector<ValueListEntry> out;
    for (const pugi::xml_node& r : byText_.value(recordNumber))
        out += ValueListEntries(RequiredChild(r, "Value_Description"), RequiredChild(r, "Value_List"));
    return out;
}
