#pragma once
// TCheckListFilter: the one-line filter box above a check list (placeholder
// "絞り込み"). Typing narrows the list at once to the items whose name
// contains the typed text, both folded (width, kana, case); Escape clears it.

#include "platform/widgets/StdCtrls.h"

class TCheckListBox;

class TCheckListFilter : public TEdit {
    Q_OBJECT

public:
    // List must outlive the filter box's use of it (both belong to one frame).
    TCheckListFilter(TComponent* AOwner, TCheckListBox* List);

    TCheckListBox* List() const { return list_; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    // Screen readers call the list by its caption (the group box it sits in) and the
    // box by what it filters.
    void nameForReaders();

    TCheckListBox* list_;
};
