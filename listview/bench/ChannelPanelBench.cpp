// Start and paint of the channel list panel against a QListView with uniform
// item sizes over a model of the same stored channels, at 1,000 and 100,000
// channels. A paint shows a screenful in the middle or at the end, other rows
// each time.
//   build-*/listview/pemvik_listview_bench_ChannelPanelBench [--benchmark_filter=...]
// Peak memory (peak_rss_MB) is the whole process's so far: run one filter at
// a time to compare the two views' peaks.
//
// The first Start in a new process is what a user pays:
//   ChannelPanelBench --first-start panel|list|tree COUNT
// fills the stored list with COUNT channels (in memory), shows the view
// empty, then times one Start and one repaint of the whole view and prints
// "<milliseconds> <KiB>", the KiB being heap bytes in use after less before
// (mallinfo2): the memory of the view alone, the records not counted (nor
// the font's glyphs: both sides draw Japanese text once beforehand). The
// sides: "panel" is TPanelDBListTvBroadcast::Start (columns made, one row per
// stored channel, first row selected); "list" sets a model of the stored
// channels (their names read on demand) on a QListView with uniform item
// sizes, selects the first row and lays the items out; "tree" does the same
// on a QTreeView with uniform row heights and the panel's four columns.

#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "listview/ListViewV.h"
#include "listview/ListViewVScrollBox.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/Fonts.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QListView>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 400;

// Fills the stored channel list to Count records, in memory only: the list is
// what Start reads, and a hundred thousand single inserts would measure the database.
void fillChannels(int Count)
{
    TDBTvBroadcastItems* channels = DM->TvBroadcastItems();
    const bool sync = channels->SyncDB;
    channels->SyncDB = false;
    channels->Clear();
    TDBTvBroadcastItem record;
    for (int i = 0; i < Count; ++i) {
        record.ChannelNo = i;
        record.ChannelEx = -1;
        record.ModeInt = i % 3;
        record.Name = "\x82\x6d\x82\x67\x82\x6a" + IntToStr(i);  // ＮＨＫ + number
        record.GenreName = "\x91\x8d\x8d\x87";                   // 総合
        channels->Add(&record);
    }
    channels->SyncDB = sync;
}

void reportPeak(benchmark::State& State)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    State.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The reference: one row per stored channel, its name as the text.
class ChannelModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& Parent) const override
    {
        return Parent.isValid() ? 0 : DM->TvBroadcastItems()->Count();
    }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (Role != Qt::DisplayRole || !Index.isValid())
            return {};
        return QStringFromAnsi(DM->TvBroadcastItems()->Items(Index.row())->Name);
    }
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
};

// The reference with the panel's four columns, read on demand as the panel draws them.
class ChannelTableModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& Parent) const override
    {
        return Parent.isValid() ? 0 : DM->TvBroadcastItems()->Count();
    }
    int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (Role != Qt::DisplayRole || !Index.isValid())
            return {};
        const TDBTvBroadcastItem* channel = DM->TvBroadcastItems()->Items(Index.row());
        switch (Index.column()) {
        case 0: return QStringFromAnsi(channel->ModeName());
        case 1: return QStringFromAnsi(channel->AreaName(*DM->TvLocalAreaItems()));
        case 2: return QStringFromAnsi(channel->Name);
        default: return QStringFromAnsi(channel->GenreName);
        }
    }
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
};

void BM_PanelStart(benchmark::State& State)
{
    fillChannels(static_cast<int>(State.range(0)));
    auto* panel = new TPanelDBListTvBroadcast(nullptr);
    panel->SetBounds(0, 0, kWidth, kHeight);
    panel->show();
    QApplication::processEvents();
    for (auto _ : State) {
        panel->Start();
        benchmark::DoNotOptimize(panel->ListView->Items->Count());
    }
    reportPeak(State);
    delete panel;
}

void BM_QListViewStart(benchmark::State& State)
{
    fillChannels(static_cast<int>(State.range(0)));
    ChannelModel model;
    auto* view = new QListView;
    view->setUniformItemSizes(true);
    view->setFont(JapaneseGothicFont(16));
    view->resize(kWidth, kHeight);
    view->show();
    QApplication::processEvents();
    for (auto _ : State) {
        view->setModel(nullptr);
        model.reload();
        view->setModel(&model);
        view->setCurrentIndex(model.index(0));
        view->doItemsLayout();  // what the view otherwise does on its next event
        benchmark::DoNotOptimize(view->model()->rowCount());
    }
    reportPeak(State);
    delete view;
}

// Range 1: 0 scrolls to the middle, 1 to the end.
void BM_PanelPaint(benchmark::State& State)
{
    fillChannels(static_cast<int>(State.range(0)));
    auto* panel = new TPanelDBListTvBroadcast(nullptr);
    panel->SetBounds(0, 0, kWidth, kHeight);
    panel->show();
    panel->Start();
    TListViewVScrollBar* bar = panel->ListView->ScrollBox->VScrollBar;
    TListViewVListBox* rows = panel->ListView->ListBox;
    // Each paint shows other rows than the one before: two screenfuls in turn.
    const int page = rows->Height() / 16;
    const int second = State.range(1) == 0 ? bar->Max() / 2 : bar->Max();
    const int first = second - page;
    bar->SetPosition(first);
    QApplication::processEvents();
    bool atFirst = true;
    for (auto _ : State) {
        State.PauseTiming();
        atFirst = !atFirst;
        bar->SetPosition(atFirst ? first : second);
        State.ResumeTiming();
        rows->repaint();
    }
    reportPeak(State);
    delete panel;
}

void BM_QListViewPaint(benchmark::State& State)
{
    fillChannels(static_cast<int>(State.range(0)));
    ChannelModel model;
    auto* view = new QListView;
    view->setUniformItemSizes(true);
    view->setFont(JapaneseGothicFont(16));
    view->setModel(&model);
    view->resize(kWidth, kHeight);
    view->show();
    view->doItemsLayout();
    const int rows = model.rowCount({});
    const int page = view->viewport()->height() / view->sizeHintForRow(0);
    const QModelIndex second = model.index(State.range(1) == 0 ? rows / 2 : rows - 1);
    const QModelIndex first = model.index(second.row() - page);
    view->scrollTo(first, QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    bool atFirst = true;
    for (auto _ : State) {
        State.PauseTiming();
        atFirst = !atFirst;
        view->scrollTo(atFirst ? first : second, QAbstractItemView::PositionAtTop);
        State.ResumeTiming();
        view->viewport()->repaint();
    }
    reportPeak(State);
    delete view;
}

BENCHMARK(BM_PanelStart)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QListViewStart)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelPaint)->Args({1000, 0})->Args({1000, 1})->Args({100000, 0})->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QListViewPaint)->Args({1000, 0})->Args({1000, 1})->Args({100000, 0})->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

// Heap bytes in use: the small chunks and the large ones the allocator maps
// on their own (big arrays of rows).
std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Draws Japanese text in the views' font once, so that neither side's
// figures hold the font's loading and glyph cache: the window around the
// panel draws Japanese text anyway, and that memory is not a view's.
void warmFont()
{
    QImage image(400, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setFont(JapaneseGothicFont(16));
    painter.drawText(2, 30, QStringFromAnsi(AnsiString("\x95\xfa\x91\x97\x8e\xed\x95\xca \x92\x6e\x88\xe6 "
                                                        "\x83\x57\x83\x83\x83\x93\x83\x8b \x82\x6d\x82\x67\x82\x6a 0123456789")));
}

int firstStart(const std::string& Side, int Count)
{
    using Clock = std::chrono::steady_clock;
    fillChannels(Count);
    warmFont();
    Clock::time_point start;
    Clock::time_point end;
    std::size_t before = 0;
    std::size_t after = 0;
    int rows = 0;
    if (Side == "panel") {
        auto* panel = new TPanelDBListTvBroadcast(nullptr);
        panel->SetBounds(0, 0, kWidth, kHeight);
        panel->show();
        QApplication::processEvents();
        before = heapInUse();
        start = Clock::now();
        panel->Start();
        panel->repaint();
        end = Clock::now();
        after = heapInUse();
        rows = panel->ListView->Items->Count();
        delete panel;
    } else if (Side == "list") {
        ChannelModel model;
        auto* view = new QListView;
        view->setUniformItemSizes(true);
        view->setFont(JapaneseGothicFont(16));
        view->resize(kWidth, kHeight);
        view->show();
        QApplication::processEvents();
        before = heapInUse();
        start = Clock::now();
        model.reload();
        view->setModel(&model);
        view->setCurrentIndex(model.index(0));
        view->doItemsLayout();
        view->repaint();
        end = Clock::now();
        after = heapInUse();
        rows = view->model()->rowCount();
        delete view;
    } else if (Side == "tree") {
        ChannelTableModel model;
        auto* view = new QTreeView;
        view->setUniformRowHeights(true);
        view->setRootIsDecorated(false);
        view->setFont(JapaneseGothicFont(16));
        view->resize(kWidth, kHeight);
        view->show();
        QApplication::processEvents();
        before = heapInUse();
        start = Clock::now();
        model.reload();
        view->setModel(&model);
        const int widths[] = {96, 96, 160, 160};
        for (int c = 0; c < 4; ++c)
            view->header()->resizeSection(c, widths[c]);
        view->setCurrentIndex(model.index(0, 0));
        view->doItemsLayout();
        view->repaint();
        end = Clock::now();
        after = heapInUse();
        rows = view->model()->rowCount();
        delete view;
    } else {
        return 2;
    }
    if (rows != Count) {
        std::fprintf(stderr, "%d rows of %d\n", rows, Count);
        return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    const double kib = after > before ? static_cast<double>(after - before) / 1024.0 : 0.0;
    std::printf("%.3f %.1f\n", ms, kib);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private data folder, so that the user's stored channels stay untouched.
    char pattern[] = "/tmp/pemvik-bench-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home)
        return 1;
    setenv("XDG_DATA_HOME", home, 1);
    int code = 0;
    {
        QApplication app(argc, argv);
        DM = new TDM;
        if (argc == 4 && std::strcmp(argv[1], "--first-start") == 0) {
            code = firstStart(argv[2], std::atoi(argv[3]));
        } else {
            benchmark::Initialize(&argc, argv);
            if (benchmark::ReportUnrecognizedArguments(argc, argv))
                code = 1;
            else
                benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
        delete DM;
        DM = nullptr;
    }
    std::filesystem::remove_all(home);
    return code;
}
