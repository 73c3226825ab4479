// The filter's text fold over 10,000 station names, against folding only the letter case of
// the same names (what a plain case-insensitive filter would pay). Both sides read the same
// names from memory and build one new QString per name. A third case is the cost of one
// keystroke once the names are folded: fold the filter, then one contains() per name.
//   taskset -c 1 build/app/pemvik_app_bench_FilterFoldBench

#include "app/FilterFold.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

constexpr int kNames = 10000;

// Names as the listing site writes them: full-width letters and digits, kanji, katakana,
// some half-width katakana and hiragana, some plain ASCII.
QStringList MakeNames()
{
    const QString stems[] = {
        QStringLiteral(u"ＮＨＫ総合・東京"), QStringLiteral(u"ＢＳ日テレ"), QStringLiteral(u"ﾃﾚﾋﾞ東京"),
        QStringLiteral(u"スカパー！プロモ"), QStringLiteral(u"えぬえいちけい"), QStringLiteral(u"WOWOWプライム"),
        QStringLiteral(u"ｽｰﾊﾟｰ!ﾄﾞﾗﾏTV"), QStringLiteral(u"ヴァラエティ"),
    };
    QStringList names;
    names.reserve(kNames);
    for (int i = 0; i < kNames; ++i)
        names << stems[i % std::size(stems)] + QString::number(i);
    return names;
}

void BM_FoldNames(benchmark::State& State)
{
    const QStringList names = MakeNames();
    for (auto _ : State)
        for (const QString& name : names)
            benchmark::DoNotOptimize(FoldForFilter(name));
    State.SetItemsProcessed(State.iterations() * kNames);
}
BENCHMARK(BM_FoldNames)->Unit(benchmark::kMillisecond);

void BM_CaseFoldNamesReference(benchmark::State& State)
{
    const QStringList names = MakeNames();
    for (auto _ : State)
        for (const QString& name : names)
            benchmark::DoNotOptimize(name.toCaseFolded());
    State.SetItemsProcessed(State.iterations() * kNames);
}
BENCHMARK(BM_CaseFoldNamesReference)->Unit(benchmark::kMillisecond);

void BM_KeystrokeOverFoldedNames(benchmark::State& State)
{
    QStringList folded;
    for (const QString& name : MakeNames())
        folded << FoldForFilter(name);
    for (auto _ : State) {
        const QString filter = FoldForFilter(QStringLiteral(u"ﾄﾞﾗﾏ"));
        int shown = 0;
        for (const QString& name : folded)
            shown += name.contains(filter);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_KeystrokeOverFoldedNames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
