#pragma once
// Apply: how the settings dialog takes its typed texts into the working record, without any widget.

#include <string>
#include <vector>

#include "settings/Optionpro.h"

namespace velmora {

// The texts of the dialog's fifteen edits, named after the edits.
struct OptionTexts {
    std::string e_FaultTime, eFreq;
    std::string e_AdTime, e_AdX, e_AdY, e_AdZ, e_AdTemp, e_Command;
    std::string e_tsszs;
    std::string e_passbandX, e_passbandY, e_passbandZ;
    std::string e_trw, e_U_Earth;
    std::string eTimeScale;
};

// One edit: its control name, its text, and the record field it shows.
struct OptionEdit {
    const char* name;
    std::string OptionTexts::*text;
    const char* field;
    std::string (*format)(const TOptionPro&, char decimalSeparator);
};
extern const OptionEdit kOptionEdits[15];

const OptionEdit* FindEditByName(const std::string& name);
const OptionEdit* FindEditByField(const std::string& field);

// Every edit as the dialog fills it: integers in decimal, the drift and random-walk times with one
// decimal, the earth rate with six, the time scale in general notation.
OptionTexts OptionTextsFrom(const TOptionPro& option, char decimalSeparator);

struct ApplyOutcome {
    bool completed = true;
    std::string stoppedAt;           // edit whose text is not a number; empty when completed
    std::string message;             // the error text for that edit
    std::vector<std::string> resets; // edits put back to the record's value, in the order it happened
};

// Checks, resets and stores in a fixed order; a text that is not a number stops it there, leaving the
// fields stored before that point with their new values.
ApplyOutcome ApplyOptionTexts(TOptionPro& option, OptionTexts& texts, char decimalSeparator);

}  // namespace velmora
