#pragma once
// Errors of the stored lists met by an event handler go to the application's
// default handler (a message box) right there, instead of crossing the
// toolkit's event dispatch, worded for the user (messages/ErrorMessages.h).

#include "messages/ErrorMessages.h"
#include "platform/widgets/Application.h"

#include <exception>

// Call only inside a catch block: without an application object the error goes on.
inline void ReportError(const std::exception& Error)
{
    if (!Application)
        throw;
    Application->HandleException(StoringErrorMessage(Error));
}
