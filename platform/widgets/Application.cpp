#include "platform/widgets/Application.h"

#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/Fonts.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

TApplication* Application = nullptr;

namespace {

// An error must not cross Qt's event dispatch; it stops here and is reported.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* Receiver, QEvent* Event) override
    {
        try {
            return QApplication::notify(Receiver, Event);
        } catch (const std::exception& error) {
            report(error.what());
        } catch (...) {
            report("Unknown error");
        }
        return false;
    }

private:
    static void report(const AnsiString& Message)
    {
        if (Application)
            Application->HandleException(Message);
    }
};

}  // namespace

TApplication::TApplication(int& argc, char** argv)
{
    if (!QApplication::instance())
        own_ = std::make_unique<GuardedApplication>(argc, argv);
    UseJapaneseGothicFont();
    Application = this;
}

TApplication::~TApplication()
{
    if (Application == this)
        Application = nullptr;
}

int TApplication::Run()
{
    return QApplication::exec();
}

void TApplication::Terminate()
{
    QApplication::quit();
}

void TApplication::ProcessMessages()
{
    QApplication::processEvents();
}

void TApplication::ShowError(const AnsiString& Text)
{
    QMessageBox::critical(nullptr, QStringFromAnsi(Title), QStringFromAnsi(Text));
}

void TApplication::HandleException(const AnsiString& Message)
{
    if (OnException)
        OnException(Message);
    else
        ShowError(Message);
}
