#pragma once
// TCheckListBox: a list of items, each with a text, an object it refers to
// (not owned) and a tick. The handlers of the screens read the selected item,
// so a click on an item's box first selects that item (OnClick when the
// selection changes), then toggles its tick (OnClickCheck); space toggles the
// selected item in the same way, and the arrow keys select (OnClick).

#include "platform/widgets/Control.h"

class QListWidget;
class TCheckListView;

class TCheckListBox : public TControl {
    Q_OBJECT

public:
    explicit TCheckListBox(TComponent* AOwner);

    int Count() const;
    // Appends an item; Object stays with the caller.
    int AddObject(const AnsiString& Text, TObject* Object);
    int Add(const AnsiString& Text) { return AddObject(Text, nullptr); }
    void Clear();
    // Raise EListError for an index outside 0..Count-1.
    AnsiString Strings(int Index) const;
    TObject* Objects(int Index) const;
    bool Checked(int Index) const;
    // Sets the tick without raising any event.
    void SetChecked(int Index, bool Value);

    // The selected item; -1 when none.
    int ItemIndex() const;
    // Selects by code, raising no event; -1 clears the selection.
    void SetItemIndex(int Index);

    // The least row height in pixels; rows grow to the font so text is never cut.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int Value);
    int RowHeight() const;

    // Where the box of item Index lies, and the whole item, in this control's pixels.
    QRect CheckRect(int Index) const;
    QRect ItemRect(int Index) const;
    QListWidget* ListWidget() const;

    TNotifyEvent OnClickCheck;

protected:
    void Resize() override;
    void changeEvent(QEvent* Event) override;

private:
    friend class TCheckListView;
    void checkIndex(int Index) const;
    void userSelects(int Index);
    void userToggles(int Index);
    void applyRowHeight();

    TCheckListView* view_;
    int itemHeight_ = 16;
};
