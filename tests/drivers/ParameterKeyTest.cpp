// The grammar of a parameter key, s "-Par-" r "-" class "-" i "#" kind "-"
// text "-" access, as ParseParameterKey reads it.
#include "drivers/ParameterKey.h"

#include <gtest/gtest.h>

namespace {

// The parts read, one line: slot|record|class|instance text|instance|bit|text|access.
std::string read(const QString& key)
{
    const std::optional<ParameterKeyParts> p = ParseParameterKey(key);
    if (!p)
        return "none";
    return QString("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(p->slot)
        .arg(p->recordNumber, p->className, p->instanceText)
        .arg(p->instance)
        .arg(p->bit ? "F" : "T", p->screenText, p->access)
        .toStdString();
}

TEST(ParameterKey, ReadsEachPieceOrNoneWhereTheKeyLeavesTheGrammar)
{
    const struct {
        const char* key;
        const char* parts;
    } cases[] = {
        {"1-Par-6-Control-0#T-Setpoint-RW", "1|6|Control|0|0|T|Setpoint|RW"},
        // The fixed word and the kind letter in any letter case.
        {"8-pAR-12-Alarm-2#f-High-R", "8|12|Alarm|2|2|F|High|R"},
        // The text holds dashes: the access follows the last one.
        {"3-Par-4-Loop-1#T-Set-point - high-RW", "3|4|Loop|1|1|T|Set-point - high|RW"},
        // An instance with blanks is read trimmed; one that is no number is 0.
        {"2-Par-5-Loop- 3 #T-X-R", "2|5|Loop| 3 |3|T|X|R"},
        {"2-Par-5-Loop-x#T-X-R", "2|5|Loop|x|0|T|X|R"},
        // Empty pieces are pieces, an empty text and access too.
        {"2-Par---#T--", "2||||0|T||"},
        // The first "#" ends the pieces.
        {"4-Par-1-C-0#T-X-RW#", "4|1|C|0|0|T|X|RW#"},
        // A wrong number of pieces before the "#".
        {"1-Par-6-Control#T-Setpoint-RW", "none"},
        {"1-Par-6-Control-0-1#T-Setpoint-RW", "none"},
        {"1-Par-6-Control-0", "none"},
        {"", "none"},
        // Another fixed word, a slot outside 1 to 8 or written otherwise.
        {"1-Pa-6-Control-0#T-Setpoint-RW", "none"},
        {"0-Par-6-Control-0#T-Setpoint-RW", "none"},
        {"9-Par-6-Control-0#T-Setpoint-RW", "none"},
        {"01-Par-6-Control-0#T-Setpoint-RW", "none"},
        {"+1-Par-6-Control-0#T-Setpoint-RW", "none"},
        {"x-Par-6-Control-0#T-Setpoint-RW", "none"},
        // No kind letter, no dash after it, no dash before the access.
        {"1-Par-6-Control-0#X-Setpoint-RW", "none"},
        {"1-Par-6-Control-0#T", "none"},
        {"1-Par-6-Control-0#TSetpoint-RW", "none"},
        {"1-Par-6-Control-0#T-Setpoint", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(QString::fromUtf8(c.key)), c.parts) << c.key;
}

TEST(ParameterKey, ReadsBackWhatItMakes)
{
    const QString key = MakeParameterKey(5, "17", "Output", 2, true, "Cycle-Time", "rw");
    EXPECT_EQ(read(key), "5|17|Output|2|2|F|Cycle-Time|RW");
}

} // namespace
