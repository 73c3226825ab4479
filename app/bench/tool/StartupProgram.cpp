// The program side of the start-up benchmarks: what the program's window run
// does to show its window (same libraries, the same claim of the data folder's
// one window, same RunProgram), with the "shown" mark of its floor
// (ShownMarker.h).
//
//   pemvik_app_bench_StartupProgram --shown
//       Quits once the first paint of the window is done.
//   pemvik_app_bench_StartupProgram --listed
//       Writes "shown" only once the stored channel list has been read (a
//       long one is read after the first paint) and the whole window painted
//       again; then quits.
//   pemvik_app_bench_StartupProgram --settled
//       Runs on until every list of the listing site that the window
//       downloads at start (regions, BS, CS, E2) shows, or its error page,
//       so that everything a first start stores is stored; then quits.
//       With "--text FILE" it writes there, in UTF-8, each character that
//       the window then shows once (the text the memory floor shows).
// Either way it writes "shown" at the first paint and, at the end, its peak
// resident memory as "hwm KiB". The listing site and the data folder come
// from the environment (PEMVIK_LISTING_HOST, XDG_DATA_HOME, XDG_CACHE_HOME).

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/Program.h"
#include "app/SingleWindow.h"
#include "app/bench/tool/ShownMarker.h"
#include "db/DMUnit.h"
#include "db/FolderLib.h"
#include "platform/async/SocketLibrary.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ComCtrls.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QSet>

namespace {

bool onPage(TTabSheet* A, TTabSheet* B)
{
    TPageControl* pages = A->PageControl();
    return pages && (pages->ActivePage() == A || pages->ActivePage() == B);
}

// True once every downloaded list shows, or its error page.
bool settled()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = dynamic_cast<TFormLindora*>(w);
        if (!form || !form->ConfigFrame)
            continue;
        TFrameConfigTv* tv = form->ConfigFrame;
        TFrameConfigStations* satellites[] = {tv->FrameBS, tv->FrameCS, tv->FrameE2};
        if (!onPage(tv->FrameArea->TSList, tv->FrameArea->TSError))
            return false;
        for (TFrameConfigStations* f : satellites)
            if (!f || !onPage(f->TSList, f->TSError))
                return false;
        return true;
    }
    return false;
}

// The roles whose name is drawn on the screen (a list's or a pane's name is only read).
bool nameIsDrawn(QAccessible::Role Role)
{
    switch (Role) {
    case QAccessible::StaticText:
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Cell:
    case QAccessible::ColumnHeader:
    case QAccessible::RowHeader:
    case QAccessible::Grouping:
        return true;
    default:
        return false;
    }
}

// Every character of what Item and its children show on the screen (the ones
// not scrolled out of view or hidden), read the way a screen reader reads it.
void collectShown(QAccessibleInterface* Item, QSet<char32_t>& Seen, QString& Out)
{
    if (!Item || Item->state().invisible || Item->state().offscreen)
        return;
    QString text;
    if (nameIsDrawn(Item->role()))
        text += Item->text(QAccessible::Name);
    if (Item->role() == QAccessible::EditableText || Item->role() == QAccessible::ComboBox)
        text += Item->text(QAccessible::Value);
    for (char32_t c : text.toUcs4())
        if (c > U' ' && !Seen.contains(c)) {
            Seen.insert(c);
            Out += QString::fromUcs4(&c, 1);
        }
    for (int i = 0; i < Item->childCount(); ++i)
        collectShown(Item->child(i), Seen, Out);
}

void writeShownText(const QString& Path)
{
    QSet<char32_t> seen;
    QString text;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            collectShown(QAccessible::queryAccessibleInterface(w), seen, text);
    QFile file(Path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

// Notes the first paint of a window, silently.
class PaintSeen : public QObject {
public:
    bool seen = false;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint && Watched->isWidgetType() && static_cast<QWidget*>(Watched)->isWindow())
            seen = true;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const bool settle = argc >= 2 && std::strcmp(argv[1], "--settled") == 0;
    const bool listed = argc >= 2 && std::strcmp(argv[1], "--listed") == 0;
    const QString textFile = argc >= 4 && std::strcmp(argv[2], "--text") == 0 ? QString::fromLocal8Bit(argv[3]) : QString();
    TSingleWindow single(GetDataFolder());
    if (single.Claim() != TSingleWindow::TClaim::First) {
        std::fputs("another window holds the data folder\n", stderr);
        return 1;
    }
    TSocketLibrary sockets;
    TApplication application(argc, argv);
    application.Title = "Pemvik";
    QTimer poll;
    ShownMarker marker([&] {
        if (!settle) {
            QCoreApplication::quit();
            return;
        }
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!settled())
                return;
            if (!textFile.isEmpty())
                writeShownText(textFile);
            QCoreApplication::quit();
        });
        poll.start(5);
    });
    QTimer listedPoll;
    // Painted once: a repaint before the window is on the screen paints nothing.
    PaintSeen firstPaint;
    if (listed) {
        qApp->installEventFilter(&firstPaint);
        QObject::connect(&listedPoll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!firstPaint.seen || !qobject_cast<TFormLindora*>(w) || !w->isVisible() || !DM || !DM->ChannelsLoaded())
                    continue;
                listedPoll.stop();
                w->repaint();
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
                return;
            }
        });
        listedPoll.start(0);
    } else {
        qApp->installEventFilter(&marker);
    }
    const int status = RunProgram(application, &single);
    std::printf("hwm %ld\n", PeakResidentKiB());
    return status;
}
