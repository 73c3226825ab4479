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

QString BreakableText(const QString& Text, int Longest)
{
    // A zero-width space is a place to break that shows nothing.
    constexpr char16_t breakHere = 0x200B;
    QString out;
    out.reserve(Text.size() + Text.size() / 8);
    int run = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        out += c;
        if (c.isSpace()) {
            run = 0;
            continue;
        }
        // Not between the halves of a surrogate pair.
        if (c.isHighSurrogate())
            continue;
        ++run;
        if (c == u'/' || c == u'\\' || run >= Longest) {
            out += QChar(breakHere);
            run = 0;
        }
    }
    return out;
}

void TApplication::ShowError(const AnsiString& Text)
{
    // A long path has no blank to wrap at, and the box would grow past the
    // screen, its button with it: the path may break after any "/".
    // One so long that even wrapped it would outgrow the screen shows its
    // middle cut out; the whole text is behind the details button, which scrolls.
    constexpr qsizetype mostShown = 700;
    const QString text = QStringFromAnsi(Text);
    QString shown = text;
    if (text.size() > mostShown)
        shown = text.left(mostShown * 2 / 3) + QStringLiteral(" \u2026 ") + text.right(mostShown / 3);
    QMessageBox box(QMessageBox::Critical, QStringFromAnsi(Title), BreakableText(shown), QMessageBox::Ok);
    if (shown.size() != text.size())
        box.setDetailedText(text);
    box.exec();
}

void TApplication::HandleException(const AnsiString& Message)
{
    if (OnException)
        OnException(Message);
    else
        ShowError(Message);
}
