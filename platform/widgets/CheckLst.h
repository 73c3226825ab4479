#pragma once
// TCheckListBox: a list of items, each with a text, an object it refers to
// (not owned) and a tick. The handlers of the screens read the selected item,
// so a key or click that toggles an item first makes it the selected item
// (OnClick), then toggles its tick (OnClickCheck); a toggle never happens to
// an item that is not selected. A click on an item's text raises OnClick, also
// when the item is selected already; the arrow keys select (OnClick).
//
// A filter may hide items. Every index of this class is an item's place in
// the whole list, shown or not, so the items keep referring to the same
// objects whatever the filter shows.

#include "platform/widgets/Control.h"

#include <functional>
#include <vector>

class QListView;
class TCheckListModel;
class TCheckListView;

class TCheckListBox : public TControl {
    Q_OBJECT

public:
    explicit TCheckListBox(TComponent* AOwner);
    ~TCheckListBox() override;

    int Count() const;
    // Appends an item; Object stays with the caller.
    int AddObject(const AnsiString& Text, TObject* Object);
    int Add(const AnsiString& Text) { return AddObject(Text, nullptr); }
    void Clear();
    // Many AddObject calls between these two show (and announce) the list once.
    void BeginUpdate();
    void EndUpdate();
    // Raise EListError for an index outside 0..Count-1.
    AnsiString Strings(int Index) const;
    // The item's text as shown (CP932 decoded).
    QString Text(int Index) const;
    TObject* Objects(int Index) const;
    bool Checked(int Index) const;
    // Sets the tick without raising any event.
    void SetChecked(int Index, bool Value);

    // The selected item; -1 when none. A hidden item stays selected.
    int ItemIndex() const;
    // Selects by code, raising no event; -1 clears the selection.
    void SetItemIndex(int Index);

    // How texts compare under the filter: both the item texts and the filter
    // text go through Fold first (each item's text once). None: as they are.
    using TTextFold = std::function<QString(const QString& Text)>;
    void SetFilterFold(TTextFold Fold);
    // Shows only the items whose folded text contains the folded Text; an
    // empty Text shows all.
    void SetFilterText(const QString& Text);
    bool Shown(int Index) const;
    int ShownCount() const;
    int CheckedShownCount() const { return checkedShown_; }
    // The shown items, in list order.
    std::vector<int> ShownItems() const;

    // The least row height in pixels; rows grow to the font so text is never cut.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int Value);
    int RowHeight() const;

    // Scrolls a shown item into view.
    void MakeVisible(int Index);
    // Where the box of item Index lies, and the whole item, in this control's
    // pixels; empty for a hidden item.
    QRect CheckRect(int Index) const;
    QRect ItemRect(int Index) const;
    QListView* ListWidget() const;

    TNotifyEvent OnClickCheck;

    // Pixels round the list kept for the focus ring.
    static constexpr int FocusRing = 1;

signals:
    // Items, ticks or the filter changed: the counts may read differently.
    void Changed();

protected:
    void Resize() override;
    void changeEvent(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    friend class TCheckListView;
    friend class TCheckListModel;
    struct Entry {
        QString text;
        AnsiString bytes;
        TObject* object;
        bool checked;
        QString key;  // the folded text, made when a filter first needs it
        bool keyed;
    };

    void checkIndex(int Index) const;
    int rowOf(int Index) const;
    int itemAtRow(int Row) const;
    bool matches(size_t Index);
    void rebuildRows(bool OnlyShown);
    void syncSelection();
    void announce();
    void userSelects(int Index);
    void userToggles(int Index);
    void applyRowHeight();

    TCheckListView* view_;
    TCheckListModel* model_;
    std::vector<Entry> items_;
    std::vector<int> rows_;   // item index of each shown row
    std::vector<int> rowOf_;  // shown row of each item, -1 when hidden
    TTextFold fold_;
    QString filterText_;  // folded
    int selected_ = -1;
    int checkedShown_ = 0;
    int updating_ = 0;
    int itemHeight_ = 16;
};
