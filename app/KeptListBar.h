#pragma once
// TKeptListBar: a strip above a station list that tells what the list is not
// telling by itself: that it is the kept copy of an earlier download
// ("オフライン: … 時点の一覧", with "再試行"), and which stored stations the site
// no longer offers ("掲載終了", each with a button that removes it from the
// stored list). Hidden, and taking no room, when there is nothing to tell; past
// kMaxRowsShown rows it keeps that height and scrolls, so that the list below
// keeps its room.

#include "platform/core/DateTime.h"
#include "platform/widgets/Panel.h"

#include <functional>
#include <vector>

class TButton;
class TDBTvBroadcastItem;
class TLabel;
class TScrollBar;

class TKeptListBar : public TPanel {
    Q_OBJECT

public:
    explicit TKeptListBar(TComponent* AOwner);

    // The list shown is the copy fetched at FetchedAt.
    void ShowOffline(TDateTime FetchedAt);
    // Stored stations the site no longer offers; the records must outlive the
    // next call of SetGone or Clear.
    void SetGone(const std::vector<const TDBTvBroadcastItem*>& Stations);
    // Tells nothing: hidden.
    void Clear();

    // The notice's line, empty when the list is not offline (code page 932).
    const AnsiString& OfflineText() const { return offlineText_; }
    int GoneCount() const { return static_cast<int>(gone_.size()); }
    const AnsiString& GoneText(int Index) const;
    // The remove button of the gone station Index, as the user would press it.
    TButton* RemoveButton(int Index) const;
    TButton* RetryButton() const { return retry_; }

    std::function<void()> OnRetry;
    std::function<void(const TDBTvBroadcastItem* Station)> OnRemove;

    // The row scrolled to the top (0 when everything shows).
    int TopRow() const;
    int RowCount() const;

    static constexpr int kRowHeight = 24;
    static constexpr int kMaxRowsShown = 2;

protected:
    void Resize() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    struct Row {
        TLabel* Label;
        TButton* Button;
        AnsiString Text;
        const TDBTvBroadcastItem* Station;
    };
    void layOut();
    void placeRows();
    void dropGoneRows();
    // Scrolls as little as needed for the row of Button to show whole.
    void showRowOf(const QObject* Button);

    TLabel* offlineLabel_;
    TButton* retry_;
    TScrollBar* scroll_;
    AnsiString offlineText_;
    std::vector<Row> gone_;
};
