/*
 * Joins a station page to its download history and to the strip above its list. Downloaded and
 * Offline each pass the outcome to the history, refill the strip and let placeBar shift the
 * controls below by the change in height. The flag offline_ records which of the two came last
 * with a copy to show, and ItemText and StoredChanged depend on it.
 */
#include "app/KeptStations.h"

#include "app/KeptListBar.h"
#include "app/ReportError.h"
#include "app/Sjis.h"
#include "app/StationHistory.h"
#include "app/StoreSteps.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/widgets/Anchors.h"
#include "platform/widgets/ComCtrls.h"

TKeptStations::TKeptStations(TComponent* Owner, TTabSheet* ListPage, std::vector<std::pair<TControl*, bool>> Pushed)
    : history_(std::make_unique<TStationHistory>()), page_(ListPage), pushed_(std::move(Pushed))
{
    bar_ = new TKeptListBar(Owner);
    bar_->SetName("KeptBar");
    bar_->SetParent(ListPage);
    bar_->OnRetry = [this] {
        if (OnRetry)
            OnRetry();
    };
    bar_->OnRemove = [this](const TDBTvBroadcastItem* Station) {
        // A step the user can take back, where the window keeps them.
        if (StoreSteps) {
            StoreSteps->RemoveGone(Station);
            return;
        }
        try {
            DM->TvBroadcastItems()->Remove(Station);
        } catch (const std::exception&) {
            ReportError(std::current_exception());
        }
    };
}

TKeptStations::~TKeptStations() = default;

// OldHeight has to be read before the strip is refilled, 0 if it was hidden. Going from 0 to 24
// moves each control down 24, and one marked to shrink loses 24 in height, so its bottom edge
// stays put; going back to 0 undoes both.
void TKeptStations::placeBar(int OldHeight)
{
    const int height = bar_->Visible() ? bar_->Height() : 0;
    const int delta = height - OldHeight;
    if (delta == 0)
        return;
    for (auto& [control, shrink] : pushed_) {
        control->SetBounds(control->Left(), control->Top() + delta, control->Width(),
                           control->Height() - (shrink ? delta : 0));
        // The new place is the one to keep when the page is resized.
        SetAnchors(control, Anchors(control));
    }
}

void TKeptStations::SetList(TBroadcastKind Kind, std::string_view AreaCode)
{
    history_->SetList(Kind, AreaCode);
}

void TKeptStations::Downloaded(const TDBTvBroadcastItems& Fresh)
{
    const int oldHeight = bar_->Visible() ? bar_->Height() : 0;
    offline_ = false;
    history_->Downloaded(Fresh, Now());
    bar_->Clear();
    // SetGone leaves the offline line alone, so the Clear before it is what removes that line
    // after a good download.
    bar_->SetGone(history_->GoneButStored(*DM->TvBroadcastItems()));
    placeBar(oldHeight);
}

TDBTvBroadcastItems* TKeptStations::Offline()
{
    const int oldHeight = bar_->Visible() ? bar_->Height() : 0;
    TDateTime at = 0;
    TDBTvBroadcastItems* kept = history_->Offline(at);
    offline_ = kept != nullptr;
    bar_->Clear();
    if (kept)
        bar_->ShowOffline(at);
    placeBar(oldHeight);
    return kept;
}

AnsiString TKeptStations::ItemText(const TDBTvBroadcastItem* Record, int Index) const
{
    // The marks belong to the list last downloaded, so Index means nothing to them while the kept
    // copy shows.
    if (offline_)
        return Record->Name;
    if (history_->IsNew(Index))
        return Record->Name + Sjis(" 【新】");
    if (const AnsiString* old = history_->OldName(Index))
        return Record->Name + Sjis(" （旧名: ") + *old + Sjis("）");
    return Record->Name;
}

void TKeptStations::StoredChanged()
{
    if (offline_ || bar_->GoneCount() == 0)
        return;
    const int oldHeight = bar_->Height();
    bar_->SetGone(history_->GoneButStored(*DM->TvBroadcastItems()));
    placeBar(oldHeight);
}
