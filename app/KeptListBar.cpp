/*
 * Builds a strip of rows: first an optional offline line with its retry button, then one line with
 * a remove button for each gone station. Clear, ShowOffline and SetGone change the contents and
 * end in layOut, which works out height, visibility and scroll range from RowCount and hands over
 * to placeRows. Wheel and focus scrolling set the position of scroll_, whose OnChange is bound to
 * placeRows. Clicks go out through OnRetry and OnRemove; the strip changes no stored data itself.
 */
#include "app/KeptListBar.h"

#include "app/Sjis.h"
#include "db/DBTvBroadcast.h"
#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/StdCtrls.h"

#include <QEvent>
#include <QPushButton>
#include <QWheelEvent>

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
    retry_->Button()->installEventFilter(this);
    scroll_ = new TScrollBar(this);
    scroll_->SetParent(this);
    scroll_->SetKind(sbVertical);
    scroll_->SetSmallChange(1);
    scroll_->SetVisible(false);
    // Not a stop of its own: Tab reaches every row's button, and the strip follows it.
    scroll_->setFocusPolicy(Qt::NoFocus);
    for (QWidget* w : scroll_->findChildren<QWidget*>())
        w->setFocusPolicy(Qt::NoFocus);
    scroll_->OnChange = [this](TObject*) { placeRows(); };
    // Must come after the controls are made, since layOut uses them. With no rows the strip starts
    // hidden, at height 0.
    Clear();
}

void TKeptListBar::dropGoneRows()
{
    // Row holds bare pointers, so clearing the vector alone would leave the old labels and buttons
    // on the panel.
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
        // The handler keeps the record rather than a row number, so it does not depend on the
        // row's place in gone_.
        row.Button->OnClick = [this, station](TObject*) {
            if (OnRemove)
                OnRemove(station);
        };
        row.Button->Button()->installEventFilter(this);
        gone_.push_back(row);
    }
    layOut();
}

// Index counts gone stations only: 0 is the first of them even when the offline line stands above
// it. An index out of range, negative ones included, makes at() throw.
const AnsiString& TKeptListBar::GoneText(int Index) const
{
    return gone_.at(static_cast<std::size_t>(Index)).Text;
}

TButton* TKeptListBar::RemoveButton(int Index) const
{
    return gone_.at(static_cast<std::size_t>(Index)).Button;
}

int TKeptListBar::RowCount() const
{
    return (offlineText_.empty() ? 0 : 1) + static_cast<int>(gone_.size());
}

int TKeptListBar::TopRow() const
{
    return scroll_->Visible() ? scroll_->Position() : 0;
}

void TKeptListBar::layOut()
{
    const int rows = RowCount();
    offlineLabel_->SetVisible(!offlineText_.empty());
    retry_->SetVisible(!offlineText_.empty());
    const int shown = std::min(rows, kMaxRowsShown);
    scroll_->SetVisible(rows > shown);
    // The position is the number of the top row, so the range ends where the last rows just fill
    // the strip. With the offline line and 3 gone stations, rows is 4 and shown 2: the range is 0
    // to 2 and the height 48.
    scroll_->SetParams(scroll_->Position(), 0, std::max(0, rows - shown));
    scroll_->SetLargeChange(std::max(1, shown));
    SetHeight(shown * kRowHeight);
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
    const int right = scroll_->Visible() ? Width() - TScrollBar::SystemThickness() : Width();
    if (scroll_->Visible())
        scroll_->SetBounds(right, 0, TScrollBar::SystemThickness(), Height());
    const int buttonLeft = std::max(kMargin, right - kButtonWidth - kMargin);
    const int labelWidth = std::max(0, buttonLeft - 2 * kMargin);
    // Rows scrolled past get a negative top and the panel clips them. With TopRow 1, row 0 starts
    // at -24 and row 1 at 0.
    int top = -TopRow() * kRowHeight;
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

void TKeptListBar::showRowOf(const QObject* Button)
{
    if (!scroll_->Visible())
        return;
    int row = 0;
    if (!offlineText_.empty()) {
        if (retry_->Button() == Button)
            return scroll_->SetPosition(0);
        ++row;
    }
    for (const Row& r : gone_) {
        if (r.Button->Button() == Button)
            break;
        ++row;
    }
    // A row above the view becomes the top one, a row below it the bottom one. With 2 rows shown
    // from the top, row 3 gives position 3 - 2 + 1 = 2, so rows 2 and 3 show.
    const int shown = std::min(RowCount(), kMaxRowsShown);
    if (row < TopRow())
        scroll_->SetPosition(row);
    else if (row >= TopRow() + shown)
        scroll_->SetPosition(row - shown + 1);
}

bool TKeptListBar::eventFilter(QObject* Watched, QEvent* Event)
{
    // A button reached by Tab scrolls into sight: the focus is never hidden.
    if (Event->type() == QEvent::FocusIn)
        showRowOf(Watched);
    return TPanel::eventFilter(Watched, Event);
}

void TKeptListBar::wheelEvent(QWheelEvent* Event)
{
    if (!scroll_->Visible())
        return TPanel::wheelEvent(Event);
    // Qt reports 120 for one notch of a common wheel, positive when turned away from the user, so
    // a notch up lowers the position by one row.
    const int steps = Event->angleDelta().y() / 120;
    scroll_->SetPosition(scroll_->Position() - steps);
    Event->accept();
}
