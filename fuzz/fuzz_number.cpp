// Fuzz target: one number text read by every reader of a number in both
// locale variants (the plain readings, the scaled reading the send puts on
// the wire, the open's and the send's check of a stored value, the send's
// word, the editors' check of a typed value and the wizards' range check),
// against the sample loop module loaded into slot 1. The readers must agree
// on whether the text is a number and on its value: a disagreement aborts.
// The first byte picks the separator and the decimal places of the record
// read; the rest is the text.
#include "drivers/DriverLoader.h"
#include "drivers/NumberText.h"
#include "drivers/ScaledNumber.h"
#include "drivers/StoredValues.h"
#include "editing/ValueEdit.h"
#include "editing/WizardSupport.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/XmlFile.h"
#include "support/FuzzSupport.h"
#include "transfer/ParameterValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const QString Module = QStringLiteral("TCMSGL100000");
constexpr int RangeHigh = 6; // a number record of the module

void loadSlot(const QString& separator)
{
    static QString loadedWith;
    if (loadedWith == separator)
        return;
    loadedWith = separator;
    Fuzz::freshState();
    SetDecimalSeparator(separator);
    Slots().SlotModuleType[1] = Module;
    if (!LoadDriverValues(Module, 1)) {
        std::fprintf(stderr, "The sample module %s does not load\n", qPrintable(Module));
        std::exit(1);
    }
}

[[noreturn]] void disagree(const char* what, const QString& text, const QString& separator)
{
    std::fprintf(stderr, "The readers disagree (%s) on \"%s\" with \"%s\"\n", what, qPrintable(text),
                 qPrintable(separator));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString separator = data[0] & 1 ? QStringLiteral(",") : QStringLiteral(".");
    const int places = (data[0] >> 1) & 3;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    loadSlot(separator);
    const auto check = [&](bool same, const char* what) {
        if (!same)
            disagree(what, text, separator);
    };

    double value = 0;
    const bool number = ReadNumber(text, separator, value);
    check(IsNumber(text, separator) == number, "IsNumber");
    if (number && std::isfinite(value))
        check(ReadAsNumber(text, separator) == value, "ReadAsNumber");
    bool toDouble = true;
    try {
        check(ToDouble(text) == value, "ToDouble");
    } catch (const Failure&) {
        toDouble = false;
    }
    check(toDouble == number, "ToDouble's refusal");
    try {
        (void)ToInt16(text);
    } catch (const Failure& f) {
        check(number == (f.number() != Failure::TypeMismatch), "ToInt16's refusal");
    }

    // The scaled reading: the same verdict, the same number (up to the
    // rounding to the places, within 18 digits).
    qint64 scaled = 0;
    const bool scaledOk = ScaledWholeNumber(text, separator, places, &scaled);
    check(!scaledOk || number, "ScaledWholeNumber reads a text that is no number");
    if (scaledOk && std::abs(value) < 1e15) {
        const double expected = value * std::pow(10.0, places);
        check(std::abs(double(scaled) - expected) <= 0.5 + std::abs(expected) * 1e-12, "ScaledWholeNumber's value");
    }

    // A stored value of a number record: the open's and the send's check,
    // the send's word.
    clsDescriptor d = *LiveDescriptors().Item(Slots().SlotFirstDescriptor[1] + RangeHigh - 1);
    d.decimal_points = qint16(places);
    d.default_value = d.raw_Value = text;
    const StoredValueReading stored = ReadStoredValue(d);
    const bool blank = TrimmedBlanks(text).isEmpty();
    check((stored.outcome == StoredValueReading::NotANumber) == (!number && !blank), "ReadStoredValue");
    if (number)
        check(stored.value == value, "ReadStoredValue's value");
    const SendValue word = WordValue(d, separator);
    const bool notANumber = !word.ok && word.problem.contains(QLatin1String("is not a number"));
    check(notANumber == !number, "WordValue");
    if (word.ok && stored.outcome == StoredValueReading::Inside && StoredValueProblem(d).isEmpty())
        check(scaledOk && word.value == scaled, "WordValue's word");

    // A typed value: the editors' and the wizards' checks.
    ValueEditContext context = ValueEditContext::live(1);
    const ValueEditResult typed = PrepareValueEdit(context, RangeHigh, text);
    // A text holding a character no configuration file can hold is refused
    // for that before it is read as a number, whatever it would read as.
    const bool unsavable = Xml::firstNonXmlCharacter(text).has_value();
    check((typed.status == ValueEditStatus::Unsavable) == unsavable, "PrepareValueEdit's refusal of a character");
    if (!blank && !unsavable)
        check((typed.status == ValueEditStatus::NotANumber) == !number, "PrepareValueEdit");
    check(!WithinDescriptorRange(text, d) || number, "WithinDescriptorRange");
    return 0;
}
