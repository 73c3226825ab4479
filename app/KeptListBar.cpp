#include "app/KeptListBar.h"

#include "app/Sjis.h"
#include "db/DBTvBroadcast.h"
#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/StdCtrls.h"

#include <QPushButton>

#include <algorithm>
#include <string>

namespace {

constexpr int kButtonWidth = 60;
constexpr int kMargin = 4;

}  // namespace

TKeptListBar::TKeptListBar(TComponent* AOwner) : TPanel(AOwner)
{
    SetBevelOuter(bvNone);
    SetAlign(alTop);
    SetCaption(AnsiString());
    offlineLabel_ = new TLabel(this);
    offlineLabel_->SetParent(this);
    offlineLabel_->SetAutoSize(false);
    retry_ = new TButton(this);
    retry_->SetParent(this);
    retry_->SetCaption(Sjis("再試行"));
    retry_->OnClick = [this](TObject*) {
        if (OnRetry)
            OnRetry();
    };
    Clear();
}

void TKeptListBar::dropGoneRows()
{
    for (Row& row : gone_) {
        delete row.Label;
        delete row.Button;
    }
    gone_.clear();
}

void TKeptListBar::Clear()
{
    offlineText_.clear();
    dropGoneRows();
    layOut();
}

void TKeptListBar::ShowOffline(TDateTime FetchedAt)
{
    offlineText_ = Sjis("オフライン: ") + FormatDateTime("yyyy/mm/dd hh:nn", FetchedAt) + Sjis(" 時点の一覧");
    offlineLabel_->SetCaption(offlineText_);
    layOut();
}

void TKeptListBar::SetGone(const std::vector<const TDBTvBroadcastItem*>& Stations)
{
    dropGoneRows();
    for (const TDBTvBroadcastItem* station : Stations) {
        Row row{new TLabel(this), new TButton(this), AnsiString(), station};
        row.Text = Sjis("掲載終了: ") + station->Name + " (" + std::to_string(station->ChannelNo) + "ch)";
        row.Label->SetParent(this);
        row.Label->SetAutoSize(false);
        row.Label->SetCaption(row.Text);
        row.Button->SetParent(this);
        row.Button->SetCaption(Sjis("削除"));
        // Read aloud, the button says which station it removes.
        row.Button->Button()->setAccessibleName(QStringFromAnsi(Sjis("削除: ") + station->Name));
        row.Button->OnClick = [this, station](TObject*) {
            if (OnRemove)
                OnRemove(station);
        };
        gone_.push_back(row);
    }
    layOut();
}

const AnsiString& TKeptListBar::GoneText(int Index) const
{
    return gone_.at(static_cast<std::size_t>(Index)).Text;
}

TButton* TKeptListBar::RemoveButton(int Index) const
{
    return gone_.at(static_cast<std::size_t>(Index)).Button;
}

void TKeptListBar::layOut()
{
    const int rows = (offlineText_.empty() ? 0 : 1) + static_cast<int>(gone_.size());
    offlineLabel_->SetVisible(!offlineText_.empty());
    retry_->SetVisible(!offlineText_.empty());
    SetHeight(rows * kRowHeight);
    SetVisible(rows > 0);
    placeRows();
}

void TKeptListBar::Resize()
{
    TPanel::Resize();
    placeRows();
}

void TKeptListBar::placeRows()
{
    const int buttonLeft = std::max(kMargin, Width() - kButtonWidth - kMargin);
    const int labelWidth = std::max(0, buttonLeft - 2 * kMargin);
    int top = 0;
    const auto place = [&](TLabel* label, TButton* button) {
        label->SetBounds(kMargin, top + 5, labelWidth, label->Height());
        button->SetBounds(buttonLeft, top + 1, kButtonWidth, kRowHeight - 2);
        top += kRowHeight;
    };
    if (!offlineText_.empty())
        place(offlineLabel_, retry_);
    for (Row& row : gone_)
        place(row.Label, row.Button);
}
