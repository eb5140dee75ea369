#pragma once
// A streaming lookup in an XML file: find the record element whose condition
// element has a given text, and answer the text of another element of that
// record. The request and the answer are kept in six text fields that live
// with the lookup object and keep their values from one lookup to the next
// (except the answer, which each lookup starts afresh).
//
// Element names are compared by local name, exactly. The parse always runs
// to the end of the file: the last matching record wins, and its answer
// stands only once that record element has ended.
#include <QString>

class SaxLookup {
public:
    QString SAX_Response;  // the answer, or empty text
    QString SAX_Sub_Tag;   // record element
    QString SAX_Condition; // condition element
    QString SAX_Value;     // the text the condition element must have
    QString SAX_Query;     // element whose text is the answer
    QString SAX_Path;      // the file: a path or a file: URL

    // Sets every request field and parses path.
    QString SAX_Interface_Full(const QString& path, const QString& subTag, const QString& query,
                               const QString& condition, const QString& value);
    // Sets the query, condition and value; the file and record element stay
    // those of the previous request.
    QString SAX_Interface_QC(const QString& query, const QString& condition, const QString& value);
    // Sets the query only.
    QString SAX_Interface_Q(const QString& query);

    // The program's single lookup (the main window's lookup fields).
    static SaxLookup& main();

private:
    // Parses SAX_Path and returns SAX_Response. A file that cannot be opened
    // fails (file not found) without a message; a file that is not well
    // formed shows "Error in IVBSAXErrorHandler_fatalError" and then fails.
    QString parse();
};

// The number of the failure a lookup ends with when the file does not parse.
constexpr qint32 SaxParseFailure = 1001;
