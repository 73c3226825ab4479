#include "app/Program.h"

#include "app/FormLindoraUnit.h"
#include "platform/widgets/Application.h"

#include <exception>

int RunProgram(TApplication& App)
{
    TFormLindora* form = nullptr;
    try {
        form = new TFormLindora(nullptr);
    } catch (const std::exception& error) {
        App.HandleException(error.what());
        return 1;
    }
    form->Show();
    const int status = App.Run();
    delete form;
    return status;
}
