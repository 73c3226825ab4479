#include "platform/widgets/Application.h"

#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/Fonts.h"

#include <QApplication>
#include <QMessageBox>

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv)
{
    if (!QApplication::instance())
        own_ = std::make_unique<QApplication>(argc, argv);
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

void TApplication::ShowError(const AnsiString& Text)
{
    QMessageBox::critical(nullptr, QStringFromAnsi(Title), QStringFromAnsi(Text));
}

void TApplication::ProcessMessages()
{
    QApplication::processEvents();
}
