// Makes a picture of the real window: starts the program as usual at a larger
// size, waits for the regions and the satellite lists, ticks a few stations,
// chooses the Tokyo region, types a filter in hiragana over its stations and
// ticks two of those shown, then saves the window (as the display shows it)
// to the file named first.
//
//   pemvik_screenshot docs/screenshot.png

#include "app/FormLindoraUnit.h"
#include "app/CheckListFilter.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigBroadcastBsCsUnit.h"
#include "app/FrameConfigBroadcastUnit.h"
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

#include <algorithm>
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
    if (Index >= 0 && Index < Box->Count() && !Box->Checked(Index))
        clickAt(Box, Box->CheckRect(Index).center());
}

// The first item whose shown text contains Text; -1 when none.
int find(TCheckListBox* Box, const QString& Text)
{
    for (int i = 0; i < Box->Count(); ++i)
        if (Box->Shown(i) && Box->Text(i).contains(Text))
            return i;
    return -1;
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
    form->resize(760, 560);
    form->Show();
    TFrameConfigTv* f = form->ConfigFrame;
    int status = 1;
    if (waitFor([&] { return shown(f->FrameArea->TSList) && shown(f->FrameBS->TSList); })) {
        // Two BS digital stations and an E2 one, then two stations of Tokyo that a
        // filter typed in hiragana shows.
        f->PCtrl->SetActivePage(f->TSBSDigital);
        tick(f->FrameBS->ChkLbox, 0);
        tick(f->FrameBS->ChkLbox, 2);
        f->PCtrl->SetActivePage(f->TSE2);
        QTest::qWait(50);
        if (waitFor([&] { return shown(f->FrameE2->TSList); }))
            tick(f->FrameE2->ChkLbox, 1);
        f->PCtrl->SetActivePage(f->TSLocal);
        QTest::qWait(50);
        select(f->FrameArea->ChkLbox, std::max(0, find(f->FrameArea->ChkLbox, QStringLiteral(u"東京"))));
        TFrameConfigBroadcast* stations = f->FrameArea->FrameBroadcast();
        if (waitFor([&] { return shown(stations->TSList); })) {
            QTest::keyClicks(stations->EditFilter->LineEdit(), QStringLiteral(u"てれび"));
            QTest::qWait(50);
            tick(stations->ChkLboxBroadcast, find(stations->ChkLboxBroadcast, QStringLiteral(u"日本")));
            tick(stations->ChkLboxBroadcast, find(stations->ChkLboxBroadcast, QStringLiteral(u"東京")));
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
