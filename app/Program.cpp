/*
 * Listening starts before the window is built, so that a later start can already connect during a
 * slow construction; its request is answered once the message loop runs.
 */
#include "app/Program.h"

#include "messages/ErrorMessages.h"
#include "app/FormLindoraUnit.h"
#include "app/SingleWindow.h"
#include "platform/core/Exceptions.h"
#include "platform/widgets/Application.h"

#include <exception>

int RunProgram(TApplication& App, TSingleWindow* Single)
{
    if (Single)
        Single->Listen();
    TFormLindora* form = nullptr;
    try {
        form = new TFormLindora(nullptr, TWindowStart::ShownFirst);
    } catch (const EDatabaseError& error) {
        // Handlers are tried in order, so this one stands before the general one.
        App.HandleException(DatabaseErrorText(DatabaseErrorFacts(error, TDatabaseTask::Read)).Message());
        return 1;
    } catch (const std::exception& error) {
        App.HandleException(error.what());
        return 1;
    }
    if (Single)
        Single->SetWindow(form);
    form->Show();
    const int status = App.Run();
    delete form;
    return status;
}
