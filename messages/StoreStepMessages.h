#pragma once
// The message for a store step that cannot be taken back, or done again, because another
// program changed the stored stations meanwhile.

#include "platform/core/AnsiStrings.h"

#include <string_view>

// Step: the step's name (UTF-8, as the undo menu shows it); Back: taking it back (else
// doing it again). Code page 932.
AnsiString StepRefusedMessage(std::string_view Step, bool Back);
