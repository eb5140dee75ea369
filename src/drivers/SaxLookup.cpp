#include "drivers/SaxLookup.h"

#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"

#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// The lookup itself, driven by the reader's events. The request fields are
// read afresh at every event.
class ContentHandlerImpl {
public:
    explicit ContentHandlerImpl(SaxLookup& fields) : f_(fields) {}

    void startDocument() { MatchState = 0; }

    void endDocument()
    {
        if (MatchState != 2)
            f_.SAX_Response.clear();
    }

    void startElement(QStringView name)
    {
        if (name == f_.SAX_Sub_Tag) {
            InRecord = 1;
            QueryText.clear();
        }
        if (name == f_.SAX_Condition) {
            InCondition = 1;
            // The condition is judged by its own text: an empty condition
            // element must not be judged by the text before it.
            LastText.clear();
        }
        if (name == f_.SAX_Query && MatchState == 1)
            InQuery = 1;
    }

    void endElement(QStringView name)
    {
        if (name == f_.SAX_Sub_Tag) {
            InRecord = 0;
            if (MatchState == 1)
                MatchState = 2;
            QueryText.clear();
        }
        if (name == f_.SAX_Condition) {
            InCondition = 0;
            if (LastText == f_.SAX_Value)
                MatchState = 1;
        }
        if (name == f_.SAX_Query && InQuery == 1) {
            f_.SAX_Response = QueryText;
            InQuery = 0;
            QueryText.clear();
        }
    }

    void characters(QStringView text)
    {
        // Inside a condition element its runs add up to its whole text.
        if (InCondition == 1)
            LastText += text;
        else
            LastText = text.toString();
        if (InQuery == 1)
            QueryText += text;
    }

private:
    SaxLookup& f_;
    qint16 InRecord = 0;    // between start and end of a record element
    qint16 InCondition = 0; // between start and end of a condition element
    QString QueryText;      // text collected inside the current query element
    QString LastText;       // the last run of text, or the condition's whole text
    qint16 MatchState = 0;  // 0 no match; 1 condition matched; 2 record ended after a match
    qint16 InQuery = 0;     // a query element opened after a match
};

// This reader reports only errors that end the parse; each shows the fixed
// text of a fatal error with an OK button, whatever the error switch holds.
void showFatalError() { Prompt::msgBox(QStringLiteral("Error in IVBSAXErrorHandler_fatalError"), Prompt::OKOnly); }

QString localFile(const QString& pathOrUrl)
{
    if (pathOrUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return Paths::resolve(QUrl(pathOrUrl).toLocalFile());
    return Paths::resolve(pathOrUrl);
}

} // namespace

QString SaxLookup::SAX_Interface_Full(const QString& path, const QString& subTag, const QString& query,
                                      const QString& condition, const QString& value)
{
    SAX_Path = path;
    SAX_Sub_Tag = subTag;
    SAX_Query = query;
    SAX_Condition = condition;
    SAX_Value = value;
    return parse();
}

QString SaxLookup::SAX_Interface_QC(const QString& query, const QString& condition, const QString& value)
{
    SAX_Query = query;
    SAX_Condition = condition;
    SAX_Value = value;
    return parse();
}

QString SaxLookup::SAX_Interface_Q(const QString& query)
{
    SAX_Query = query;
    return parse();
}

SaxLookup& SaxLookup::main()
{
    static SaxLookup lookup;
    return lookup;
}

QString SaxLookup::parse()
{
    // Each lookup answers for itself: an answer left from an earlier lookup
    // is never returned for a record that lacks the query element.
    SAX_Response.clear();

    QFile file(localFile(SAX_Path));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(Failure::FileNotFound, QStringLiteral("File not found"), SAX_Path);

    ContentHandlerImpl content(*this);
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument: content.startDocument(); break;
        case QXmlStreamReader::EndDocument: content.endDocument(); break;
        case QXmlStreamReader::StartElement: content.startElement(reader.name()); break;
        case QXmlStreamReader::EndElement: content.endElement(reader.name()); break;
        case QXmlStreamReader::Characters: content.characters(reader.text()); break;
        default: // comments, processing instructions, the DTD, entity references
            break;
        }
    }
    if (reader.hasError()) {
        showFatalError();
        throw Failure(SaxParseFailure,
                      QStringLiteral("%1 (line %2, column %3)")
                          .arg(reader.errorString())
                          .arg(reader.lineNumber())
                          .arg(reader.columnNumber()),
                      SAX_Path);
    }
    return SAX_Response;
}
