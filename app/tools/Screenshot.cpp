// Makes a picture of the real window: starts the program as usual at a larger
// size, waits for the regions and the satellite lists, chooses a region, ticks
// a few stations, types a filter, then saves the window (as the display shows
// it) to the file named first.
//
//   pemvik_screenshot docs/screenshot.png

#include "app/CheckListFilter.h"
#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "platform/async/SocketLibrary.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

bool shown(TTabSheet* Page)
{
    return Page->PageControl()->ActivePage() == Page;
}

bool waitFor(const std::function<bool()>& Done)
{
    // Bounded by a count of waits, so that a site that never answers ends the run.
    for (int i = 0; i < 3000 && !Done(); ++i)
        QTest::qWait(10);
    return Done();
}

void clickAt(TCheckListBox* Box, const QPoint& At)
{
    QWidget* viewport = Box->ListWidget()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, At - viewport->mapTo(Box, QPoint(0, 0)));
}

void tick(TCheckListBox* Box, int Index)
{
    if (Index < Box->Count() && !Box->Checked(Index))
        clickAt(Box, Box->CheckRect(Index).center());
}

void select(TCheckListBox* Box, int Index)
{
    if (Index < Box->Count())
        clickAt(Box, Box->ItemRect(Index).center() + QPoint(Box->ItemRect(Index).width() / 4, 0));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
        return 2;
    }
    TSocketLibrary sockets;
    TApplication app(argc, argv);
    auto* form = new TFormLindora(nullptr);
    form->Show();
    // Larger than the default size, so that the picture shows the lists growing.
    form->resize(760, 560);
    TFrameConfigTv* f = form->ConfigFrame;
    int status = 1;
    if (waitFor([&] { return shown(f->FrameArea->TSList) && shown(f->FrameBS->TSList); })) {
        // Two BS digital stations, then two stations of the second region.
        f->PCtrl->SetActivePage(f->TSBSDigital);
        tick(f->FrameBS->ChkLbox, 0);
        tick(f->FrameBS->ChkLbox, 2);
        f->PCtrl->SetActivePage(f->TSLocal);
        QTest::qWait(50);
        select(f->FrameArea->ChkLbox, 1);
        TFrameConfigStations* stations = f->FrameArea->FrameBroadcast();
        if (waitFor([&] { return shown(stations->TSList); })) {
            tick(stations->ChkLbox, 0);
            tick(stations->ChkLbox, 1);
            // Half-width letters find the full-width names.
            QTest::keyClicks(stations->EditFilter->LineEdit(), QStringLiteral("nhk"));
            QTest::qWait(300);  // let the window manager-less display settle
            QPixmap picture = form->screen()->grabWindow(form->winId());
            if (picture.isNull())
                picture = form->grab();
            status = picture.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        }
    }
    if (status != 0)
        std::fprintf(stderr, "the window did not reach the state to picture\n");
    delete form;
    return status;
}
