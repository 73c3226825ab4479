#pragma once
// Errors of the stored lists met by an event handler go to the application's
// default handler (a message box) right there, instead of crossing the
// toolkit's event dispatch, worded for the user (messages/ErrorMessages.h).

#include "messages/ErrorMessages.h"
#include "platform/widgets/Application.h"

#include <exception>

// Error is the error caught (std::current_exception() in its handler). Without
// an application object it goes on to the caller; a null Error reports nothing.
inline void ReportError(const std::exception_ptr& Error)
{
    if (!Error)
        return;
    if (!Application)
        std::rethrow_exception(Error);
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& error) {
        Application->HandleException(StoringErrorMessage(error));
    }
}
