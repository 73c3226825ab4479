// The list tools at their sizes of concern, each against a reference doing the
// same work, the two sides interleaved in every round (ratios: min / median /
// max as counters). Run pinned to one CPU, offscreen:
//   QT_QPA_PLATFORM=offscreen taskset -c 1 build/app/pemvik_app_bench_ListToolsBench
//
// Keystroke: one character typed into the filter box of a shown list of
// 10,000 stations and then erased again (two keystrokes, each followed by the
// list's layout and paint), against Qt's stock filter -- a QSortFilterProxyModel
// with a fixed-string, case-insensitive filter over a QStringListModel of the
// same names in a QListView of the same size -- fed the same two texts and
// painted the same way. Ours folds width and kana besides (each name once).
//
// Select all: 1,000 shown stations ticked and then unticked with "すべて選択"
// / "すべて解除" (one transaction each), against ticking and unticking the
// same 1,000 stations one by one as single ticks do (one statement each), on
// the same database file.

#include "app/CheckListFilter.h"
#include "app/StationTicks.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CheckLst.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

void ensureApplication()
{
    if (Application)
        return;
    static int argc = 1;
    static char name[] = "pemvik-list-tools-bench";
    static char* argv[] = {name, nullptr};
    new TApplication(argc, argv);  // lives until the program ends
}

QString stationName(int i)
{
    static const QString stems[] = {
        QStringLiteral(u"ＮＨＫ総合・東京"), QStringLiteral(u"ＢＳ日テレ"), QStringLiteral(u"ﾃﾚﾋﾞ東京"),
        QStringLiteral(u"スカパー！プロモ"), QStringLiteral(u"えぬえいちけい"), QStringLiteral(u"WOWOWプライム"),
        QStringLiteral(u"ｽｰﾊﾟｰ!ﾄﾞﾗﾏTV"), QStringLiteral(u"ヴァラエティ"),
    };
    return stems[i % std::size(stems)] + QString::number(i);
}

void typeKey(QWidget* Target, Qt::Key Key, const QString& Text)
{
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Target, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Target, &release);
}

// Lays out and paints a list view now, as the next frame would.
void paintNow(QListView* View)
{
    View->doItemsLayout();
    View->viewport()->repaint();
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void ratioCounters(benchmark::State& State, std::vector<double> Ratios)
{
    if (Ratios.empty())
        return;
    std::sort(Ratios.begin(), Ratios.end());
    State.counters["ratio_min"] = Ratios.front();
    State.counters["ratio_median"] = Ratios[Ratios.size() / 2];
    State.counters["ratio_max"] = Ratios.back();
}

void BM_FilterKeystroke10000(benchmark::State& State)
{
    ensureApplication();
    constexpr int Count = 10000;
    QStringList names;
    TCheckListBox ours(nullptr);
    ours.SetBounds(0, 0, 300, 400);
    TCheckListFilter filter(nullptr, &ours);
    ours.BeginUpdate();
    for (int i = 0; i < Count; ++i) {
        names << stationName(i);
        ours.AddObject(AnsiFromQString(names.back()), nullptr);
    }
    ours.EndUpdate();
    ours.show();
    filter.show();

    QStringListModel source(names);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QListView reference;
    reference.setUniformItemSizes(true);
    reference.setModel(&proxy);
    reference.resize(ours.ListWidget()->size());
    reference.show();
    QLineEdit referenceEdit;
    QObject::connect(&referenceEdit, &QLineEdit::textChanged, &proxy, &QSortFilterProxyModel::setFilterFixedString);
    referenceEdit.show();
    QApplication::processEvents();

    // Both sides start from the same names folded once (ours keeps its keys).
    typeKey(filter.LineEdit(), Qt::Key_unknown, QStringLiteral("x"));
    typeKey(filter.LineEdit(), Qt::Key_Backspace, QString());

    std::vector<double> ratios;
    double oursTotal = 0;
    for (auto _ : State) {
        const auto a0 = Clock::now();
        typeKey(filter.LineEdit(), Qt::Key_unknown, QStringLiteral("1"));
        paintNow(ours.ListWidget());
        typeKey(filter.LineEdit(), Qt::Key_Backspace, QString());
        paintNow(ours.ListWidget());
        const auto a1 = Clock::now();
        typeKey(&referenceEdit, Qt::Key_unknown, QStringLiteral("1"));
        paintNow(&reference);
        typeKey(&referenceEdit, Qt::Key_Backspace, QString());
        paintNow(&reference);
        const auto a2 = Clock::now();
        State.SetIterationTime(seconds(a1 - a0) / 2);
        oursTotal += seconds(a1 - a0);
        ratios.push_back(seconds(a1 - a0) / seconds(a2 - a1));
    }
    State.counters["ms_per_key"] = oursTotal * 1000 / (2.0 * static_cast<double>(State.iterations()));
    ratioCounters(State, ratios);
}
BENCHMARK(BM_FilterKeystroke10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_SelectAll1000(benchmark::State& State)
{
    ensureApplication();
    constexpr int Count = 1000;
    const auto folder = std::filesystem::temp_directory_path() / ("pemvik-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    DM = new TDM;

    TDBTvBroadcastItems records;  // in memory: the retriever's cut
    TCheckListBox list(nullptr);
    list.BeginUpdate();
    for (int i = 0; i < Count; ++i) {
        TDBTvBroadcastItem* record = records.AddNew();
        record->Name = "station" + std::to_string(i);
        record->ChannelNo = i;
        record->ChannelEx = -1;
        record->ModeInt = 1;
        list.AddObject(record->Name, record);
    }
    list.EndUpdate();
    TDBTvBroadcastItems* stored = DM->TvBroadcastItems();

    std::vector<double> ratios;
    double oursTotal = 0;
    for (auto _ : State) {
        const auto a0 = Clock::now();
        StoreShownTicks(&list, true);
        StoreShownTicks(&list, false);
        const auto a1 = Clock::now();
        for (int i = 0; i < Count; ++i)
            stored->Add(records.Items(i));
        for (int i = 0; i < Count; ++i)
            stored->Remove(records.Items(i));
        const auto a2 = Clock::now();
        if (stored->Count() != 0)
            State.SkipWithError("the stored list is not empty after a round");
        State.SetIterationTime(seconds(a1 - a0));
        oursTotal += seconds(a1 - a0);
        ratios.push_back(seconds(a1 - a0) / seconds(a2 - a1));
    }
    State.counters["ms_tick_and_untick_all"] = oursTotal * 1000 / static_cast<double>(State.iterations());
    ratioCounters(State, ratios);
    delete DM;
    DM = nullptr;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SelectAll1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
