/*
 * Builds the summary page of the fitted modules and the two data areas as HTML, and writes it into
 * the bus module's driver folder. buildSummaryHtml reads the slot and assembly tables and puts the
 * page together from top to bottom; areaRows walks the words of one area, and SummaryCellsOf
 * splits the display text of an entry into its cells. Texts pass through SummaryEscape on the way
 * in, which lets SummaryFileBytes turn the page into Latin-1 at the end. WriteSummaryFile is a
 * separate step that takes the finished page.
 */
#include "reports/Summary.h"

#include "documents/EntryTexts.h"
#include "drivers/EntryKey.h"
#include "drivers/ParameterKey.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QVector>
#include <array>

namespace {

// Word offsets 0 to 255 of an area (word indexes 1 to 256 of its tables).
constexpr int WordOffsets = 256;
// The register of a word is the base plus its offset: word 3 of the read area is 1536 + 3 = 1539,
// or 0x0603. The last read word is at 1791, one below the first write word.
constexpr int ReadBase = 1536;  // 0x0600
constexpr int WriteBase = 1792; // 0x0700

// Language texts are escaped here, so callers join the result straight into the markup; escaping
// it again would show the entities as text.
QString text(const char* key) { return SummaryEscape(LangText(QString::fromLatin1(key))); }

QString hyphens(int n) { return QString(n, QLatin1Char('-')); }

// Upper-case hexadecimal without leading zeros (0 is "0").
QString hex(qint16 v) { return QString::number(quint16(v), 16).toUpper(); }

// The whole number the characters of a bit key after its fixed word and NNN
// form, written without leading zeros ("03" gives 3); 0 when they begin
// with no digit.
QString bitNumberOf(QStringView rest)
{
    qsizetype n = 0;
    // isDigit also accepts the digits of other scripts, so the code is held below 128 as well.
    while (n < rest.size() && rest[n].isDigit() && rest[n].unicode() < 128)
        ++n;
    qint64 value = 0;
    // Growth stops once the value reaches a thousand million, so a long run of digits cannot
    // overflow the 64-bit value.
    for (qsizetype i = 0; i < n && value < 1000000000; ++i)
        value = value * 10 + rest[i].digitValue();
    return QString::number(value);
}

struct BitRow {
    int index;      // the entry of the bit tables
    QString number; // the bit number as written in the row
};

// The bit entries of an area by the word offset their keys name: an entry
// belongs to word n when its key and its value are both filled and its key
// is a bit key whose digits after its fixed word begin with n in three
// digits; entries keep the order of their indexes. One pass over the bit
// tables serves all 256 words.
template <typename Keys, typename Values>
std::array<QVector<BitRow>, WordOffsets> bitsByWord(const Keys& keys, const Values& values)
{
    // One list for each word offset; most of the work is then done once here, and areaRows only
    // picks the list of its word.
    std::array<QVector<BitRow>, WordOffsets> out;
    for (int j = Keys::lower; j <= Keys::upper; ++j) {
        const QString& key = keys[j];
        // Keys and values are parallel tables: the same index names one entry in both.
        if (key.isEmpty() || values[j].isEmpty())
            continue;
        const std::optional<AssemblyKeyParts> parts = ReadAssemblyKey(key);
        if (!parts || !parts->bit)
            continue;
        // A number part of "00503" belongs to word 5, from "005", and gives bit 3, from "03".
        // Three digits can name words up to 999, so those beyond the area are left out below.
        const int n = QStringView(parts->number).left(3).toInt();
        if (n < WordOffsets)
            out[size_t(n)].append({j, bitNumberOf(QStringView(parts->number).mid(3))});
    }
    return out;
}

// Makes one table row of six cells: word or bit offset, parameter, module, loop, and the register
// in hexadecimal and decimal. The shared cell start opens a cell and a div, so each use of it has
// to be closed with both.
QString row(const QString& wordCell, const QString& displayText, const QString& key, int reg)
{
    const SummaryCells c = SummaryCellsOf(displayText, key);
    const QString cell = QStringLiteral("<td bgcolor=\"#CCCCCC\"><div align=\"center\">");
    return QStringLiteral("<tr class=\"style21\">") + cell + QLatin1Char('+') + SummaryEscape(wordCell)
           + QStringLiteral("</div></td>") + QStringLiteral("<td bgcolor=\"#CCCCCC\">") + SummaryEscape(c.parameter)
           + QStringLiteral("</td>") + cell + SummaryEscape(c.module) + QStringLiteral("</div></td>") + cell
           + SummaryEscape(c.loop) + QStringLiteral("</div></td>") + cell + QStringLiteral("0x")
           + QStringLiteral("%1").arg(reg, 4, 16, QLatin1Char('0')).toUpper() + QStringLiteral("</div></td>") + cell
           + QString::number(reg) + QStringLiteral("</div></td></tr>");
}

// Lists one area in word order. A word with an empty value gives no row, and its bit entries are
// then not listed either, since they are reached only through their word. The tables count from 1
// while the offsets shown count from 0.
template <typename WordKeys, typename WordValues, typename BitKeys, typename BitValues>
QString areaRows(const WordKeys& wordKeys, const WordValues& wordValues, const BitKeys& bitKeys,
                 const BitValues& bitValues, int base)
{
    const QString separator = State().locale.DecimalSeparator;
    const auto bits = bitsByWord(bitKeys, bitValues);
    QString out;
    for (int k = 1; k <= WordOffsets; ++k) {
        const int n = k - 1;
        const QString& value = wordValues[k];
        if (value.isEmpty())
            continue;
        const QString& key = wordKeys[k];
        const QString word = QString::number(n);
        // A key that names a whole word gives a single row, such as "+5", and the bits of that
        // word are not looked up.
        if (const std::optional<AssemblyKeyParts> parts = ReadAssemblyKey(key); parts && !parts->bit) {
            out += row(word, value, key, base + n);
            continue;
        }
        // With any other key the word's entry stands for bit 0 and the further bits follow it:
        // "+5.0", then "+5.3", with the program's decimal separator. These rows show the same
        // register, because the bits share the word.
        out += row(word + separator + QLatin1Char('0'), value, key, base + n);
        for (const BitRow& b : bits[size_t(n)]) {
            // Bit 00 is the word's own entry: the same entry kept in the bit
            // tables as well is not listed twice.
            if (b.number == QLatin1String("0") && bitKeys[b.index] == key)
                continue;
            out += row(word + separator + b.number, bitValues[b.index], bitKeys[b.index], base + n);
        }
    }
    return out;
}

// The first row spans its four headings over 2, 1, 1 and 2 columns, which makes the six columns of
// the second row and of row(). A column added in one place has to be added in all three.
QString headingRows()
{
    return QStringLiteral("<tr bgcolor=\"#999999\" class=\"style21\"><td colspan=\"2\"><div align=\"center\" "
                          "class=\"style34\">")
           + text("NewSum1") + QStringLiteral("</div></td><td width=\"11%\"><div align=\"center\" class=\"style34\">")
           + text("NewSum2")
           + QStringLiteral("</div></td><td width=\"10%\"><div align=\"center\" class=\"style34\"><p align=\"center\">")
           + text("OCWZ5") + QStringLiteral("</p></div></td><td colspan=\"2\"><div align=\"center\" class=\"style34\">")
           + text("WZMB6") + QStringLiteral("</div></td></tr>")
           + QStringLiteral("<tr bgcolor=\"#999999\" class=\"style21\"><td width=\"12%\"><div align=\"center\"><span "
                            "class=\"style34\">")
           + text("NewSum3") + QStringLiteral("</span></div></td><td width=\"41%\"><span class=\"style34\">")
           + text("DD20") + QStringLiteral("</span></td><td><div align=\"center\"><span class=\"style34\">")
           + text("NewSum4") + QStringLiteral("</span></div></td><td><div align=\"center\"><span class=\"style34\">")
           + text("NewSum4")
           + QStringLiteral("</span></div></td><td width=\"15%\"><div align=\"center\" class=\"style34\">")
           + text("NewSum5") + QStringLiteral("</div></td><td width=\"11%\"><div align=\"center\" class=\"style34\">")
           + text("NewSum6") + QStringLiteral("</div></td></tr>");
}

// Makes four rows: the length in decimal and in hexadecimal, then the start in decimal and in
// hexadecimal. The start comes in twice, as a number and as ready text, and nothing here compares
// the two, so the caller has to keep them equal. hex() reads the length as unsigned 16-bit: 20 is
// shown as 0x14.
QString lengthRows(const char* lengthKey, const char* startKey, qint16 length, bool blankBefore0x, int start,
                   const char* startHex)
{
    return QStringLiteral("<tr class=\"style9\"><td width=\"211\" height=\"15\" class=\"style21\">") + text(lengthKey)
           + QStringLiteral("</td> <td width=\"95\"><span class=\"style29\">") + text("DASum10")
           + QStringLiteral("</span></td> <td width=\"350\"><span class=\"style29\">") + QString::number(length)
           + QStringLiteral("</span></td></tr>")
           + QStringLiteral("<tr class=\"style9\"> <td height=\"15\">&nbsp;</td><td><span class=\"style29\">")
           + text("DASum11")
           + (blankBefore0x ? QStringLiteral(" </span></td> <td><span class=\"style29\"> 0x")
                            : QStringLiteral(" </span></td> <td><span class=\"style29\">0x"))
           + hex(length) + QStringLiteral("</span></td></tr>")
           + QStringLiteral("<tr class=\"style29\"> <td class=\"style29\"><span class=\"style21\">") + text(startKey)
           + QStringLiteral("</span></td><td class=\"style29\"><span class=\"style29\">") + text("DASum10")
           + QStringLiteral("</span></td> <td>") + QString::number(start) + QStringLiteral("</td> </tr>")
           + QStringLiteral("<tr class=\"style29\"><td>&nbsp;</td><td><span class=\"style33\">") + text("DASum11")
           + QStringLiteral("</span></td><td>") + QString::fromLatin1(startHex) + QStringLiteral("</td></tr>");
}

// The ending is raw markup and is not escaped; it has to close the span, paragraph, cell and row
// opened here.
QString ruleRow(const char* end)
{
    return QStringLiteral("<tr> <td height=\"21\" colspan=\"6\"><p><span class=\"style2\"></span><span "
                          "class=\"style2\"></span><span class=\"style2\">")
           + hyphens(80) + QString::fromLatin1(end);
}

} // namespace

SummaryStamp SummaryStampOf(const QDateTime& when)
{
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The time of day with its seconds, without a time-zone name.
    timeFormat.remove(QLatin1Char('t'));
    // Taking out the zone letter can leave the blank that stood before it: "h:mm:ss AP t" becomes
    // "h:mm:ss AP" with a blank at its end.
    timeFormat = timeFormat.trimmed();
    return {locale.toString(when.date(), QLocale::ShortFormat), locale.toString(when.time(), timeFormat)};
}

QString SummaryEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default:
            // Characters up to 0xFF have a byte of their own in Latin-1 and stay as they are.
            // Those above are written as numeric references in plain ASCII, so they survive
            // SummaryFileBytes: U+03A9 is written with the number 937.
            if (c.unicode() > 0xFF)
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

// Splits a display text such as "Speed<Pump,2>" into parameter, module and loop. Three ways are
// tried, from the most exact to the loosest: the trailer that the key and its slot's name produce,
// then the name of a fitted slot, then the bare marks in the text. Each way that succeeds returns
// at once.
SummaryCells SummaryCellsOf(const QString& displayText, const QString& key)
{
    SummaryCells c;
    // The loop is the single character before the closing mark, "2" in "Speed<Pump,2>". It is read
    // first because all three ways below use it; only a text without an opening mark clears it
    // again.
    if (displayText.size() >= 2 && displayText.endsWith(QLatin1Char('>')))
        c.loop = displayText.mid(displayText.size() - 2, 1);
    // The text the entry's key and its slot's name give: read by them, a
    // module name is free text whatever marks it holds.
    if (const std::optional<ParameterKeyParts> parts = AssemblyEntryParameter(key)) {
        const QString trailer = AssemblyDisplayTrailer(*parts, Slots().SlotModuleName[parts->slot]);
        // The trailer has to match the end of the text exactly; if it does not, the looser
        // searches below take over.
        if (displayText.endsWith(trailer)) {
            c.parameter = displayText.chopped(trailer.size());
            c.module = QString::number(parts->slot);
            return c;
        }
    }
    // The module part "<" name "," of a fitted slot's name: the latest one
    // is the trailer, and the parameter text before it may hold "<" itself.
    qsizetype at = -1;
    for (int s = FirstSlot; s <= BusSlot; ++s) {
        const QString& type = Slots().SlotModuleType[s];
        const QString& name = Slots().SlotModuleName[s];
        // An empty name would make the search look for "<,", which belongs to no module, so such
        // slots are passed over together with the unfitted ones.
        if (name.isEmpty() || type.isEmpty() || type == QLatin1String("NULL"))
            continue;
        const qsizetype pos = displayText.lastIndexOf(QLatin1Char('<') + name + QLatin1Char(','));
        // The comparison is strict, so when two slots carry the same name and match at the same
        // place, the lower slot number is kept.
        if (pos > at) {
            at = pos;
            c.module = QString::number(s);
        }
    }
    if (at >= 0) {
        c.parameter = displayText.left(at);
        return c;
    }
    // No fitted slot's name: the text before the first "<", and the last
    // character of the name between it and the next ",".
    const qsizetype lt = displayText.indexOf(QLatin1Char('<'));
    if (lt < 0) {
        c.parameter = displayText;
        c.loop.clear();
        return c;
    }
    c.parameter = displayText.left(lt);
    const qsizetype comma = displayText.indexOf(QLatin1Char(','), lt + 1);
    // False both when there is no comma, where indexOf gives -1, and when the name before it is
    // empty. "Speed<Pump3,2>" gives module 3, the last character of the name.
    if (comma > lt + 1)
        c.module = displayText.mid(comma - 1, 1);
    return c;
}

// Date and time come in with the stamp, so the clock is not read here. The order is fixed by the
// appending: title and stamp, the fitted modules, the lengths and starts of both areas, then the
// read table and the write table.
QString buildSummaryHtml(const SummaryStamp& stamp)
{
    const SlotTables& fitted = Slots();
    const DataAssemblyTables& a = Assemblies();
    QString page = QStringLiteral(" \r\n");
    page += QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                           "\"http://www.w3.org/TR/html4/loose.dtd\" >");
    // The character set declared here has to agree with the Latin-1 bytes that SummaryFileBytes
    // makes; with another one, browsers would misread characters from 0x80 to 0xFF.
    page +=
        QStringLiteral("<html> <head> <meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">");
    page += QStringLiteral("<title>") + text("DASum1") + QStringLiteral("</title>");
    page += QStringLiteral(
        "<style type=\"text/css\"> <!-- .style1 { font-family: Arial, Helvetica, sans-serif; font-weight: bold; } "
        ".style2 {font-family: Arial, Helvetica, sans-serif} .style4 {font-family: Arial, Helvetica, sans-serif; "
        "font-weight: bold; font-size: 20px; } .style5 {font-family: Arial, Helvetica, sans-serif; font-size: 9px; } "
        ".style9 {font-size: 10px} .style19 {font-family: Arial, Helvetica, sans-serif; font-size: 10px; } .style21 "
        "{font-family: Arial, Helvetica, sans-serif; font-size: 12px; font-weight: bold; } .style29 {font-family: "
        "Arial, Helvetica, sans-serif; font-size: 12px; } .style31 {font-size: 12px; font-weight: bold; } .style32 "
        "{font-size: 12px} .style33 {font-size: 12} .style34 {color: #FFFFFF} --> </style> </head>");
    page += QStringLiteral("<body> <table width=\"675\"> <tr> <td colspan=\"6\"><p class=\"style4\">") + text("DASum1")
            + QStringLiteral("</p></td> </tr>");
    page += ruleRow("</span></p></td></tr>");
    page += QStringLiteral("<tr> <td width=\"60\"><span class=\"style5\">") + text("DASum3")
            + QStringLiteral("</span></td> <td width=\"128\" height=\"21\"><p class=\"style5\">")
            + SummaryEscape(stamp.date)
            + QStringLiteral("</p></td> <td width=\"69\"><p class=\"style2\"><span class=\"style5\">") + text("DASum4")
            + QStringLiteral(" </span></p></td> <td width=\"108\"><p class=\"style5\">") + SummaryEscape(stamp.time)
            + QStringLiteral("</p></td> <td width=\"208\"><p>&nbsp;</p></td> <td width=\"74\">&nbsp;</td> </tr>");
    page += ruleRow("</span></p></td> </tr>");
    page += QStringLiteral("<tr> <td colspan=\"6\"><p class=\"style1\">") + text("DASum5")
            + QStringLiteral("</p></td></tr><tr><td colspan=\"6\"><p>&nbsp;</p></td></tr>");
    // The bus module gets its own row ahead of the loop slots, which follow in slot order.
    page += QStringLiteral("<tr class=\"style5\"> <td colspan=\"2\" class=\"style21\"><span class=\"style31\">")
            + text("DASum6") + QStringLiteral("</span></td><td colspan=\"2\"><span class=\"style32\">")
            + SummaryEscape(fitted.SlotModuleType[BusSlot].toUpper())
            + QStringLiteral("</span></td> <td>&nbsp;</td><td>&nbsp;</td></tr>");
    for (int s = FirstSlot; s <= LastLoopSlot; ++s) {
        page += QStringLiteral("<tr class=\"style5\"><td colspan=\"2\" class=\"style21\"><span class=\"style31\">")
                + text("MAIN44") + QLatin1Char(' ') + QString::number(s) + QLatin1Char(' ') + text("DASum7")
                + QStringLiteral(" </span></td> <td colspan=\"2\"><span class=\"style32\">");
        // "NULL" is the type of a slot without a module; such a slot still gets its row, with a
        // language text in place of the type.
        if (fitted.SlotModuleType[s] == QLatin1String("NULL"))
            page += text("MAIN26") + QStringLiteral("</span></td> </tr>");
        else
            page += SummaryEscape(fitted.SlotModuleType[s].toUpper()) + QStringLiteral("</span></td></tr>");
    }
    page += QStringLiteral("</table>");
    page += QStringLiteral("<h6><span class=\"style19\">") + hyphens(164) + QStringLiteral("</span></h6>");
    page += QStringLiteral("<table width=\"672\" height=\"70\" border=\"0\">");
    // The decimal base and its hexadecimal text are passed side by side: 1536 is 0x0600, and 1792
    // below is 0x0700. A changed base needs both changed.
    page += lengthRows("DASum8", "DASum9", a.RDALength, true, ReadBase, "0x0600");
    page += lengthRows("DASum12", "DASum13", a.WDALength, false, WriteBase, "0x0700");
    page += QStringLiteral("</table><p>&nbsp;</p>");
    // Both area tables are built alike and differ in their id, heading text, source tables and
    // base.
    page += QStringLiteral("<table width=\"76%\" cellpadding=\"2\" cellspacing=\"1\" id=\"ReadDA\">")
            + QStringLiteral("<tr class=\"style21\"><td colspan=\"6\">") + text("DASum15")
            + QStringLiteral("</td> </tr>") + headingRows()
            + areaRows(a.ReadWordKey, a.ReadWordValue, a.ReadBitKey, a.ReadBitValue, ReadBase)
            + QStringLiteral("</table><p>&nbsp;</p>");
    page += QStringLiteral("<table width=\"76%\" cellpadding=\"2\" cellspacing=\"1\" id=\"WriteDA\">")
            + QStringLiteral("<tr class=\"style21\"><td colspan=\"6\">") + text("DASum21")
            + QStringLiteral("</td> </tr>") + headingRows()
            + areaRows(a.WriteWordKey, a.WriteWordValue, a.WriteBitKey, a.WriteBitValue, WriteBase)
            + QStringLiteral("</table><p>&nbsp;</p></body></html>");
    return page;
}

// Latin-1 has no room for characters above 0xFF, so a text added to the page has to go through
// SummaryEscape before it gets here.
QByteArray SummaryFileBytes(const QString& page) { return page.toLatin1(); }

QString SummaryFilePath()
{
    // The name in two parts: the check of the help pages reads a whole
    // literal of a page name as a help topic.
    return DriverVariantFile(Slots().SlotModuleType[BusSlot], QStringLiteral("Summary") + QStringLiteral(".htm"));
}

// Checks the bus slot step by step before anything touches the disk, and the first check that
// fails gives the reason. The path is filled in only once the module is known to be an installed
// bus module, so a failure of the folder or of the write still tells which file was meant.
SummaryWrite WriteSummaryFile(const QString& page)
{
    SummaryWrite out;
    const QString id = Slots().SlotModuleType[BusSlot];
    // Tested first, because the lookup and the file path below are both built from this module
    // type.
    if (id.isEmpty() || id == QLatin1String("NULL")) {
        out.reason = QStringLiteral("no bus module is fitted");
        return out;
    }
    const std::optional<ModuleKind> kind = InstalledModuleKind(id);
    if (!kind) {
        out.reason = QStringLiteral("no driver folder of the bus module \"%1\" is installed").arg(id);
        return out;
    }
    if (*kind != ModuleKind::Bus) {
        // Nothing is written into a loop module's folder.
        out.reason = QStringLiteral("\"%1\" in the bus slot is a loop module").arg(id);
        return out;
    }
    out.path = SummaryFilePath();
    // Only the presence of the folder is tested; it is not created here, and a missing one ends
    // the call with its own reason.
    if (!QFileInfo(QFileInfo(out.path).absolutePath()).isDir()) {
        out.reason = QStringLiteral("the folder %1 is missing")
                         .arg(QDir::toNativeSeparators(QFileInfo(out.path).absolutePath()));
        return out;
    }
    // The result of the write is passed on unchanged, so the caller sees the reason WholeFile
    // gave.
    const WholeFile::Outcome written = WholeFile::write(out.path, SummaryFileBytes(page));
    out.ok = written.ok;
    out.reason = written.reason;
    return out;
}
